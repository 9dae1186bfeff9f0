#include "EngineTestSupport.h"
#include "Engine/Source/MetronomeProcessorSource.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Engine/Source/RoutingInfo.h"
#include "Time/IBlockRenderer.h"
#include "Time/MeterMap.h"
#include "UlvoPersistDDX.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace pryx::test::metronome_processor_source_tests
{
namespace
{
constexpr int Rate = 44100;
constexpr int Block = 512;
// 120 bpm in 4/4 at 44.1 kHz.
constexpr int64_t Beat = 22050;
constexpr int64_t Bar = 4 * Beat;

// A built-in sound decoded as the metronome decodes it.
juce::AudioBuffer<float> Decode(int32_t soundId)
{
    const MetronomeSound& sound = MetronomeSoundTable().at(soundId);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(new juce::MemoryInputStream(sound.data, static_cast<size_t>(sound.size), false), true));
    juce::AudioBuffer<float> samples(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&samples, 0, samples.getNumSamples(), 0, true, true);
    return samples;
}

// Adds `sound` into `out` (which starts at sample `origin`) so that it begins at `at`.
void AddAt(juce::AudioBuffer<float>& out, int64_t origin, const juce::AudioBuffer<float>& sound, int64_t at, float gain)
{
    for (int i = 0; i < sound.getNumSamples(); ++i)
    {
        const int64_t k = at - origin + i;
        if (k < 0 || k >= out.getNumSamples())
            continue;
        for (int c = 0; c < 2; ++c)
            out.addSample(c, static_cast<int>(k), gain * sound.getSample(c, i));
    }
}

float MaxDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max(worst, std::abs(a.getSample(c, i) - b.getSample(c, i)));
    return worst;
}

void Set(MetronomeProcessorSource& metronome, const UPID& id, double value)
{
    auto parameter = metronome.FindParameter(id, true);
    ASSERT_NE(parameter, nullptr);
    parameter->setValue(value, IProcessorParameter::NotifyAll);
}

double Get(MetronomeProcessorSource& metronome, const UPID& id)
{
    auto parameter = metronome.FindParameter(id, true);
    return parameter != nullptr ? parameter->getValue() : -1.0;
}

std::vector<uint8_t> Save(pz::UlvoPersist::UlvoPersistStream& object)
{
    pz::UlvoPersist::UlvoMemoryStream stream;
    EXPECT_EQ(object.SaveObject(&stream, false), pz::Result_Success);
    return stream.GetBuffer();
}

// Exchanges one child chunk, as the project exchanges the metronome, so its hooks run.
class Holder final : public pz::UlvoPersist::UlvoPersistObject<Holder>
{
public:
    explicit Holder(pz::UlvoPersist::UlvoPersistStream& childToUse) : child(childToUse) {}
    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("hold"); }
    uint16_t GetMaxVersion() override { return 0; }
    pz::Result Persist(uint16_t, pz::UlvoPersist::UlvoPersistDDX& ddx) override { return ddx.Xfer(child); }

private:
    pz::UlvoPersist::UlvoPersistStream& child;
};

// The metronome's chunk as projects wrote it before the metronome saved itself: no fields.
class EmptyMetronomeChunk final : public pz::UlvoPersist::UlvoPersistObject<EmptyMetronomeChunk>
{
public:
    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("mtps"); }
    pz::Result Persist(uint16_t, pz::UlvoPersist::UlvoPersistDDX&) override { return pz::Result_Success; }
};

pz::Result LoadThroughHolder(pz::UlvoPersist::UlvoPersistStream& child, std::vector<uint8_t> bytes)
{
    Holder holder(child);
    pz::UlvoPersist::UlvoMemoryStream stream(std::move(bytes));
    return holder.Load(&stream);
}

class TransportHost final : public Transport::Host
{
public:
    bool IsRecordingRequested() override { return true; }
    bool IsCountInSwitchOn() override { return true; }
};

struct MetronomeFixture : ::testing::Test, IBlockRenderer
{
    MetronomeFixture()
    {
        engine.GetTimeManager()->InstallClipClock();
        AudioSetup setup;
        setup.sampleRate = Rate;
        setup.blockSize = Block;
        setup.outputChannels.setRange(0, 2, true);
        EXPECT_EQ(metronome->SetAudioSetup(setup), pz::Result_Success);
        EXPECT_EQ(metronome->Initialize(), pz::Result_Success);
        Set(*metronome, MetronomeProcessorSource::MetronomeOnId(), 1.0);
        Set(*metronome, MetronomeProcessorSource::MetronomeModeId(), MetronomeProcessorSource::Always);
    }
    ~MetronomeFixture() override
    {
        engine.GetTimeManager()->SetTickTargets(nullptr, nullptr);
        if (auto* transport = dynamic_cast<Transport*>(engine.GetTransport()))
            transport->SetHost(nullptr);
        metronome->Uninitialize();
    }

