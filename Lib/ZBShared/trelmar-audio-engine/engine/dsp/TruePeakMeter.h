#pragma once

#include "core/Result.h"

#include <cstdint>
#include <vector>

// True peak of interleaved audio after ITU-R BS.1770-4 Annex 2: four-times oversampling with the standard's
// 48-tap polyphase filter, the largest absolute interpolated value being the peak. Works on blocks of
// exactly 32 frames and carries 11 frames of history from block to block.
class ITUTruePeakMeter
{
public:
    static constexpr uint32_t kBlockFrames = 32;
    static constexpr uint32_t kHistoryFrames = 11;

    // Fails for rates outside 1000 .. 200000 Hz or 0 channels, leaving an earlier set-up in force.
    // Allocates: call outside the audio thread.
    zb::Result init (uint32_t sr, uint32_t numCh);

    // The block's true peak per channel (linear); raises the running peaks.
    std::vector<float> process (const float* data);
    // The same into the caller's numChannels values, without allocating.
    void process (const float* data, float* peaks);

    const std::vector<float>& getRunningPeaks() const noexcept { return runningPeaks; }
    uint32_t getNumChannels() const noexcept { return numCh; }
    uint32_t getSampleRate() const noexcept { return sampleRate; }

private:
    uint32_t sampleRate = 0;
    uint32_t numCh = 0;
    std::vector<float> history;
    std::vector<float> runningPeaks;
};
