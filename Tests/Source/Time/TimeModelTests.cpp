// The time model: tempo edits through the tempo automation, the TempoChanged hint, and the
// "timo" chunk with its meter map.
#include "Time/TimeModel.h"

#include "../Engine/EngineTestSupport.h"
#include "../Model/AutomationTestSupport.h"
#include "../Model/HexTestSupport.h"
#include "UlvoBasicStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace time_model_tests
{
using namespace AutomationTest;
using pryx::ETimeManagerHint;
using pryx::Processor;
using pryx::TempoMap;
using pryx::TimeModel;
using pz::UlvoPersist::UlvoMemoryStream;

// A processor that owns the project's tempo parameter (20 to 300 bpm).
class TempoProcessor final : public Processor
{
public:
    explicit TempoProcessor(pryx::IEngineController& engine) : Processor(engine)
    {
        pryx::ProcessorParameterInfo info;
        info.name = "Tempo";
        info.minimum = 20.0;
        info.maximum = 300.0;
        info.defaultValue = 120.0;
        info.step = 0.01;
        tempo = std::make_shared<pryx::ProcessorParameter>(TimeModel::TempoParameterId(), info, 120.0);
    }
    std::shared_ptr<pryx::IProcessorParameter> FindParameter(const pryx::UPID& upid, bool ignoreDisplayText) const override
    {
        return FindInList({ tempo }, upid, ignoreDisplayText);
    }

    std::shared_ptr<pryx::ProcessorParameter> tempo;
};

struct Fixture
{
    Fixture()
    {
        model.SetTempoProcessor(processor);
    }

    std::vector<double> Tempos() const
    {
        std::vector<double> out;
        for (const auto& n : model.GetTempoAutomation()->GetNodes())
            out.push_back(TempoMap::TempoFromNormalised(n.output));
        return out;
    }
    std::vector<int64_t> Times() const
    {
        std::vector<int64_t> out;
        for (const auto& n : model.GetTempoAutomation()->GetNodes())
            out.push_back(n.time);
        return out;
    }

    Clock clock;
    pryx::test::TestEngineController engine;
    std::shared_ptr<TempoProcessor> processor = std::make_shared<TempoProcessor>(engine);
    TimeModel model { clock };
};

using HexTest::Hex;

TEST(TimeModel, StartsAtAConstant120WithATempoProcessor)
{
    Clock clock;
    TimeModel bare(clock);
    EXPECT_EQ(bare.GetTempoAutomation(), nullptr);
    EXPECT_EQ(bare.SetTempo(90.0), pz::Result_Error);
    EXPECT_EQ(bare.AddTempoStepAt(Quarter, 90.0), pz::Result_Error);
    EXPECT_DOUBLE_EQ(bare.GetTempoMap().GetSegmentAtTicks(0).bpm, 120.0);

    Fixture f;
    EXPECT_EQ(f.Tempos(), (std::vector<double> { 120.0 }));
    EXPECT_EQ(f.model.GetTempoAutomation()->GetKindClass(), 3);
    f.model.ResetTempoBinding();
    EXPECT_EQ(f.model.GetTempoAutomation(), nullptr);
    EXPECT_EQ(f.model.GetTempoParameter(), nullptr);
}

TEST(TimeModel, SetTempoRoundsToHundredthsAndAnnouncesTheChange)
{
    Fixture f;
    HintRecorder<ETimeManagerHint> hints(f.clock);
    f.model.AddTempoStepAt(4 * Quarter, 90.0);
    hints.hints.clear();

    EXPECT_EQ(f.model.SetTempo(133.337), pz::Result_Success);
    EXPECT_EQ(f.Tempos(), (std::vector<double> { 133.34 }));
    EXPECT_EQ(f.Times(), (std::vector<int64_t> { 0 }));
    EXPECT_DOUBLE_EQ(f.model.GetTempoMap().GetSegmentAtTicks(8 * Quarter).bpm, 133.34);
    EXPECT_FALSE(f.model.GetTempoMap().HasTempoChanges());
    EXPECT_DOUBLE_EQ(f.processor->tempo->GetValue(), 133.34);
    EXPECT_EQ(hints.hints, (std::vector { ETimeManagerHint::TempoChanged }));
}

TEST(TimeModel, TempoStepsKeepTheTempoUpToTheStep)
{
    Fixture f;
    HintRecorder<ETimeManagerHint> hints(f.clock);
    const int64_t p = 4 * Quarter;
    EXPECT_EQ(f.model.AddTempoStepAt(p, 140.0), pz::Result_Success);
    EXPECT_EQ(f.Times(), (std::vector<int64_t> { 0, p, p }));
    EXPECT_EQ(f.Tempos(), (std::vector<double> { 120.0, 120.0, 140.0 }));

    const auto& map = f.model.GetTempoMap();
    EXPECT_DOUBLE_EQ(map.GetSegmentAtTicks(p - 1).bpm, 120.0);
    EXPECT_DOUBLE_EQ(map.GetSegmentAtTicks(p).bpm, 140.0);
    EXPECT_NEAR(map.TicksToSeconds(p), 2.0, 1e-9);
    EXPECT_EQ(hints.hints, (std::vector { ETimeManagerHint::TempoChanged }));
}

TEST(TimeModel, SetTempoAtChangesAFlatStretchAndSplitsARamp)
{
    {
        Fixture f;
        f.model.AddTempoStepAt(4 * Quarter, 140.0);
        f.model.GetTempoAutomation()->AddNode(8 * Quarter, TempoMap::NormalisedFromTempo(140.0), 1.0, true);
        // 0: 120, 4Q: 120, 4Q: 140, 8Q: 140 -- the stretch after the step is flat.
        EXPECT_EQ(f.model.SetTempoAt(6 * Quarter, 150.0), pz::Result_Success);
        EXPECT_EQ(f.Tempos(), (std::vector<double> { 120.0, 120.0, 150.0, 150.0 }));
        EXPECT_DOUBLE_EQ(f.model.GetTempoMap().GetSegmentAtTicks(5 * Quarter).bpm, 150.0);
    }
    {
        Fixture f;
        f.model.GetTempoAutomation()->AddNode(8 * Quarter, TempoMap::NormalisedFromTempo(160.0), 1.0, true);
        EXPECT_EQ(f.model.SetTempoAt(4 * Quarter, 100.0), pz::Result_Success);
        EXPECT_EQ(f.Times(), (std::vector<int64_t> { 0, 4 * Quarter, 8 * Quarter }));
        EXPECT_EQ(f.Tempos(), (std::vector<double> { 120.0, 100.0, 160.0 }));
    }
    {
        Fixture f;
        EXPECT_EQ(f.model.SetTempoAt(4 * Quarter, 99.0), pz::Result_Success);
        EXPECT_EQ(f.Tempos(), (std::vector<double> { 99.0 })) << "a single node takes the tempo";
    }
}

TEST(TimeModel, TimoChunkRoundTripsTempoAndMeter)
{
    Fixture f;
    f.model.AddTempoStepAt(4 * Quarter, 140.0);
    UlvoMemoryStream stream;
    ASSERT_EQ(f.model.SaveObject(&stream, true), pz::Result_Success);
    const auto bytes = stream.GetBuffer();

    EXPECT_EQ(Hex(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 14)), "6F 6D 69 74 00 00");
    EXPECT_EQ(Hex(std::vector<uint8_t>(bytes.begin() + 22, bytes.begin() + 28)), "6F 74 75 61 00 00");
    // The meter map of an untouched model: one entry, bar 1 in 4/4 from the start.
    EXPECT_EQ(Hex(bytes, bytes.size() - 56),
              "38 00 00 00 00 00 00 00 6D 70 6D 6D 00 00 01 00 00 00 00 00 00 00 "
              "22 00 00 00 00 00 00 00 65 70 6D 6D 00 00 "
              "01 00 00 00 04 00 00 00 07 00 00 00 00 00 00 00 00 00 00 00");

    Fixture other;
    HintRecorder<ETimeManagerHint> hints(other.clock);
    UlvoMemoryStream in(bytes);
    ASSERT_EQ(other.model.Load(&in), pz::Result_Success);
    EXPECT_EQ(other.Times(), f.Times());
    EXPECT_EQ(other.Tempos(), f.Tempos());
    EXPECT_DOUBLE_EQ(other.model.GetTempoMap().GetSegmentAtTicks(5 * Quarter).bpm, 140.0);
    EXPECT_EQ(other.model.GetMeterMap().GetEntries().size(), 1u);
}