    void StartPlaying()
    {
        engine.GetTransport()->Start(true);
        engine.GetTransport()->BeginFade(0, ITransport::FadeSteady, false);
    }

    BufferTimes TimesAt(int64_t position)
    {
        BufferTimes times;
        times.samplePosition = position;
        times.uticks = engine.GetTimeManager()->ToTicks(Time::FromSamples(position)).GetUTicks();
        return times;
    }

    // `length` samples from `start`, block by block through the render stage.
    juce::AudioBuffer<float> Render(int64_t start, int length, RenderFlags extra = 0)
    {
        juce::AudioBuffer<float> out(2, length);
        out.clear();
        for (int done = 0; done < length; done += Block)
        {
            const int n = std::min(Block, length - done);
            juce::AudioBuffer<float> block(2, n);
            RenderFlags flags = RenderFlag::Render | extra;
            metronome->Process(TimesAt(start + done), flags, block);
            for (int c = 0; c < 2; ++c)
                out.copyFrom(c, done, block, c, 0, n);
        }
        return out;
    }

    // Rendering through the time manager's tick: the pieces land in `ticked` one after another.
    void RenderPiece(int64_t, int64_t length, int64_t, int64_t nowUTicks) override
    {
        juce::AudioBuffer<float> block(2, static_cast<int>(length));
        BufferTimes times;
        times.uticks = nowUTicks;
        RenderFlags flags = RenderFlag::Render;
        sawCountIn = sawCountIn || engine.GetTransport()->IsCountingIn();
        metronome->Process(times, flags, block);
        const int at = ticked.getNumSamples();
        ticked.setSize(2, at + static_cast<int>(length), true, true, false);
        for (int c = 0; c < 2; ++c)
            ticked.copyFrom(c, at, block, c, 0, static_cast<int>(length));
    }

    void RunCountIn(bool muteAfter, juce::AudioBuffer<float>& expected);

    TestEngineController engine;
    std::shared_ptr<MetronomeProcessorSource> metronome = std::make_shared<MetronomeProcessorSource>(engine);
    TransportHost host;
    juce::AudioBuffer<float> ticked { 2, 0 };
    bool sawCountIn = false;
};
} // namespace

TEST_F(MetronomeFixture, ClicksLandOnTheBeatsWithTheAccentOnTheFirst)
{
    StartPlaying();
    const auto strong = Decode(MetronomeSoundId::StrongClick);
    const auto weak = Decode(MetronomeSoundId::WeakClick);
    // Blocks of 512 never meet a beat on their edge, so clicks start inside blocks and cross them.
    const int length = static_cast<int>(2 * Bar + Beat);
    struct Case
    {
        double strongGain, weakGain;
    };
    for (const Case& c : { Case { 1.0, 1.0 }, Case { 0.5, 1.0 }, Case { 1.0, 0.0 } })
    {
        SCOPED_TRACE(testing::Message() << "strong " << c.strongGain << " weak " << c.weakGain);
        Set(*metronome, MetronomeProcessorSource::StrongBeatGainId(), c.strongGain);
        Set(*metronome, MetronomeProcessorSource::WeakBeatGainId(), c.weakGain);
        juce::AudioBuffer<float> expected(2, length);
        expected.clear();
        for (int64_t b = 0; b * Beat < length; ++b)
            AddAt(expected, 0, b % 4 == 0 ? strong : weak, b * Beat, static_cast<float>(b % 4 == 0 ? c.strongGain : c.weakGain));
        const auto rendered = Render(0, length);
        EXPECT_LT(MaxDifference(rendered, expected), 1e-4f);
        EXPECT_GT(rendered.getMagnitude(0, 0, 64), 0.0f);
    }
}

