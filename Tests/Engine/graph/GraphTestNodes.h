#pragma once

#include "graph/Connectors.h"
#include "graph/TerminalNode.h"

#include <vector>

namespace graph_test
{
// A terminal node with a fixed rate.
class TestTerminal : public TerminalNode
{
public:
    explicit TestTerminal(int32_t numCh, bool realTime = false) : TerminalNode(numCh), realTime(realTime) {}
    int32_t getSampleRate() override { return 44100; }
    bool isRealTime() override { return realTime; }
    bool isPlaying() override { return true; }

private:
    bool realTime;
};

// Writes, for every frame, the clock's frame position of that frame (plus an offset per channel), and
// records the block lengths it was asked for.
class CountingSource : public Node
{
public:
    explicit CountingSource(int32_t numCh, float channelOffset = 0.0f) : channelOffset(channelOffset)
    {
        createAudioOutput(numCh);
    }
    void process(int32_t numFrames) override
    {
        blocks.push_back(numFrames);
        int64_t position = 0;
        getClockFramePosition(getClockSource().get(), position);
        auto& out = audioOutput->getBuffer();
        const int32_t c = audioOutput->getNumChannel();
        for (int32_t k = 0; k < numFrames; ++k)
            for (int32_t ch = 0; ch < c; ++ch)
                out[static_cast<size_t>(k * c + ch)] = static_cast<float>(position + k) + channelOffset * ch;
    }
    void notifyRenderGap() override { ++renderGaps; }
    void onClockSourceChanged() override { ++clockChanges; }

    std::vector<int32_t> blocks;
    int renderGaps = 0;
    int clockChanges = 0;
    float channelOffset;
};

// Writes the same frame in every block.
class ConstantSource : public Node
{
public:
    explicit ConstantSource(std::vector<float> frame) : frame(std::move(frame))
    {
        createAudioOutput(static_cast<int32_t>(this->frame.size()));
    }
    void process(int32_t numFrames) override
    {
        ++processCalls;
        auto& out = audioOutput->getBuffer();
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = frame[i % frame.size()];
    }
    void onClockSourceChanged() override { ++clockChanges; }
    std::vector<float> frame;
    int processCalls = 0;
    int clockChanges = 0;
};
} // namespace graph_test
