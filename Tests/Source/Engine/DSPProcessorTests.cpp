#include "ChunkTestSupport.h"
#include "EngineTestSupport.h"
#include "Engine/Source/DSPLatencyProxy.h"
#include "Engine/Source/DSPProcessor.h"
#include "Engine/Source/ProcessorParameter.h"
#include "UlvoPersistDDX.h"

#include <gtest/gtest.h>

#include <vector>

namespace pryx::test
{
namespace
{
// A kind that records what each Render call received, and that owes `pendingOutput` samples
// (its latency's worth) when flushed.
class RecordingDSP final : public DSPProcessor
{
public:
    struct Call
    {
        int length;
        BufferTimes times;
        std::vector<int> midiOffsets;
    };

    explicit RecordingDSP(IEngineController& engine) : DSPProcessor(engine) {}
    RecordingDSP(const RecordingDSP& source) : DSPProcessor(source, false) {}

    pz::Result Render(const BufferTimes& times, RenderFlags&, juce::AudioBuffer<float>& buffer) override
    {
        Call call { buffer.getNumSamples(), times, {} };
        for (const auto event : GetMidiBuffer())
            call.midiOffsets.push_back(event.samplePosition);
        calls.push_back(call);
        return pz::Result_Success;
    }
    void SetOfflineRendering(bool) override {}
    bool IsValid() const override { return true; }
    void FlushLatency() override
    {
        if (!pendingOutput.empty())
        {
            juce::AudioBuffer<float> owed(2, int(pendingOutput.size()));
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < owed.getNumSamples(); ++i)
                    owed.setSample(ch, i, pendingOutput[std::size_t(i)] * float(ch + 1));
            WriteToSampleFifo(owed);
        }
    }

