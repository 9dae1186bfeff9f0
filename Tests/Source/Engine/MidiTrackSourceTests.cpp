// An instrument track's source: its clips, queued messages and live input reach the chain's
// instrument at the right samples, and no note is left hanging by a stop, a locate or a clip
// taken away while it sounds.
#include "EngineTestSupport.h"
#include "Engine/Source/DSPProcessor.h"
#include "Engine/Source/MidiTrackSource.h"
#include "Engine/Source/ProcessorChain.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Engine/Source/ProcessorPin.h"

#include <gtest/gtest.h>

#include <thread>

#include <cstdlib>

namespace pryx::test::midi_track_source_tests
{
namespace
{
constexpr int Rate = 44100;
constexpr int Block = 512;
constexpr int64_t Q = 960000000;      // a quarter note in micro-ticks
constexpr int QuarterSamples = 22050; // at 120 bpm and 44.1 kHz
constexpr int TickSamples = 22;       // the note-off lead of one tick

struct Heard
{
    int64_t sample;
    bool on;
    int note;
    int channel;
};

// An instrument that remembers every note message it receives, at absolute samples.
class NoteCatcher final : public DSPProcessor
{
public:
    explicit NoteCatcher(IEngineController& engine) : DSPProcessor(engine) {}
    pz::Result Render(const BufferTimes& times, RenderFlags&, juce::AudioBuffer<float>& buffer) override
    {
        for (const auto event : GetMidiBuffer())
        {
            const auto m = event.getMessage();
            if (m.isNoteOnOrOff())
                heard.push_back({ times.samplePosition + event.samplePosition, m.isNoteOn(), m.getNoteNumber(), m.getChannel() });
        }
        buffer.clear();
        return pz::Result_Success;
    }
    void SetOfflineRendering(bool) override {}
    bool IsValid() const override { return true; }

    std::vector<Heard> heard;
};

std::shared_ptr<MidiClip> MakeClip(std::initializer_list<std::array<int64_t, 3>> notes, int64_t length = 4 * Q)
{
    juce::MidiMessageSequence s;
    for (const auto& [note, from, to] : notes)
    {
        s.addEvent(juce::MidiMessage(0x90, int(note), 100, double(from)));
        s.addEvent(juce::MidiMessage(0x80, int(note), 0, double(to)));
    }
    auto clip = std::make_shared<MidiClip>(s);
    clip->AddRegion(Time::FromUTicks(0), Time::FromUTicks(0), Time::FromUTicks(length), Time::FromUTicks(length));
    return clip;
}

struct MidiTrackSourceFixture : ::testing::Test
{
    MidiTrackSourceFixture()
    {
        engine.GetTimeManager()->InstallClipClock();
        AudioSetup setup;
        setup.sampleRate = Rate;
        setup.blockSize = Block;
        setup.outputChannels.setRange(0, 2, true);
        auto chain = source.CreateChain();
        chain->SetInstrument(instrument);
        EXPECT_EQ(source.SetAudioSetup(setup), pz::Result_Success);
        source.Initialize();
        source.SetClips(clips);
    }
    ~MidiTrackSourceFixture() override { source.Uninitialize(); }

    void Play()
    {
        engine.GetTransport()->Start(true);
        engine.GetTransport()->BeginFade(0, ITransport::FadeSteady, false);
    }

    // One block at sample `position` through the three stages.
    void Render(int64_t position)
    {
        BufferTimes times;
        times.samplePosition = position;
        times.uticks = engine.GetTimeManager()->ToTicks(Time::FromSamples(position)).GetUTicks();
        for (RenderFlags stage : { RenderFlag::Prepare, RenderFlag::Render, RenderFlag::Finish })
        {
            RenderFlags flags = stage;
            EXPECT_EQ(source.GetOutputPin(0)->RenderOutput(times, flags, 2, Block), pz::Result_Success);
        }
    }
    void RenderRange(int64_t from, int64_t to)
    {
        for (int64_t p = from; p < to; p += Block)
            Render(p);
    }

