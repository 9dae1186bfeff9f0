#pragma once

#include "dsp/Biquad.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Second-order filter described the Web Audio way (type, frequency in Hz, Q, gain in dB). Setters only mark
// the coefficients dirty; they are recomputed at the next process(). Meant for the thread that processes;
// the frequency response may be asked from any thread.
class BiquadFilterNode
{
public:
    enum class Type
    {
        lowpass,
        highpass,
        bandpass,
        lowshelf,
        highshelf,
        peaking,
        notch,
        allpass,
        unknown
    };

    BiquadFilterNode();

    // channels must be 1 or 2; rampSteps 0 applies new coefficients at once.
    void init (uint32_t sampleRate, int32_t numChannels, int32_t rampSteps);

    void setType (std::string_view type);
    void setFrequency (float hz);
    // Resonance in dB for lowpass and highpass, a quality factor for bandpass, peaking, notch and allpass.
    void setQ (float q);
    void setGain (float db);

    std::string getType() const;
    Type getTypeId() const noexcept { return type; }
    float getFrequency() const noexcept { return frequency; }
    float getQ() const noexcept { return q; }
    float getGain() const noexcept { return gain; }
    bool isDirty() const noexcept { return dirty; }

    // Interleaved frames of the node's channel count; input may equal output.
    void process (const float* input, float* output, uint32_t numFrames);
    // Clears the filter history; the next coefficient change applies without a ramp.
    void reset();
    void updateFilter();
    // Magnitudes at frequencies given as fractions of the Nyquist frequency; nothing without an output.
    void getFrequencyResponse (int32_t count, const double* normalisedFrequencies, double* magnitudes);

    static Type typeFromText (std::string_view text) noexcept;
    static const char* typeName (Type type) noexcept;

private:
    uint32_t sampleRate = 0;
    int32_t numChannels = 0;
    float frequency = 350.0f;
    float q = 1.0f;
    float gain = 0.0f;
    Type type = Type::lowpass;
    // The text of an unknown type, kept without allocating (shortened to fit) for its report.
    std::array<char, 64> unknownType {};
    bool dirty = true;
    Biquad filter;
};
