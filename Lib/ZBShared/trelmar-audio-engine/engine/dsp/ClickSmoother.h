#pragma once

#include <atomic>
#include <vector>

// Removes the click a stream makes when its signal jumps between two blocks: after trigger(), the
// following non-empty block is shifted so that it continues from the previous block's last frame,
// and the shift fades out linearly over the smoothing length. No latency, no second signal.
//
// trigger() and reset() may be called from any thread; they only raise flags that process() picks
// up, so the audio thread never waits for them. init() must not overlap process().
class Deglitcher
{
public:
    void init (int sr, int numChannels, float deglitchDurSecs);
    void trigger();
    void reset();
    void process (float* buf, int numFrames);

    int getFadeLength() const noexcept { return fadeLength; }

private:
    int numCh = 0;
    int fadeLength = 0;
    int fadeFramesLeft = 0;
    std::atomic<bool> triggered { false };
    std::atomic<bool> resetPending { false };
    std::vector<float> lastFrame;
    std::vector<float> offsets;
    std::vector<float> steps;
};