TEST(TimeModel, TheTempoEnvelopeIsSavedWithTheEmptyIdAndOlderZeroIdsStillOpen)
{
    Fixture f;
    f.model.AddTempoStepAt(4 * Quarter, 140.0);
    UlvoMemoryStream stream;
    ASSERT_EQ(f.model.SaveObject(&stream, true), pz::Result_Success);
    auto bytes = stream.GetBuffer();
    // The "auto" body starts at 28: the kind class, then the id.
    constexpr size_t IdOffset = 28 + 4;
    EXPECT_EQ(Hex(std::vector<uint8_t>(bytes.begin() + 28, bytes.begin() + IdOffset + 24)),
              "03 00 00 00 0D 00 00 00 13 00 00 00 FF FF FF FF FF FF FF FF 00 00 00 00 00 00 00 00");

    // Older files carry 0, 0, 0, 0 there.
    std::fill(bytes.begin() + IdOffset, bytes.begin() + IdOffset + 16, uint8_t(0));
    Fixture other;
    UlvoMemoryStream in(bytes);
    ASSERT_EQ(other.model.Load(&in), pz::Result_Success);
    EXPECT_EQ(other.Times(), f.Times());
    EXPECT_EQ(other.Tempos(), f.Tempos());
    EXPECT_EQ(other.model.GetTempoAutomation()->GetUPID(), pryx::UPID());
    EXPECT_EQ(other.model.GetTempoAutomation()->GetKindClass(), 3);
}

