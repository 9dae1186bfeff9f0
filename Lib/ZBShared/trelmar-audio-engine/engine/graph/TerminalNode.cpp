#include "graph/TerminalNode.h"

#include "core/ErrorReport.h"
#include "dsp/DspHelpers.h"

#include <algorithm>
#include <cstring>

TerminalNode::TerminalNode(int32_t numCh)
{
    createAudioInput(numCh);
    bufferChannels = std::max(numCh, 0);
    processBuf.assign(static_cast<size_t>(bufferChannels) * kMaxChunkFrames, 0.0f);
}

TerminalNode::~TerminalNode()
{
    audioInput->disconnectAll();
    processBuf.clear();
}

std::shared_ptr<zb::ClockSource> TerminalNode::getClockSource()
{
    return std::static_pointer_cast<zb::ClockSource>(shared_from_this());
}

void TerminalNode::process(float* dst, int32_t numFrames)
{
    const int32_t c = audioInput->getNumChannel();
    if (dst != nullptr && processBuf.empty())
    {
        ZB_ASSERT_AS(!processBuf.empty(), "!processBuf.empty()", "TerminalNode::process", "? ");
        bufferChannels = std::max(c, 0);
        processBuf.assign(static_cast<size_t>(bufferChannels) * kMaxChunkFrames, 0.0f);
    }
    if (c > bufferChannels)
    {
        // An automatic input grew: the chunk buffer must hold its frames (frames kept so far are dropped).
        bufferChannels = c;
        processBuf.assign(static_cast<size_t>(bufferChannels) * kMaxChunkFrames, 0.0f);
        bufferedFrames = 0;
    }
    if (dst == nullptr)
    {
        processCore(processBuf.empty() ? nullptr : processBuf.data(), kChunkGranularity);
        bufferedFrames = 0;
        return;
    }
    const auto channels = static_cast<size_t>(std::max(c, 0));
    int32_t remaining = numFrames;
    while (remaining > 0)
    {
        if (bufferedFrames == 0)
        {
            const int32_t chunk = std::min((remaining - 1) / kChunkGranularity + 1, kMaxChunkFrames / kChunkGranularity)
                                  * kChunkGranularity;
            processCore(processBuf.data(), chunk);
            bufferedFrames = chunk;
        }
        const int32_t n = std::min(bufferedFrames, remaining);
        if (channels > 0)
            std::memcpy(dst, processBuf.data(), static_cast<size_t>(n) * channels * sizeof(float));
        bufferedFrames -= n;
        if (bufferedFrames > 0)
            std::memmove(processBuf.data(), processBuf.data() + static_cast<size_t>(n) * channels,
                         static_cast<size_t>(bufferedFrames) * channels * sizeof(float));
        remaining -= n;
        dst += static_cast<size_t>(n) * channels;
    }
}

void TerminalNode::refreshRenderTiming()
{
    const int32_t rate = getSampleRate();
    const double audioTime = rate > 0 ? static_cast<double>(static_cast<uint64_t>(getFramePosition())) / rate : 0.0;
    audioTimeSecs.store(audioTime);
    const double now = getElapsedSeconds();
    const double interval = now - lastBlockWallTimeSecs.load();
    if (interval < static_cast<double>(0.2f))
    {
        const double maxInterval = blockIntervalMax.add(interval);
        meanMaxBlockIntervalSecs.store(blockIntervalMean.add(maxInterval));
        timingGap.store(false);
    }
    else
    {
        wallClockOffsetMean.clear();
        timingGap.store(true);
    }
    lastBlockWallTimeSecs.store(now);
    const double offsetMean = wallClockOffsetMean.add(now - audioTime);
    wallClockOffsetSecs.store(offsetMean - meanMaxBlockIntervalSecs.load());
}

void TerminalNode::processCore(float* dst, int32_t numFrames)
{
    // The render never waits: a render already running elsewhere makes this one silent.
    std::unique_lock<std::recursive_mutex> lock(renderLock, std::try_to_lock);
    const int32_t c = std::max(audioInput->getNumChannel(), 0);
    if (!lock.owns_lock())
    {
        if (dst != nullptr && numFrames > 0)
            std::fill(dst, dst + static_cast<size_t>(numFrames) * static_cast<size_t>(c), 0.0f);
        renderGap = true;
        return;
    }
    if (renderGap)
    {
        notifyRenderGap();
        renderGap = false;
    }
    if (isRealTime())
        refreshRenderTiming();

    const std::shared_ptr<AudioInput_> input = audioInput;
    int32_t remaining = numFrames;
    while (remaining > 0)
    {
        const int32_t n = std::clamp(startBlock(remaining), 0, remaining);
        if (n != 0)
        {
            std::vector<float>& sourceBuffer = input->getSamples(n);
            auto bufContainsNAN = [](const float* values, DSP_Length count) { return hasNaN(values, static_cast<int64_t>(count)); };
            ZB_ASSERT_AS(!bufContainsNAN(sourceBuffer.data(), (DSP_Length)sourceBuffer.size()),
                         "!bufContainsNAN(sourceBuffer.data(), (DSP_Length)sourceBuffer.size())",
                         "TerminalNode::processCore", " ");
            if (dst != nullptr)
            {
                const size_t wanted = static_cast<size_t>(n) * static_cast<size_t>(c);
                const size_t available = std::min(wanted, sourceBuffer.size());
                if (available > 0)
                    std::memcpy(dst, sourceBuffer.data(), available * sizeof(float));
                std::fill(dst + available, dst + wanted, 0.0f);
                dst += wanted;
            }
        }
        if (auto* l = getListener())
            l->onFramesRendered(n);
        advanceFramePosition(n);
        remaining -= n;
    }
}
