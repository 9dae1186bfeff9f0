#pragma once

#include "core/Result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zb
{
class Resampler
{
public:
    virtual ~Resampler() = default;
    virtual void init(int32_t srcRate, int32_t dstRate, int32_t halfWidth) = 0;
    // Interleaved little-endian 16-bit samples in, converted 16-bit samples out (the stream is not flushed).
    virtual std::vector<uint8_t> process(const std::vector<uint8_t>& pcm, int32_t numChannels) = 0;
    virtual void reset() = 0;
};
} // namespace zb

// Windowed-sinc (Blackman) sample-rate converter between two integer rates. The polyphase table has one row
// for every output phase the ratio can produce, so no interpolation between rows is needed.
// Block use: resampleBlock. Stream use: write frames at getStreamBuffer()'s pointer, then processStreamBuffer;
// numFrames 0 flushes. One or two interleaved channels.
class Resampler : public zb::Resampler
{
public:
    Resampler() = default;
    ~Resampler() override = default;

    void init(int32_t srcRate, int32_t dstRate, int32_t halfWidth) override;
    void init(int32_t srcRate, int32_t dstRate) { init(srcRate, dstRate, 5); }
    void setCutoff(double newCutoff);
    void reset() override;

    // Sizes the stream for blocks of up to numFrames frames; null when init() was never called or the block
    // is shorter than the filter.
    float* getStreamBuffer(int32_t numFrames, int32_t numChannels);
    // input must be the pointer getStreamBuffer returned (else -1). Returns the output frames written.
    int32_t processStreamBuffer(float* input, int32_t numFrames, float* out, int32_t numChannels);
    // Writes exactly outFrames frames; leaves the stream state alone.
    void resampleBlock(const float* in, int32_t inFrames, float* out, int32_t outFrames, int32_t numChannels) const;

    std::vector<uint8_t> process(const std::vector<uint8_t>& pcm, int32_t numChannels) override;
    std::vector<int16_t> process(const std::vector<int16_t>& pcm, int32_t numChannels);

    double getRatio() const noexcept { return ratio; }
    double getCutoff() const noexcept { return cutoff; }
    int32_t getNumPhases() const noexcept { return numPhases; }
    int32_t getHalfWidth() const noexcept { return halfWidth; }
    const std::vector<std::vector<float>>& getPhaseTable() const noexcept { return phaseTable; }

private:
    void buildTable();
    int32_t rowForPosition(double p) const;
    // Converts frames 16-bit frames on the stream; the samples come back appended to result.
    std::vector<float> convertInt16(const int16_t* pcm, int64_t frames, int32_t numChannels, int64_t& produced);

    double ratio = 0;
    double cutoff = 0;
    int32_t numPhases = 0;
    int32_t halfWidth = 0;
    int32_t tableHalfLength = 0;
    std::vector<std::vector<float>> phaseTable;
    double position = 0;
    double step = 0;
    std::vector<float> streamBuffer;
    float* streamInput = nullptr;
    int32_t historyOffset = 0;
    int32_t streamChannels = 0;
    int32_t streamFrames = 0;
};

// out[c] = sum over i < n of kernel[i] * x[i * numChannels + c], for one or two channels, tap 0 first.
void FLT_dotpr(const float* kernel, const float* x, float* out, int32_t n, int32_t numChannels);

// Linear-interpolation resampling by a pitch factor from a (possibly negative) start position; writes exactly
// dstFrames frames, zeros where the source has none.
void linearResample(const float* src, int32_t srcFrames, int32_t numCh, double startPos, double pitchFactor, float* dst,
                    int32_t dstFrames);

// Converts a WAV file to another rate, written as 16-bit PCM (through a temporary file renamed into place).
zb::Result resampleWavFile(const std::string& srcWavPath, const std::string& dstWavPath, int32_t dstRate);