TEST_F(MetronomeFixture, ModesGateTheClicksByRecordingState)
{
    StartPlaying();
    struct Case
    {
        int mode;
        bool recording;
        bool sounds;
    };
    const Case cases[] = {
        { 1, false, false }, { 1, true, true },  { 2, false, true }, { 2, true, false },
        { 3, false, true },  { 3, true, true },  { 4, false, false }, { 4, true, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " recording " << c.recording);
        Set(*metronome, MetronomeProcessorSource::MetronomeModeId(), c.mode);
        engine.recordingEngaged = c.recording;
        EXPECT_EQ(Render(Bar, Block).getMagnitude(0, Block) > 0.0f, c.sounds);
    }
    engine.recordingEngaged = false;
    Set(*metronome, MetronomeProcessorSource::MetronomeModeId(), MetronomeProcessorSource::Always);

    // An offline render never clicks; nor does a switched-off metronome.
    EXPECT_EQ(Render(Bar, Block, RenderFlag::Offline).getMagnitude(0, Block), 0.0f);
    metronome->ToggleMetronome();
    EXPECT_FALSE(metronome->IsMetronomeOn());
    EXPECT_EQ(Render(Bar, Block).getMagnitude(0, Block), 0.0f);
}

TEST_F(MetronomeFixture, StoppedTransportIsSilent)
{
    EXPECT_EQ(Render(0, Block).getMagnitude(0, Block), 0.0f);
}

TEST_F(MetronomeFixture, MonoDestinationOnAnOddChannelSumsAtHalfLevel)
{
    StartPlaying();
    const auto stereo = Render(0, Block);
    auto routing = metronome->GetOutputRoutingInfo();
    ASSERT_NE(routing, nullptr);
    routing->SetMono(true);
    routing->SetOutputChannel(3);
    const auto mono = Render(0, Block);
    EXPECT_EQ(mono.getMagnitude(0, 0, Block), 0.0f);
    for (int i = 0; i < Block; ++i)
        EXPECT_NEAR(mono.getSample(1, i), 0.5f * (stereo.getSample(0, i) + stereo.getSample(1, i)), 1e-6f);
}

// One bar of count-in (the defaults) through the time manager's tick, then a beat of the song;
// the clicks land in `ticked` and `expected` holds the four count-in clicks.
void MetronomeFixture::RunCountIn(bool muteAfter, juce::AudioBuffer<float>& expected)
{
    auto* transport = dynamic_cast<Transport*>(engine.GetTransport());
    ASSERT_NE(transport, nullptr);
    transport->SetHost(&host);
    engine.GetTimeManager()->SetTickTargets(transport, this);
    Set(*metronome, MetronomeProcessorSource::CountInOnId(), 1.0);
    Set(*metronome, MetronomeProcessorSource::MuteAfterCountInId(), muteAfter ? 1.0 : 0.0);
    metronome->ApplyCountIn();
    engine.GetTimeManager()->OnEngineStarted();
    // Started while the engine runs: the first tick performs the start and the count-in begins.
    ASSERT_EQ(transport->Start(true), 0);

    const int length = static_cast<int>(Bar + Beat);
    while (ticked.getNumSamples() < length)
        engine.GetTimeManager()->Tick(Block);
    EXPECT_TRUE(sawCountIn);
    EXPECT_FALSE(transport->IsCountingIn());

    const auto strong = Decode(MetronomeSoundId::StrongClick);
    const auto weak = Decode(MetronomeSoundId::WeakClick);
    expected.setSize(2, ticked.getNumSamples());
    expected.clear();
    for (int b = 0; b < 4; ++b)
        AddAt(expected, 0, b == 0 ? strong : weak, b * Beat, 1.0f);
}

TEST_F(MetronomeFixture, CountInClicksEveryBeatThenMutesWhereItEnds)
{
    juce::AudioBuffer<float> expected;
    RunCountIn(true, expected);
    EXPECT_LT(MaxDifference(ticked, expected), 1e-4f);
    // The strong click of the song's first beat is muted.
    EXPECT_EQ(ticked.getMagnitude(static_cast<int>(Bar), ticked.getNumSamples() - static_cast<int>(Bar)), 0.0f);
}

TEST_F(MetronomeFixture, CountInRunsOnIntoTheSongWithoutMute)
{
    juce::AudioBuffer<float> expected;
    RunCountIn(false, expected);
    // The song starts right after the count-in, with its strong first beat: compared through the
    // block that holds the count-in's end (the tick re-renders the piece after it).
    AddAt(expected, 0, Decode(MetronomeSoundId::StrongClick), Bar, 1.0f);
    const int window = static_cast<int>(Bar) + Block;
    juce::AudioBuffer<float> got(2, window), want(2, window);
    for (int c = 0; c < 2; ++c)
    {
        got.copyFrom(c, 0, ticked, c, 0, window);
        want.copyFrom(c, 0, expected, c, 0, window);
    }
    EXPECT_LT(MaxDifference(got, want), 1e-4f);
    EXPECT_GT(ticked.getMagnitude(static_cast<int>(Bar), Block), 0.0f);
}

