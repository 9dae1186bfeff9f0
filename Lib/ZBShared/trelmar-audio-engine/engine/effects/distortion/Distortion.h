#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Static wave shaping through a transfer curve held as a table, read with linear interpolation.
// A node without a curve passes samples through.
class WaveShaperNode
{
public:
    static std::shared_ptr<WaveShaperNode> create (uint32_t sampleRate, int32_t numChannels);

    // Copies the points into the node's table. The table keeps its storage, so a curve of the same
    // length (or shorter than one set before) replaces the old one without allocating.
    void setCurve (const float* points, size_t numPoints);
    // Makes room for curves of up to this many points ahead of time.
    void reserveCurve (size_t numPoints) { curve.reserve (numPoints); }
    const std::vector<float>& getCurve() const noexcept { return curve; }

    // frames x channel count interleaved samples; src may equal dst.
    void process (const float* src, float* dst, uint32_t numFrames);
    float shape (float x);

private:
    uint32_t sampleRate = 0;
    int32_t numChannels = 0;
    float lastInput = -1.0f;
    float lastOutput = 0.0f;
    int32_t curveLength = 0;
    std::vector<float> curve;
};

// Owns a wave shaper and fills it with one of the named curve shapes.
class Distortion
{
public:
    void create (uint32_t sampleRate, int32_t numChannels);
    // "standard", "basicNonLinear", "doidic" or "circuitDerived"; anything else leaves an empty table.
    void setCurveType (const std::string& type);
    static void calcCircuitDerivedCurve (float drive, float workingPoint, std::vector<float>& table);

    void process (const float* src, float* dst, uint32_t numFrames);
    const std::shared_ptr<WaveShaperNode>& getShaper() const noexcept { return shaper; }

private:
    std::shared_ptr<WaveShaperNode> shaper;
};