TEST(TimeModel, LoadingAnEmptyTempoEnvelopeGives120AndCorruptChunksChangeNothing)
{
    Fixture saved;
    saved.model.GetTempoAutomation()->ClearNodes();
    UlvoMemoryStream stream;
    ASSERT_EQ(saved.model.SaveObject(&stream, true), pz::Result_Success);

    Fixture f;
    f.model.SetTempo(90.0);
    UlvoMemoryStream in(stream.GetBuffer());
    ASSERT_EQ(f.model.Load(&in), pz::Result_Success);
    EXPECT_EQ(f.Times(), (std::vector<int64_t> { 0 }));
    EXPECT_EQ(f.Tempos(), (std::vector<double> { 120.0 }));

    Fixture intact;
    intact.model.SetTempo(90.0);
    auto truncated = stream.GetBuffer();
    truncated.resize(truncated.size() / 2);
    UlvoMemoryStream bad(truncated);
    EXPECT_NE(intact.model.Load(&bad), pz::Result_Success);
    EXPECT_EQ(intact.Tempos(), (std::vector<double> { 90.0 }));
}

TEST(TimeModel, SavingWithoutATempoEnvelopeIsRefused)
{
    Clock clock;
    TimeModel bare(clock);
    UlvoMemoryStream stream;
    EXPECT_EQ(bare.SaveObject(&stream, true), pz::Result_Param);
}
} // namespace time_model_tests

namespace time_model_tests
{
std::vector<std::pair<int64_t, double>> TempoNodes(const pryx::Automation& a)
{
    std::vector<std::pair<int64_t, double>> out;
    for (const auto& n : a.GetNodes())
        out.emplace_back(n.time, TempoMap::TempoFromNormalised(n.output));
    return out;
}

TEST(TempoMapAutomation, StepsAreWrittenOldTempoFirstAndReadBack)
{
    Clock clock;
    TempoMap map(clock, 120.0);
    map.SetTempoAt(4 * Quarter, 130.0);
    pryx::test::TestEngineController engine;
    pryx::Automation automation(TempoProcessor(engine).tempo);
    map.WriteToAutomation(automation, false, 0);
    EXPECT_EQ(TempoNodes(automation),
              (std::vector<std::pair<int64_t, double>> { { 0, 120.0 }, { 4 * Quarter, 120.0 }, { 4 * Quarter, 130.0 } }));

    TempoMap rebuilt(clock, 90.0);
    rebuilt.RebuildFromAutomation(automation, 0);
    EXPECT_EQ(rebuilt.GetSegments().size(), 2u);
    EXPECT_DOUBLE_EQ(rebuilt.GetSegmentAtTicks(4 * Quarter - 1).bpm, 120.0);
    EXPECT_DOUBLE_EQ(rebuilt.GetSegmentAtTicks(4 * Quarter).bpm, 130.0);

    // Nothing to sample: the map keeps its tempo rather than losing its last segment.
    pryx::Automation unbound;
    rebuilt.RebuildFromAutomation(unbound, 0);
    EXPECT_EQ(rebuilt.GetSegments().size(), 1u);
    EXPECT_DOUBLE_EQ(rebuilt.GetSegmentAtTicks(0).bpm, 120.0);
}

TEST(TempoMapAutomation, ARisingRunOfSmallStepsBecomesOneRamp)
{
    Clock clock;
    TempoMap map(clock, 100.0);
    for (int k = 1; k <= 8; ++k)
        map.SetTempoAt(k * Quarter, 100.0 + k);
    map.SetTempoAt(12 * Quarter, 90.0);
    pryx::Automation automation;
    map.WriteToAutomation(automation, true, 0);
    EXPECT_EQ(TempoNodes(automation), (std::vector<std::pair<int64_t, double>> {
                                          { 0, 100.0 }, { 8 * Quarter, 108.0 }, { 12 * Quarter, 108.0 }, { 12 * Quarter, 90.0 } }));

    pryx::Automation untouched;
    untouched.AddNode(0, 0.5, 1.0, false);
    TempoMap emptyWrite(clock, 120.0);
    emptyWrite.SetSegments({}, true);
    emptyWrite.WriteToAutomation(untouched, false, 0);
    EXPECT_EQ(untouched.GetNumNodes(), 1) << "writing nothing leaves the automation as it was";
}
} // namespace time_model_tests