TEST_F(MetronomeFixture, CountInSettingsReachTheTimeManager)
{
    auto* tm = engine.GetTimeManager();
    const int64_t beatTicks = tm->GetMeterMap().FromBarBeatTick(1, 2, 0, 0);
    struct Case
    {
        int units, length;
        int64_t expected;
    };
    for (const Case& c : { Case { 1, 2, 2 * beatTicks }, Case { 2, 1, 4 * beatTicks }, Case { 2, 0, 0 } })
    {
        Set(*metronome, MetronomeProcessorSource::CountInUnitsId(), c.units);
        Set(*metronome, MetronomeProcessorSource::CountInLengthId(), c.length);
        metronome->ApplyCountIn();
        EXPECT_EQ(tm->GetCountInLength().GetUTicks(), c.expected);
        EXPECT_EQ(tm->GetCountInMode(), c.units);
    }
}

TEST_F(MetronomeFixture, TimeSignatureAndStyleLayTheBar)
{
    // 3/4 in "Rock Beat": six eighth-note steps, the kick on 0, 4 and 5, the snare on 2.
    Set(*metronome, MetronomeProcessorSource::TimeSignatureBeatId(), 3);
    Set(*metronome, MetronomeProcessorSource::MetronomeStyleId(), 4);
    metronome->ApplyTimeSignature();
    metronome->FlushParameterChanges();
    EXPECT_EQ(engine.GetTimeManager()->GetFirstTimeSignature().GetNumerator(), 3);
    EXPECT_TRUE(metronome->IsRebuildPending());
    ASSERT_EQ(metronome->RebuildClicks(), pz::Result_Success);

    const int64_t eighth = TimeSignature::NoteLengthFor(8, 960);
    const auto positionsOf = [&](int32_t soundId) {
        std::vector<int64_t> steps;
        const auto clip = metronome->GetSoundClips().GetClipById(metronome->GetSounds().at(soundId).clipId);
        for (int r = 0; r < clip->GetRegionCount(); ++r)
            steps.push_back(clip->GetRegion(r).GetPosition().GetUTicks() / eighth);
        return steps;
    };
    EXPECT_EQ(positionsOf(MetronomeSoundId::Kick), (std::vector<int64_t> { 0, 4, 5 }));
    EXPECT_EQ(positionsOf(MetronomeSoundId::Snare), (std::vector<int64_t> { 2 }));
    EXPECT_EQ(positionsOf(MetronomeSoundId::ClosedHat).size(), 6u);
    EXPECT_TRUE(positionsOf(MetronomeSoundId::StrongClick).empty());
}

TEST(MetronomeProcessorSource, ParametersAreFoundByTheirIdsAndTheTempoIsNotAStripVolume)
{
    TestEngineController engine;
    MetronomeProcessorSource metronome(engine);
    EXPECT_EQ(metronome.GetName(), "MetronomeProcessorSource");
    EXPECT_EQ(metronome.GetParameters().size(), 14u);
    const auto tempo = metronome.FindParameter(MetronomeProcessorSource::TempoId(), false);
    ASSERT_NE(tempo, nullptr);
    EXPECT_EQ(tempo, metronome.GetTempoParameter());
    EXPECT_DOUBLE_EQ(tempo->getValue(), 120.0);
    EXPECT_NE(metronome.FindParameter(MetronomeProcessorSource::MetronomeVolumeId(), true), nullptr);
    // The empty id the tempo envelope carries is no parameter of the metronome's own.
    const auto empty = metronome.FindParameter(UPID(), true);
    EXPECT_NE(empty, tempo);
}

TEST(MetronomeProcessorSource, GraphFactoryFilesAMarkedMetronome)
{
    TestEngineController engine;
    auto graph = std::make_shared<ProcessorGraph>(engine);
    const int64_t id = graph->AllocateProcessorId();
    auto metronome = graph->CreateMetronomeProcessorSource(id);
    ASSERT_NE(metronome, nullptr);
    EXPECT_TRUE(metronome->IsMetronome());
    EXPECT_EQ(graph->FindProcessor(id), metronome);
    EXPECT_EQ(metronome->GetId(), -1);
}

