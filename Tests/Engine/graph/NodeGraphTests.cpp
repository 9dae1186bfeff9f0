#include "GraphTestNodes.h"

#include "core/ErrorReport.h"
#include "transport/Transport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace graph_test;

namespace
{
std::vector<float> render(TerminalNode& terminal, int32_t numFrames, int32_t channels)
{
    std::vector<float> out(static_cast<size_t>(numFrames * channels), -1.0f);
    terminal.process(out.data(), numFrames);
    return out;
}

// Sums a pulled block's frames into one mono value per frame, for nodes between source and terminal.
class MixerNode : public Node
{
public:
    explicit MixerNode(int32_t inCh, int32_t outCh)
    {
        createAudioInput(inCh);
        createAudioOutput(outCh);
    }
    void process(int32_t numFrames) override
    {
        const auto& in = audioInput->getSamples(numFrames);
        auto& out = audioOutput->getBuffer();
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = i < in.size() ? in[i] : 0.0f;
        ++processCalls;
    }
    int processCalls = 0;
};
} // namespace

TEST(NodeGraph, NodeRendersOncePerClockPositionHoweverOftenPulled)
{
    auto terminal = std::make_shared<TestTerminal>(1);
    auto source = std::make_shared<ConstantSource>(std::vector<float> { 0.25f });
    auto a = std::make_shared<AudioConnector>(1);
    auto b = std::make_shared<AudioConnector>(1);
    source->connect(a);
    source->connect(b);
    a->connect(terminal);
    b->connect(terminal);

    const auto out = render(*terminal, 32, 1);
    EXPECT_EQ(source->processCalls, 1);
    EXPECT_FLOAT_EQ(out[0], 0.5f); // both paths summed at the terminal's input
    render(*terminal, 32, 1);
    EXPECT_EQ(source->processCalls, 2);
}

TEST(NodeGraph, FeedbackCycleIsProcessedOncePerBlock)
{
    auto terminal = std::make_shared<TestTerminal>(1);
    auto mixer = std::make_shared<MixerNode>(1, 1);
    auto source = std::make_shared<ConstantSource>(std::vector<float> { 1.0f });
    source->connect(mixer);
    mixer->connect(mixer); // its own output feeds its input
    mixer->connect(terminal);
    render(*terminal, 64, 1);
    EXPECT_EQ(mixer->processCalls, 1);
    EXPECT_EQ(source->processCalls, 1);
}

TEST(NodeGraph, ClockReachesUpstreamNodesAndLeavesWithTheLastConnection)
{
    auto terminal = std::make_shared<TestTerminal>(1);
    auto source = std::make_shared<ConstantSource>(std::vector<float> { 1.0f });
    auto connector = std::make_shared<AudioConnector>(1);
    EXPECT_EQ(source->getClockSource(), nullptr);

    source->connect(connector);
    EXPECT_EQ(source->getClockSource(), nullptr);
    connector->connect(terminal);
    EXPECT_EQ(source->getClockSource(), terminal->getClockSource());
    EXPECT_EQ(connector->getClockSource(), terminal->getClockSource());
    EXPECT_EQ(source->clockChanges, 1);

    connector->connect(terminal); // connecting twice changes nothing
    EXPECT_EQ(connector->getAudioOutput()->getNumConnections(), 1u);
    EXPECT_EQ(source->clockChanges, 1);

    connector->getAudioOutput()->disconnect(terminal->getAudioInput());
    EXPECT_EQ(connector->getClockSource(), nullptr);
    EXPECT_EQ(source->getClockSource(), nullptr);
    EXPECT_EQ(source->clockChanges, 2);
}

TEST(NodeGraph, ClockGoesWhenItsTerminalIsReleased)
{
    auto source = std::make_shared<ConstantSource>(std::vector<float> { 1.0f });
    {
        auto terminal = std::make_shared<TestTerminal>(1);
        source->connect(terminal);
        EXPECT_NE(source->getClockSource(), nullptr);
    }
    EXPECT_EQ(source->getClockSource(), nullptr);
}

TEST(NodeGraph, ConnectingToAnotherClockIsReportedAndRebinds)
{
    auto first = std::make_shared<TestTerminal>(1);
    auto second = std::make_shared<TestTerminal>(1);
    auto source = std::make_shared<ConstantSource>(std::vector<float> { 1.0f });
    source->connect(first);
    const uint64_t warnings = getEngineErrorListener().getWarningCount();
    source->connect(second);
    EXPECT_EQ(getEngineErrorListener().getWarningCount(), warnings + 1);
    EXPECT_EQ(source->getClockSource(), second->getClockSource());
}

