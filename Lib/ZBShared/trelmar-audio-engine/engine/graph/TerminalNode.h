#pragma once

#include "graph/Node.h"
#include "transport/ClockSource.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Root of a processing graph and its clock. Renders in chunks of multiples of 32 frames (at most 1024),
// each cut into the sub-blocks the clock's listener asks for, and keeps what was rendered beyond a request
// for the following call. A concrete terminal node supplies the clock's rate and real-time flag, and must be
// owned by a shared pointer before anything asks it for its clock.
class TerminalNode : public Node, public ClockSource
{
public:
    static constexpr int32_t kChunkGranularity = 32;
    static constexpr int32_t kMaxChunkFrames = 1024;

    explicit TerminalNode(int32_t numCh);
    ~TerminalNode() override;

    std::shared_ptr<zb::ClockSource> getClockSource() override;
    void process(int32_t) override {}

    // Writes numFrames interleaved frames to dst; a null dst renders one chunk of 32 frames and drops it.
    void process(float* dst, int32_t numFrames);
    // One render of numFrames frames (a null dst renders without copying).
    void processCore(float* dst, int32_t numFrames);

    int32_t getBufferedFrames() const { return bufferedFrames; }
    bool hasRenderGap() const { return renderGap; }
    // The render lock, for callers that must keep renders out for a while.
    std::recursive_mutex& getRenderLock() { return renderLock; }

private:
    void refreshRenderTiming();

    std::recursive_mutex renderLock;
    std::vector<float> processBuf;
    int32_t bufferChannels = 0;
    int32_t bufferedFrames = 0;
    bool renderGap = false;
};