TEST(MetronomeProcessorSource, ChunkRoundTripsAndAnEmptyChunkKeepsTheDefaults)
{
    TestEngineController engine;
    MetronomeProcessorSource saved(engine);
    Set(saved, MetronomeProcessorSource::MetronomeStyleId(), 4);
    Set(saved, MetronomeProcessorSource::TempoId(), 133.5);
    Set(saved, MetronomeProcessorSource::TimeSignatureBeatId(), 7);
    Set(saved, MetronomeProcessorSource::TimeSignatureNoteId(), 8);
    Set(saved, MetronomeProcessorSource::CountInOnId(), 1);
    Set(saved, MetronomeProcessorSource::PreRollModeId(), 1);
    Set(saved, MetronomeProcessorSource::StrongBeatGainId(), 0.5);
    Holder out(*saved.GetPersistObject());
    const auto bytes = Save(out);

    MetronomeProcessorSource loaded(engine);
    ASSERT_EQ(LoadThroughHolder(*loaded.GetPersistObject(), bytes), pz::Result_Success);
    for (const UPID* id : { &MetronomeProcessorSource::MetronomeStyleId(), &MetronomeProcessorSource::TempoId(),
                            &MetronomeProcessorSource::TimeSignatureBeatId(), &MetronomeProcessorSource::TimeSignatureNoteId(),
                            &MetronomeProcessorSource::CountInOnId(), &MetronomeProcessorSource::PreRollModeId(),
                            &MetronomeProcessorSource::StrongBeatGainId() })
        EXPECT_NEAR(Get(loaded, *id), Get(saved, *id), 1e-6) << id->type << "/" << id->index2;
    EXPECT_EQ(loaded.GetUuid(), saved.GetUuid());
    // Loading applies the stored meter.
    const TimeSignature meter = engine.GetTimeManager()->GetFirstTimeSignature();
    EXPECT_EQ(meter.GetNumerator(), 7);
    EXPECT_EQ(meter.GetBeatCode(), 8);
    // Saved again, the same bytes.
    Holder again(*loaded.GetPersistObject());
    EXPECT_EQ(Save(again), bytes);

    EmptyMetronomeChunk empty;
    Holder old(empty);
    MetronomeProcessorSource fromOld(engine);
    ASSERT_EQ(LoadThroughHolder(*fromOld.GetPersistObject(), Save(old)), pz::Result_Success);
    EXPECT_DOUBLE_EQ(Get(fromOld, MetronomeProcessorSource::TempoId()), 120.0);
    EXPECT_DOUBLE_EQ(Get(fromOld, MetronomeProcessorSource::MetronomeStyleId()), 1.0);
    EXPECT_DOUBLE_EQ(Get(fromOld, MetronomeProcessorSource::PreRollModeId()), 2.0);

    // A newer version is refused.
    pz::UlvoPersist::UlvoMemoryStream stream;
    pz::UlvoPersist::UlvoPersistDDX ddx(&stream, false, false);
    EXPECT_EQ(loaded.ObjectPersist(1, ddx), pz::Result_Error);
}
} // namespace pryx::test::metronome_processor_source_tests

namespace pryx::test::metronome_processor_source_tests
{
TEST_F(MetronomeFixture, OnlyTheTimeManagersHintsLayTheClicksOutAgainAfterATempoChange)
{
    ASSERT_EQ(metronome->RebuildClicks(), pz::Result_Success);
    ASSERT_FALSE(metronome->IsRebuildPending());
    // The parameter alone is ignored: the tempo reaches the metronome as the time manager's hint.
    Set(*metronome, MetronomeProcessorSource::TempoId(), 90.0);
    metronome->FlushParameterChanges();
    EXPECT_FALSE(metronome->IsRebuildPending());
    engine.GetTimeManager()->Broadcast(ETimeManagerHint::TempoChanged);
    EXPECT_TRUE(metronome->IsRebuildPending());

    ASSERT_EQ(metronome->RebuildClicks(), pz::Result_Success);
    Set(*metronome, MetronomeProcessorSource::MetronomeStyleId(), 2);
    metronome->FlushParameterChanges();
    EXPECT_TRUE(metronome->IsRebuildPending());
}
} // namespace pryx::test::metronome_processor_source_tests