TEST(NodeGraph, ChannelCountsAreAdaptedWhenGathering)
{
    struct Case
    {
        std::vector<std::vector<float>> sources; // one frame per source
        int32_t inputChannels;
        std::vector<float> expectedFrame;
    };
    const Case cases[] = {
        { { { 0.5f, 1.0f } }, 1, { 0.75f } },
        { { { 0.5f } }, 2, { 0.5f, 0.5f } },
        { { { 0.25f }, { 0.5f } }, 1, { 0.75f } },
        { { { 0.25f }, { 0.5f, 1.0f } }, 0, { 0.75f, 1.25f } }, // automatic input takes stereo
    };
    for (const auto& c : cases)
    {
        auto terminal = std::make_shared<TestTerminal>(c.inputChannels);
        std::vector<std::shared_ptr<ConstantSource>> sources;
        for (const auto& frame : c.sources)
        {
            sources.push_back(std::make_shared<ConstantSource>(frame));
            sources.back()->connect(terminal);
        }
        const auto channels = static_cast<int32_t>(c.expectedFrame.size());
        ASSERT_EQ(terminal->getAudioInput()->getNumChannel(), channels);
        const auto out = render(*terminal, 32, channels);
        for (int32_t ch = 0; ch < channels; ++ch)
            EXPECT_FLOAT_EQ(out[static_cast<size_t>(31 * channels + ch)], c.expectedFrame[static_cast<size_t>(ch)]);
    }
}

TEST(NodeGraph, AutomaticInputFollowsItsConnections)
{
    auto terminal = std::make_shared<TestTerminal>(0);
    auto mono = std::make_shared<ConstantSource>(std::vector<float> { 1.0f });
    auto stereo = std::make_shared<ConstantSource>(std::vector<float> { 1.0f, 2.0f });
    mono->connect(terminal);
    EXPECT_EQ(terminal->getAudioInput()->getNumChannel(), 1);
    EXPECT_FLOAT_EQ(render(*terminal, 100, 1)[99], 1.0f); // the chunk buffer is made at the first render
    stereo->connect(terminal);
    EXPECT_EQ(terminal->getAudioInput()->getNumChannel(), 2);
    const auto both = render(*terminal, 32, 2);
    EXPECT_FLOAT_EQ(both[1], 3.0f);
    stereo->getAudioOutput()->disconnect(terminal->getAudioInput());
    EXPECT_EQ(terminal->getAudioInput()->getNumChannel(), 1);
    mono->getAudioOutput()->disconnectAll();
    EXPECT_EQ(terminal->getAudioInput()->getNumChannel(), 0);
    EXPECT_TRUE(terminal->getAudioInput()->getSamples(32).empty());
}

TEST(NodeGraph, OutputChannelChangeReconnectsItsInputs)
{
    auto terminal = std::make_shared<TestTerminal>(0);
    auto source = std::make_shared<ConstantSource>(std::vector<float> { 1.0f });
    source->connect(terminal);
    source->getAudioOutput()->setNumChannel(2);
    EXPECT_EQ(terminal->getAudioInput()->getNumChannel(), 2);
    EXPECT_EQ(source->getAudioOutput()->getNumConnections(), 1u);
    EXPECT_EQ(source->getClockSource(), terminal->getClockSource());
}

TEST(NodeGraph, UnclockedOutputIsReportedAndSilent)
{
    auto source = std::make_shared<ConstantSource>(std::vector<float> { 1.0f });
    const uint64_t errors = getEngineErrorListener().getErrorCount();
    auto& buffer = source->audioOutputPort()->generateSamples(16);
    EXPECT_EQ(getEngineErrorListener().getErrorCount(), errors + 1);
    EXPECT_EQ(buffer, std::vector<float>(16, 0.0f));
    EXPECT_EQ(source->processCalls, 0);
}

TEST(TerminalNode, RendersInChunksOf32FramesAndKeepsTheRest)
{
    auto terminal = std::make_shared<TestTerminal>(1);
    auto source = std::make_shared<CountingSource>(1);
    source->connect(terminal);

    struct Step
    {
        int32_t request;
        std::vector<int32_t> newBlocks;
        int32_t buffered;
    };
    const Step steps[] = {
        { 100, { 128 }, 28 },
        { 20, {}, 8 },
        { 30, { 32 }, 10 },
        { 5000, { 1024, 1024, 1024, 1024, 896 }, 2 }, // 10 frames were still kept
    };
    float expectedNext = 0.0f;
    for (const auto& step : steps)
    {
        source->blocks.clear();
        const auto out = render(*terminal, step.request, 1);
        EXPECT_EQ(source->blocks, step.newBlocks) << step.request;
        EXPECT_EQ(terminal->getBufferedFrames(), step.buffered) << step.request;
        // Frames come out in order and without gaps across calls.
        for (float v : out)
            ASSERT_FLOAT_EQ(v, expectedNext++);
    }

    auto fresh = std::make_shared<TestTerminal>(1);
    auto freshSource = std::make_shared<CountingSource>(1);
    freshSource->connect(fresh);
    render(*fresh, 5000, 1);
    EXPECT_EQ(freshSource->blocks, (std::vector<int32_t> { 1024, 1024, 1024, 1024, 928 }));
    EXPECT_EQ(fresh->getBufferedFrames(), 24);

    source->blocks.clear();
    terminal->process(nullptr, 777);
    EXPECT_EQ(source->blocks, (std::vector<int32_t> { 32 }));
    EXPECT_EQ(terminal->getBufferedFrames(), 0);
}