    std::vector<Call> calls;
    std::vector<float> pendingOutput;
};

juce::AudioBuffer<float> Ramp(int channels, int samples, float start)
{
    juce::AudioBuffer<float> buffer(channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample(ch, i, (start + float(i)) * float(ch + 1));
    return buffer;
}

class CountingSyncListener final : public IProcessorParameter::SyncListener
{
public:
    void onParameterValueChanged(const UPID&, double) override { ++calls; }
    int calls = 0;
};

const UPID BypassId(5, DSPProcessor::BypassType, 0, 0);
} // namespace

TEST(DSPProcessor, LongBlocksWithAutomationRenderInPiecesWithTheirMidi)
{
    struct Case
    {
        const char* name;
        bool withAutomation;
        int blockLength;
        std::vector<int> pieces;
    };
    const std::vector<Case> cases {
        { "automation, 1024 samples", true, 1024, { 256, 256, 256, 256 } },
        { "automation, 600 samples", true, 600, { 256, 256, 88 } },
        { "automation, exactly 256", true, 256, { 256 } },
        { "no automation", false, 1024, { 1024 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestEngineController engine;
        RecordingDSP dsp(engine);
        if (c.withAutomation)
        {
            ASSERT_EQ(dsp.GetAutomation().AddAutomationForParameter(dsp.FindParameter(BypassId, false)), 0);
        }

        dsp.GetMidiBuffer().addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
        dsp.GetMidiBuffer().addEvent(juce::MidiMessage::noteOn(1, 62, 0.5f), 300);
        juce::AudioBuffer<float> block(2, c.blockLength);
        block.clear();
        RenderFlags flags = RenderFlag::Render;
        const BufferTimes start { 1000, 96000 };
        EXPECT_EQ(dsp.RenderInSubBlocks(start, flags, block), pz::Result_Success);

        std::vector<int> lengths;
        for (const auto& call : dsp.calls)
            lengths.push_back(call.length);
        EXPECT_EQ(lengths, c.pieces);

        // Each event reaches the piece it falls in, at its offset within that piece.
        std::vector<std::pair<std::size_t, int>> events;
        for (std::size_t i = 0; i < dsp.calls.size(); ++i)
            for (const int offset : dsp.calls[i].midiOffsets)
                events.emplace_back(i, offset);
        if (c.pieces.size() > 1)
        {
            EXPECT_EQ(events, (std::vector<std::pair<std::size_t, int>> { { 0, 0 }, { 1, 44 } }));
        }
        else if (c.blockLength > 300)
        {
            EXPECT_EQ(events, (std::vector<std::pair<std::size_t, int>> { { 0, 0 }, { 0, 300 } }));
        }

        // Pieces advance in samples and, through the tempo map, in micro-ticks.
        int done = 0;
        for (const auto& call : dsp.calls)
        {
            EXPECT_EQ(call.times.samplePosition, start.samplePosition + done);
            const auto expected =
                engine.GetTimeManager()->EndOf(Time::FromUTicks(start.uticks), Time::FromSamples(done)).GetUTicks();
            EXPECT_EQ(call.times.uticks, expected);
            done += call.length;
        }
    }
}

TEST(DSPProcessor, OnlyTheRenderStageRenders)
{
    TestEngineController engine;
    RecordingDSP dsp(engine);
    juce::AudioBuffer<float> block(2, 64);
    for (const RenderFlags stage : { RenderFlag::Prepare, RenderFlag::Finish })
    {
        RenderFlags flags = stage;
        EXPECT_EQ(dsp.Process({}, flags, block), pz::Result_Success);
    }
    EXPECT_TRUE(dsp.calls.empty());

    // The base kind renders nothing and says so.
    class BareDSP final : public DSPProcessor
    {
    public:
        using DSPProcessor::DSPProcessor;
        void SetOfflineRendering(bool) override {}
        bool IsValid() const override { return true; }
    } bare(engine);
    RenderFlags flags = RenderFlag::Render;
    EXPECT_EQ(bare.Process({}, flags, block), pz::Result_NotImpl);
    EXPECT_EQ(bare.GetName(), "DSP Processor");
}

TEST(DSPProcessor, SampleFifoReadsOnlyWhatItHolds)
{
    TestEngineController engine;
    RecordingDSP dsp(engine);
    dsp.WriteToSampleFifo(Ramp(2, 300, 0.0f));
    dsp.WriteToSampleFifo(Ramp(2, 211, 300.0f));
    EXPECT_EQ(dsp.GetSampleFifo().GetNumAvailable(), 511);

    juce::AudioBuffer<float> out(2, 512);
    out.clear();
    EXPECT_EQ(dsp.ReadFromSampleFifo(out, 512), pz::Result_OutOfRange);
    EXPECT_EQ(dsp.GetSampleFifo().GetNumAvailable(), 511);
    EXPECT_EQ(out.getSample(0, 0), 0.0f);

    // -1 reads the buffer's length.
    juce::AudioBuffer<float> head(2, 10);
    ASSERT_EQ(dsp.ReadFromSampleFifo(head, -1), pz::Result_Success);
    EXPECT_EQ(head.getSample(0, 9), 9.0f);
    EXPECT_EQ(head.getSample(1, 9), 18.0f);
    EXPECT_EQ(dsp.GetSampleFifo().GetNumAvailable(), 501);

    // The rest, in order, across both writes.
    auto& drained = dsp.DrainSampleFifo();
    ASSERT_EQ(drained.getNumChannels(), 2);
    ASSERT_EQ(drained.getNumSamples(), 501);
    for (int i = 0; i < 501; ++i)
        ASSERT_EQ(drained.getSample(1, i), float(10 + i) * 2.0f) << i;
    EXPECT_EQ(dsp.GetSampleFifo().GetNumAvailable(), 0);

    // Silence in, silence out; a different channel count reshapes the FIFO.
    dsp.WriteSilenceToSampleFifo(3, 5);
    EXPECT_EQ(dsp.GetSampleFifo().GetNumChannels(), 3);
    EXPECT_EQ(dsp.DrainSampleFifo().getNumSamples(), 5);
    EXPECT_EQ(dsp.DrainSampleFifo().getMagnitude(0, 0), 0.0f);
}

TEST(DSPProcessor, SwitchesNotifyOnChangeAndBypassIsAlwaysPending)
{
    TestEngineController engine;
    RecordingDSP dsp(engine);
    EXPECT_FALSE(dsp.IsBypassed());
    EXPECT_TRUE(dsp.IsModuleExpanded());
    EXPECT_EQ(dsp.TakeBypassPending(), -1);

    CountingSyncListener listener;
    dsp.FindParameter(BypassId, false)->addSyncListener(&listener);
    dsp.SetBypassed(true);
    EXPECT_EQ(dsp.TakeBypassPending(), 1);
    dsp.SetBypassed(true);
    EXPECT_EQ(dsp.TakeBypassPending(), 1);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_TRUE(dsp.IsBypassed());
    dsp.SetBypassed(false);
    EXPECT_EQ(dsp.TakeBypassPending(), 0);
    EXPECT_EQ(dsp.TakeBypassPending(), -1);
    EXPECT_EQ(listener.calls, 2);
    dsp.FindParameter(BypassId, false)->removeSyncListener(&listener);

    // Other UPID kinds are not the DSP processor's own.
    EXPECT_EQ(dsp.FindParameter(UPID(1, DSPProcessor::BypassType, 0, 0), false), nullptr);
    EXPECT_EQ(dsp.AddParameterListener(UPID(1, 6, 0, 0), nullptr), pz::Result_NotFound);
}

TEST(DSPProcessor, CopyKeepsBypassAndExpansionButClosesTheEditor)
{
    TestEngineController engine;
    RecordingDSP source(engine);
    source.SetBypassed(true);
    source.SetModuleExpanded(false);
    source.SetEditorOpen(true);
    source.SetMappedParameterList({ BypassId });
    ASSERT_EQ(source.GetAutomation().AddAutomationForParameter(source.FindParameter(BypassId, false)), 0);

    RecordingDSP copy(source);
    EXPECT_TRUE(copy.IsBypassed());
    EXPECT_FALSE(copy.IsModuleExpanded());
    EXPECT_FALSE(copy.IsEditorOpen());
    EXPECT_EQ(copy.GetMappedParameters().size(), 1u);
    EXPECT_NE(copy.GetUuid(), source.GetUuid());
    // The copy's automation drives the copy's switch, not the source's.
    const auto lane = copy.GetAutomation().FindAutomation(BypassId);
    ASSERT_NE(lane, nullptr);
    EXPECT_EQ(lane->GetParameter(), copy.FindParameter(BypassId, false));
}

TEST(DSPProcessor, TextsAndMappedParameters)
{
    TestEngineController engine;
    RecordingDSP dsp(engine);
    double value = 7.0;
    EXPECT_EQ(dsp.TextToValue({}, "1.5", value), pz::Result_Success);
    EXPECT_EQ(value, 1.5);
    EXPECT_EQ(dsp.TextToValue({}, "abc", value), pz::Result_Error);
    EXPECT_EQ(value, 1.5);
    EXPECT_EQ(dsp.ValueToText({}, 1.26), "1.3");

    UPID shown = BypassId;
    shown.displayText = "Bypass";
    dsp.SetMappedParameters({ shown }, false);
    EXPECT_EQ(dsp.FindMappedParameter(BypassId, true), dsp.FindParameter(BypassId, false));
    EXPECT_EQ(dsp.FindMappedParameter(UPID(5, DSPProcessor::EditorOpenType, 0, 0), true), nullptr);

    UPID renamed = BypassId;
    renamed.displayText = "Off";
    EXPECT_EQ(dsp.UpdateMappedParameter(renamed), pz::Result_Success);
    EXPECT_EQ(dsp.GetMappedParameters().at(0).displayText, "Off");
    EXPECT_EQ(dsp.UpdateMappedParameter(UPID(5, 99, 0, 0)), pz::Result_NotFound);

    {
        DSPProcessor::ScopedMappingDisabled disabled(dsp);
        dsp.SetMappedParameters({}, false);
        EXPECT_EQ(dsp.GetMappedParameters().size(), 1u);
    }
    dsp.SetMappedParameters({}, false);
    EXPECT_TRUE(dsp.GetMappedParameters().empty());

    dsp.RequestAssignment(DSPProcessor::EmptyAssignment());
    EXPECT_TRUE(dsp.IsAssignmentRequested());
    dsp.RequestAssignment(BypassId);
    EXPECT_EQ(dsp.GetAssignedParameter(), BypassId);
    dsp.ResetParameterAssignments();
    EXPECT_EQ(dsp.GetAssignedParameter(), DSPProcessor::EmptyAssignment());
}

TEST(DSPProcessor, AutomationSetsParametersUnlessTheyAreEdited)
{
    TestEngineController engine;
    RecordingDSP dsp(engine);
    const auto bypass = dsp.FindParameter(BypassId, false);
    ASSERT_EQ(dsp.GetAutomation().AddAutomationForParameter(bypass), 0);
    const auto lane = dsp.GetAutomation().FindAutomation(BypassId);
    ASSERT_NE(lane, nullptr);
    lane->AddNode(0, 1.0, 0.0, false);
    lane->AddNode(1000000, 1.0, 0.0, false);
    // Adding nodes while stopped already moved the switch; start from off.
    dsp.SetBypassed(false);
    ASSERT_FALSE(dsp.IsBypassed());

    bypass->startEditing(nullptr);
    dsp.ApplyAutomation(500000);
    EXPECT_FALSE(dsp.IsBypassed());
    bypass->finishEditing(false);

    dsp.ApplyAutomation(500000);
    EXPECT_TRUE(dsp.IsBypassed());
}

TEST(DSPProcessor, PersistsAsDsppChunk)
{
    TestEngineController engine;
    RecordingDSP source(engine);
    source.SetName("Saved");
    source.SetBypassed(true);
    source.SetStateText("state");
    source.SetMappedParameterList({ BypassId, UPID(5, DSPProcessor::EditorOpenType, 0, 0, "k", "Editor") });
    juce::PluginDescription description;
    description.isInstrument = true;
    source.SetDescription(description);
    const auto bytes = SaveChunk(*source.GetPersistObject());

    RecordingDSP loaded(engine);
    ASSERT_EQ(LoadChunk(*loaded.GetPersistObject(), bytes), pz::Result_Success);
    EXPECT_EQ(loaded.GetName(), "Saved");
    EXPECT_EQ(loaded.GetUuid(), source.GetUuid());
    EXPECT_TRUE(loaded.IsBypassed());
    EXPECT_EQ(loaded.GetStateText(), "state");
    EXPECT_EQ(loaded.GetMappedParameters(), source.GetMappedParameters());
    EXPECT_TRUE(loaded.GetDescription().isInstrument);
    EXPECT_EQ(SaveChunk(*loaded.GetPersistObject()), bytes);

    // Every truncation fails cleanly.
    for (std::size_t size = 0; size + 1 < bytes.size(); size += 7)
    {
        RecordingDSP target(engine);
        EXPECT_NE(LoadChunk(*target.GetPersistObject(), { bytes.begin(), bytes.begin() + long(size) }), pz::Result_Success)
            << size;
    }

    pz::UlvoPersist::UlvoMemoryStream stream;
    pz::UlvoPersist::UlvoPersistDDX ddx(&stream, true, false);
    EXPECT_EQ(source.PersistDSP(1, ddx), pz::Result_Error);
}

TEST(DSPLatencyProxy, PlaysOutThePendingOutputThenDelays)
{
    TestEngineController engine;
    auto removed = std::make_shared<RecordingDSP>(engine);
    // Stale samples in the removed processor's FIFO are not played.
    removed->WriteSilenceToSampleFifo(2, 33);
    for (int i = 0; i < 100; ++i)
        removed->pendingOutput.push_back(1000.0f + float(i));

    const juce::Uuid id;
    DSPLatencyProxy proxy(removed, id);
    EXPECT_EQ(proxy.GetKind(), 5);
    EXPECT_EQ(proxy.GetStandsFor(), id);
    EXPECT_EQ(proxy.GetLatency(), 100);

    // Outside the render stage the block and the delay stay as they are.
    auto block = Ramp(2, 256, 0.0f);
    RenderFlags prepare = RenderFlag::Prepare;
    EXPECT_EQ(proxy.Process({}, prepare, block), pz::Result_Success);
    EXPECT_EQ(block.getSample(0, 0), 0.0f);
    EXPECT_EQ(proxy.GetLatency(), 100);

    RenderFlags render = RenderFlag::Render;
    EXPECT_EQ(proxy.Process({}, render, block), pz::Result_Success);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
        {
            const float expected = i < 100 ? 1000.0f + float(i) : float(i - 100);
            ASSERT_EQ(block.getSample(ch, i), expected * float(ch + 1)) << ch << " " << i;
        }
    EXPECT_EQ(proxy.GetLatency(), 100);

    // The following block starts with the last 100 samples of the one before.
    auto next = Ramp(2, 64, 256.0f);
    EXPECT_EQ(proxy.Process({}, render, next), pz::Result_Success);
    EXPECT_EQ(next.getSample(0, 0), 156.0f);
    EXPECT_EQ(next.getSample(1, 63), 219.0f * 2.0f);
    EXPECT_EQ(proxy.GetLatency(), 100);
}

TEST(DSPLatencyProxy, WithoutPendingOutputPassesTheBlock)
{
    TestEngineController engine;
    auto removed = std::make_shared<RecordingDSP>(engine);
    DSPLatencyProxy proxy(removed, juce::Uuid());
    EXPECT_EQ(proxy.GetLatency(), 0);
    auto block = Ramp(2, 64, 5.0f);
    RenderFlags render = RenderFlag::Render;
    EXPECT_EQ(proxy.Process({}, render, block), pz::Result_Success);
    EXPECT_EQ(block.getSample(1, 10), 30.0f);
    EXPECT_EQ(proxy.GetLatency(), 0);
}
} // namespace pryx::test