    void ExpectHeard(const std::vector<Heard>& expected, int tolerance = 1)
    {
        const auto& heard = instrument->heard;
        ASSERT_EQ(heard.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(heard[i].on, expected[i].on) << i;
            EXPECT_EQ(heard[i].note, expected[i].note) << i;
            EXPECT_LE(std::llabs(heard[i].sample - expected[i].sample), tolerance) << i << ": " << heard[i].sample;
        }
    }

    TestEngineController engine;
    MidiTrackSource source { engine, 1 };
    std::shared_ptr<NoteCatcher> instrument = std::make_shared<NoteCatcher>(engine);
    std::shared_ptr<MediaClipVector<MidiClip>> clips = std::make_shared<MediaClipVector<MidiClip>>();
};
} // namespace

TEST_F(MidiTrackSourceFixture, ClipNotesReachTheInstrumentAtTheirSamples)
{
    clips->AddClip(MakeClip({ { 60, Q / 3, Q / 3 + Q / 4 }, { 64, Q, 2 * Q } }));
    source.UpdateClipPlayers();
    EXPECT_EQ(source.GetKind(), 3);
    EXPECT_TRUE(source.IsTrackSource());

    Play();
    RenderRange(0, 2 * QuarterSamples + Block);
    ExpectHeard({ { QuarterSamples / 3, true, 60, 1 },
                  { QuarterSamples / 3 + QuarterSamples / 4 - TickSamples, false, 60, 1 },
                  { QuarterSamples, true, 64, 1 },
                  { 2 * QuarterSamples - TickSamples, false, 64, 1 } });
}

TEST_F(MidiTrackSourceFixture, AClipAddedWhilePlayingIsPickedUpOnTheMessageThread)
{
    Play();
    Render(0);
    clips->AddClip(MakeClip({ { 62, Q / 2, 4 * Q } }));
    Render(Block); // sees the new clip count and asks the message thread for its player
    EXPECT_TRUE(instrument->heard.empty());
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    RenderRange(2 * Block, QuarterSamples);
    ExpectHeard({ { QuarterSamples / 2, true, 62, 1 } });
}

TEST_F(MidiTrackSourceFixture, StoppedTransportPlaysNoClipButQueuedMessagesStillArrive)
{
    clips->AddClip(MakeClip({ { 60, 0, Q } }));
    source.UpdateClipPlayers();
    // 700 samples on 512-sample blocks: the second block at 188.
    source.QueueMidiMessages({ juce::MidiMessage::noteOn(2, 70, uint8_t(90)).withTimeStamp(700.0),
                               juce::MidiMessage::noteOn(2, 72, uint8_t(90)).withTimeStamp(0.0) },
                             false);
    RenderRange(0, 3 * Block);
    ExpectHeard({ { 0, true, 72, 2 }, { Block + 188, true, 70, 2 } }, 0);
}

TEST_F(MidiTrackSourceFixture, InputEchoOffSilencesQueueButNotClips)
{
    clips->AddClip(MakeClip({ { 60, 0, Q } }));
    source.UpdateClipPlayers();
    source.GetRecorder()->SetInputEcho(0);
    source.QueueMidiMessages({ juce::MidiMessage::noteOn(1, 70, uint8_t(90)) }, false);
    Play();
    Render(0);
    ExpectHeard({ { 0, true, 60, 1 } }, 0);
}

struct ReleaseCase
{
    const char* name;
    int action; // 0 stop, 1 locate while playing, 2 clip removed
};

class MidiTrackSourceRelease : public MidiTrackSourceFixture, public ::testing::WithParamInterface<ReleaseCase>
{
};

TEST_P(MidiTrackSourceRelease, SoundingNotesGetTheirNoteOffsInTheNextBlock)
{
    auto clip = MakeClip({ { 60, 0, 4 * Q }, { 67, 0, 4 * Q } });
    clips->AddClip(clip);
    source.UpdateClipPlayers();
    Play();
    RenderRange(0, 4 * Block);
    ASSERT_EQ(instrument->heard.size(), 2u);

    switch (GetParam().action)
    {
    case 0:
        engine.GetTransport()->Stop(true, false);
        break;
    case 1:
        // Forward into the middle of a later, silent part of the clip.
        engine.GetTransport()->Locate(Time::FromUTicks(4 * Q - Q / 8), 0, false, true, true);
        break;
    default:
        clips->RemoveClipById(clip->GetId());
        source.UpdateClipPlayers();
        break;
    }
    Render(4 * Block);
    const auto& heard = instrument->heard;
    ASSERT_GE(heard.size(), 4u) << GetParam().name;
    int offs = 0;
    for (size_t i = 2; i < heard.size(); ++i)
        if (!heard[i].on)
        {
            ++offs;
            EXPECT_EQ(heard[i].sample, 4 * Block) << GetParam().name;
        }
    EXPECT_EQ(offs, 2) << GetParam().name;

    // Nothing is released twice.
    const size_t after = heard.size();
    RenderRange(5 * Block, 8 * Block);
    for (size_t i = after; i < heard.size(); ++i)
        EXPECT_TRUE(heard[i].on) << GetParam().name;
}

// The tick stops the transport on the audio thread: the players' release waits for the message
// thread (it takes the collections' locks and allocates), and the note-offs follow from there.
TEST_F(MidiTrackSourceFixture, AStopOnAnotherThreadReleasesTheNotesFromTheMessageThread)
{
    auto clip = MakeClip({ { 60, 0, 4 * Q } });
    clips->AddClip(clip);
    source.UpdateClipPlayers();
    Play();
    RenderRange(0, 4 * Block);
    ASSERT_EQ(instrument->heard.size(), 1u);

    std::thread audio([this] { source.TransportStop(); });
    audio.join();
    Render(4 * Block);
    EXPECT_EQ(instrument->heard.size(), 1u) << "nothing is released on the stopping thread";

    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    Render(5 * Block);
    ASSERT_EQ(instrument->heard.size(), 2u);
    EXPECT_FALSE(instrument->heard.back().on);
}

INSTANTIATE_TEST_SUITE_P(MidiTrackSource, MidiTrackSourceRelease,
                         ::testing::Values(ReleaseCase { "stop", 0 }, ReleaseCase { "locate", 1 }, ReleaseCase { "remove", 2 }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MidiTrackSource, WithoutChainTheStripStillSeesItsSoloAndNothingIsQueued)
{
    TestEngineController engine;
    MidiTrackSource source(engine, 4);
    source.SetSolo(true);
    source.QueueMidiMessages({ juce::MidiMessage::noteOn(1, 60, uint8_t(100)) }, false);
    juce::AudioBuffer<float> buffer(2, Block);
    RenderFlags flags = RenderFlag::Prepare;
    EXPECT_EQ(source.Process({}, flags, buffer), pz::Result_Success);
    EXPECT_TRUE((flags & RenderFlag::Solo) != 0);
    EXPECT_EQ(source.ResetMixerParameters(), pz::Result_Error);

    // An instrument added later finds nothing left over from before it existed.
    auto chain = source.CreateChain();
    auto catcher = std::make_shared<NoteCatcher>(engine);
    chain->SetInstrument(catcher);
    source.SetSolo(false);
    for (RenderFlags stage : { RenderFlag::Prepare, RenderFlag::Render, RenderFlag::Finish })
    {
        RenderFlags f = stage;
        source.GetOutputPin(0)->RenderOutput({}, f, 2, Block);
    }
    EXPECT_TRUE(catcher->heard.empty());
    EXPECT_EQ(std::static_pointer_cast<MidiRecorderSource>(source.GetExtension()), source.GetRecorder());
}

TEST(MidiTrackSource, GraphFactoryFilesNewAndCopiedSources)
{
    TestEngineController engine;
    ProcessorGraph graph(engine);
    auto made = graph.CreateMidiTrackSource(graph.AllocateProcessorId());
    ASSERT_NE(made, nullptr);
    made->GetRecorder()->SetInputEcho(2);
    auto copy = graph.CreateMidiTrackSource(graph.AllocateProcessorId(), *made);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetRecorder(), made->GetRecorder());
    EXPECT_EQ(copy->GetRecorder()->GetInputEcho(), 2);
    EXPECT_EQ(graph.GetProcessor(copy->GetId()), copy);
}
} // namespace pryx::test::midi_track_source_tests