TEST(TerminalNode, HeldRenderLockGivesSilenceAndTheGapIsReportedUpstream)
{
    auto terminal = std::make_shared<TestTerminal>(1);
    auto source = std::make_shared<CountingSource>(1);
    source->connect(terminal);
    render(*terminal, 32, 1);
    const int64_t position = terminal->getFramePosition();

    std::vector<float> out(32, -1.0f);
    std::thread holder([&] {
        std::lock_guard<std::recursive_mutex> lock(terminal->getRenderLock());
        std::thread renderer([&] { terminal->processCore(out.data(), 32); });
        renderer.join();
    });
    holder.join();
    EXPECT_EQ(out, std::vector<float>(32, 0.0f));
    EXPECT_EQ(terminal->getFramePosition(), position);
    EXPECT_TRUE(terminal->hasRenderGap());
    EXPECT_EQ(source->renderGaps, 0);

    render(*terminal, 32, 1);
    EXPECT_EQ(source->renderGaps, 1);
    EXPECT_FALSE(terminal->hasRenderGap());
}

TEST(TerminalNode, TransportCutsTheChunkAtTheCycleEnd)
{
    auto terminal = std::make_shared<TestTerminal>(1);
    auto source = std::make_shared<CountingSource>(1);
    source->connect(terminal);
    Transport transport(terminal->getClockSource());
    transport.setSnap(0);
    transport.setCycle(0.0, 61440.0, false);
    transport.setCycleState(true);
    transport.setPlayPositionTicks(61200.0);
    render(*terminal, 32, 1);
    transport.play();

    source->blocks.clear();
    const int64_t before = terminal->getFramePosition();
    render(*terminal, 512, 1);
    EXPECT_EQ(source->blocks, (std::vector<int32_t> { 320, 192 }));
    EXPECT_EQ(terminal->getFramePosition(), before + 512);
    EXPECT_LT(transport.getPlayPositionTicksInForce(), 61200.0); // looped back to the cycle start
}

TEST(TerminalNode, NaNBlockIsReportedOnceAndDelivered)
{
    auto terminal = std::make_shared<TestTerminal>(1);
    auto source = std::make_shared<ConstantSource>(std::vector<float> { std::nanf("") });
    source->connect(terminal);
    const uint64_t errors = getEngineErrorListener().getErrorCount();
    const auto out = render(*terminal, 32, 1);
    EXPECT_EQ(getEngineErrorListener().getErrorCount(), errors + 1);
    EXPECT_TRUE(std::isnan(out[0]));
}

TEST(TerminalNode, RealTimeClockTracksRenderTiming)
{
    auto terminal = std::make_shared<TestTerminal>(1, true);
    auto source = std::make_shared<ConstantSource>(std::vector<float> { 0.0f });
    source->connect(terminal);
    render(*terminal, 32, 1);
    render(*terminal, 32, 1);
    EXPECT_FALSE(terminal->timingGap.load());
    EXPECT_NEAR(terminal->audioTimeSecs.load(), 32.0 / 44100.0, 1e-12);
    EXPECT_GT(terminal->lastBlockWallTimeSecs.load(), 0.0);

    terminal->lastBlockWallTimeSecs.store(terminal->lastBlockWallTimeSecs.load() - 0.3); // as if 0.3 s passed
    render(*terminal, 32, 1);
    EXPECT_TRUE(terminal->timingGap.load());

    auto offline = std::make_shared<TestTerminal>(1, false);
    render(*offline, 32, 1);
    EXPECT_EQ(offline->lastBlockWallTimeSecs.load(), 0.0);
}

TEST(NodeGraph, NodeReleasedWhileConnectedLeavesTheGraph)
{
    auto terminal = std::make_shared<TestTerminal>(1);
    auto keep = std::make_shared<ConstantSource>(std::vector<float> { 0.25f });
    auto gone = std::make_shared<ConstantSource>(std::vector<float> { 0.5f });
    keep->connect(terminal);
    gone->connect(terminal);
    EXPECT_FLOAT_EQ(render(*terminal, 32, 1)[0], 0.75f);
    gone.reset();
    EXPECT_EQ(terminal->getAudioInput()->getNumConnections(), 1u);
    EXPECT_FLOAT_EQ(render(*terminal, 32, 1)[0], 0.25f);
}
