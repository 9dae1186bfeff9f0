// The automation envelope: values across node shapes, node edits and their hints, recording,
// the render's change lists, and the "auto" chunk.
#include "Model/Automation.h"

#include "AutomationTestSupport.h"
#include "HexTestSupport.h"
#include "UlvoBasicStream.h"
#include "UlvoPersistDDX.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace AutomationTest;
using pryx::Automation;
using pryx::AutomationChangeList;
using pryx::AutomationPoint;
using pryx::EAutomationChangeHint;
using pryx::UPID;
using pz::UlvoPersist::UlvoMemoryStream;

std::vector<int64_t> Times(const Automation& a)
{
    std::vector<int64_t> out;
    for (const auto& n : a.GetNodes())
        out.push_back(n.time);
    return out;
}

using HexTest::Hex;

std::vector<uint8_t> Save(Automation& a)
{
    UlvoMemoryStream stream;
    EXPECT_EQ(a.SaveObject(&stream, true), pz::Result_Success);
    return stream.GetBuffer();
}

TEST(Automation, ValueAtTimesAcrossNodeShapes)
{
    struct Case
    {
        const char* name;
        double curve;
        int64_t t;
        double expected;
    };
    const std::vector<Case> cases = {
        { "straight line halfway", 1.0, 500, 0.5 },
        { "curve 2 starts slowly", 2.0, 500, 0.25 },
        { "curve -2 starts fast", -2.0, 500, 0.75 },
        { "curve -1 is straight too", -1.0, 250, 0.25 },
        { "curve 0.5 starts fast", 0.5, 250, 0.5 },
        { "curve 0 jumps right after the node", 0.0, 1, 1.0 },
        { "curve 0 just before the next node", 0.0, 999, 1.0 },
        { "at the first node", 2.0, 0, 0.0 },
        { "before the first node", 1.0, -50, 0.0 },
        { "after the last node", 1.0, 5000, 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Automation a;
        a.AddNode(0, 0.0, c.curve, false);
        a.AddNode(1000, 1.0, 1.0, false);
        EXPECT_NEAR(a.GetValueAt(c.t), c.expected, 1e-9);
    }
}

TEST(Automation, SharedTimesAndSteppedParameters)
{
    Automation a;
    for (auto [t, v] : std::vector<std::pair<int64_t, double>> { { 0, 0.1 }, { 100, 0.2 }, { 100, 0.3 }, { 100, 0.4 }, { 200, 0.9 } })
        a.AddNode(t, v, 1.0, true);
    EXPECT_NEAR(a.GetValueAt(100), 0.4, 1e-9);
    EXPECT_NEAR(a.GetValueAt(100, true), 0.2, 1e-9);
    EXPECT_NEAR(a.GetValueAt(150), 0.65, 1e-9);

    Automation stepped(MakeParameter(0.0, true));
    stepped.AddNode(0, 0.2, 1.0, false);
    stepped.AddNode(1000, 0.8, 1.0, false);
    EXPECT_NEAR(stepped.GetValueAt(999), 0.2, 1e-9);
    EXPECT_NEAR(stepped.GetValueAt(1000), 0.8, 1e-9);

    Automation empty(MakeParameter(0.0));
    EXPECT_NEAR(empty.GetValueAt(10), 0.5, 1e-9) << "an empty envelope answers the parameter's value";
}

TEST(Automation, OutputsAreQuantisedToTheParameterStep)
{
    struct Case
    {
        double value;
        double output;
    };
    for (const auto& c : std::vector<Case> { { 0.6, 0.5 }, { 0.625, 0.75 }, { -0.3, 0.0 }, { 1.4, 1.0 } })
    {
        SCOPED_TRACE(c.value);
        Automation a(MakeParameter(0.25));
        EXPECT_DOUBLE_EQ(a.GetStep(), 0.25);
        a.AddNode(10, c.value, 1.0, false);
        EXPECT_DOUBLE_EQ(a.GetNode(0).output, c.output);
        EXPECT_DOUBLE_EQ(a.GetNode(0).value, c.value);
        a.RefreshFromParameter();
        EXPECT_DOUBLE_EQ(a.GetNode(0).value, std::clamp(c.value, 0.0, 1.0));
    }

    Automation zeroStep(MakeParameter(0.0));
    EXPECT_DOUBLE_EQ(zeroStep.GetStep(), 0.001);
    EXPECT_EQ(zeroStep.AddNode(0, std::nan(""), 1.0, false), -1);
    EXPECT_EQ(zeroStep.GetNumNodes(), 0);
}

TEST(Automation, CurveHandleMapsOntoCurveMagnitudes)
{
    struct Case
    {
        double handle;
        double curve;
    };
    for (const auto& c : std::vector<Case> { { 0.5, -1.0 }, { 0.0, -20.0 }, { 1.0, 20.0 }, { 0.75, 5.75 }, { 7.0, 20.0 } })
    {
        SCOPED_TRACE(c.handle);
        Automation a;
        a.AddNode(0, 0.0, 1.0, false);
        a.SetNodeCurveFromHandle(0, c.handle, false);
        EXPECT_NEAR(a.GetNode(0).curve, c.curve, 1e-9);
    }
}

TEST(Automation, DraggingAcrossANeighbourHoldsItAndDraggingBackRestoresIt)
{
    Automation a;
    a.AddNode(100, 0.1, 1.0, false);
    a.AddNode(200, 0.2, 1.0, false);
    a.AddNode(300, 0.3, 1.0, false);
    HintRecorder<EAutomationChangeHint> hints(a);

    EXPECT_EQ(a.MoveNode(1, 350, 0.5, false), 1);
    EXPECT_EQ(Times(a), (std::vector<int64_t> { 100, 350 }));
    EXPECT_EQ(hints.hints, (std::vector { EAutomationChangeHint::NodeRemoved, EAutomationChangeHint::NodeMoved }));

    hints.hints.clear();
    EXPECT_EQ(a.MoveNode(1, 250, 0.5, false), 1);
    EXPECT_EQ(Times(a), (std::vector<int64_t> { 100, 250, 300 }));
    EXPECT_EQ(hints.hints, (std::vector { EAutomationChangeHint::NodeAdded, EAutomationChangeHint::NodeMoved }));

    EXPECT_EQ(a.MoveNode(0, -40, 0.0, false), 0) << "times below 0 are clamped";
    EXPECT_EQ(a.GetNode(0).time, 0);
    EXPECT_EQ(a.MoveNode(7, 10, 0.0, false), 7);
    EXPECT_EQ(a.GetNode(7).time, -1) << "an index past the end gives the empty node";
}

TEST(Automation, MovingARunOfNodesKeepsTheirOrder)
{
    Automation a;
    for (int64_t t : { 100, 200, 300, 400 })
        a.AddNode(t, 0.5, 1.0, false);
    EXPECT_EQ(a.MoveNodes(1, 2, 50, 0.1), 0);
    EXPECT_EQ(Times(a), (std::vector<int64_t> { 100, 250, 350, 400 }));
    EXPECT_NEAR(a.GetNode(1).value, 0.6, 1e-9);
    EXPECT_EQ(a.MoveNodes(1, 2, -100, 0.0), 0);
    EXPECT_EQ(Times(a), (std::vector<int64_t> { 100, 150, 250, 400 }));
}

TEST(Automation, InsertWithMergeOverwritesANodeWithinOneStep)
{
    Automation a(MakeParameter(0.25));
    a.AddNode(100, 0.5, 1.0, false);
    HintRecorder<EAutomationChangeHint> hints(a);

    EXPECT_FALSE(a.InsertNodeAt(0, AutomationPoint { 100, 0.6, 0.6, 2.0 }, true));
    EXPECT_EQ(a.GetNumNodes(), 1);
    EXPECT_DOUBLE_EQ(a.GetNode(0).output, 0.6);
    EXPECT_DOUBLE_EQ(a.GetNode(0).curve, 2.0);
    EXPECT_TRUE(a.InsertNodeAt(0, AutomationPoint { 100, 1.0, 1.0, 1.0 }, true));
    EXPECT_EQ(a.GetNumNodes(), 2);
    EXPECT_EQ(hints.hints, (std::vector { EAutomationChangeHint::NodeAdded, EAutomationChangeHint::NodeAdded }));
}

TEST(Automation, PasteKeepsTheOldEnvelopeOutsideTheSpan)
{
    Automation a;
    a.AddNode(0, 0.2, 1.0, false);
    a.AddNode(1000, 0.2, 1.0, false);
    const auto range = a.ReplaceNodesInRange({ { 400, 0.8, 0.8, 1.0 }, { 600, 0.8, 0.8, 1.0 } });
    EXPECT_EQ(range, (Automation::IndexPair { 1, 4 }));
    EXPECT_EQ(Times(a), (std::vector<int64_t> { 0, 400, 400, 600, 600, 1000 }));
    EXPECT_NEAR(a.GetValueAt(300), 0.2, 1e-9);
    EXPECT_NEAR(a.GetValueAt(500), 0.8, 1e-9);
    EXPECT_NEAR(a.GetValueAt(800), 0.2, 1e-9);
}

TEST(Automation, CopyRangeStartsTheSpanAtZero)
{
    Automation a;
    for (auto [t, v] : std::vector<std::pair<int64_t, double>> { { 0, 0.0 }, { 1000, 1.0 }, { 3000, 1.0 }, { 4000, 0.0 } })
        a.AddNode(t, v, 1.0, false);
    const auto copy = a.CopyRange(500, 2000);
    EXPECT_EQ(Times(*copy), (std::vector<int64_t> { 0, 500, 1500, 2500 }));
    EXPECT_NEAR(copy->GetNode(0).output, 0.5, 1e-9);
    EXPECT_NEAR(copy->GetValueAt(1500), 1.0, 1e-9);
    EXPECT_EQ(a.GetNumNodes(), 4) << "the source is untouched";
}

TEST(Automation, EditsWaitWhileRecordingAndAddedPointsGoToThePass)
{
    Clock clock;
    Automation a(MakeParameter(0.0));
    a.SetTimeSource(&clock);
    a.AddNode(0, 0.2, 1.0, false);
    a.AddNode(1000, 0.8, 1.0, false);
    a.StartRecording(500);
    EXPECT_EQ(a.MoveNode(0, 10, 0.1, false), -1);
    EXPECT_EQ(a.MoveNodes(0, 1, 10, 0.0), -1);
    EXPECT_FALSE(a.InsertNodeAt(0, AutomationPoint { 5, 0.5, 0.5, 1.0 }, false));
    a.RemoveNode(0);
    a.SetNodeCurve(0, 3.0);
    EXPECT_EQ(a.GetNumNodes(), 2);
    EXPECT_DOUBLE_EQ(a.GetNode(0).curve, 1.0);

    a.AddNode(700, 0.4, 1.0, true);
    EXPECT_EQ(a.GetNumNodes(), 2) << "recorded points wait for the end of the pass";
    clock.now = 800;
    a.StopRecording();
    EXPECT_FALSE(a.IsRecording());
    // The pass ends before the following node: the old envelope resumes at 800, in order.
    EXPECT_EQ(Times(a), (std::vector<int64_t> { 0, 700, 800, 800, 1000 }));
    EXPECT_NEAR(a.GetValueAt(750), 0.4, 1e-9);
    EXPECT_NEAR(a.GetValueAt(900), 0.74, 1e-9);
}

TEST(Automation, TouchRecordingReplacesTheSpanAndResumesTheOldEnvelope)
{
    Clock clock;
    auto parameter = MakeParameter(0.0);
    parameter->SetAutomationMode(pryx::IProcessorParameter::AutomationModeWrite);
    Automation a(parameter);
    a.SetTimeSource(&clock);
    a.AddNode(0, 0.2, 1.0, false);
    a.AddNode(2000, 0.9, 1.0, false);
    a.AddNode(10000, 0.2, 1.0, false);
    HintRecorder<EAutomationChangeHint> hints(a);

    clock.playing = true;
    clock.now = 1000;
    parameter->BeginGesture();
    ASSERT_TRUE(a.IsRecording());
    clock.now = 1500;
    parameter->SetValue(0.7, true);
    clock.now = 3000;
    parameter->EndGesture();
    EXPECT_FALSE(a.IsRecording());

    EXPECT_EQ(Times(a), (std::vector<int64_t> { 0, 1000, 1500, 3000, 3000, 10000 }));
    EXPECT_NEAR(a.GetNode(1).output, 0.55, 1e-9) << "the anchor keeps the envelope's value at the touch";
    EXPECT_NEAR(a.GetValueAt(2500), 0.7, 1e-9);
    EXPECT_NEAR(a.GetValueAt(3000), 0.8125, 1e-9);
    EXPECT_NE(std::find(hints.hints.begin(), hints.hints.end(), EAutomationChangeHint::RecordingStarted), hints.hints.end());
    EXPECT_EQ(hints.hints.back(), EAutomationChangeHint::RecordingStopped);
}

TEST(Automation, PositionJumpsPushTheEnvelopeUnlessBypassed)
{
    auto parameter = MakeParameter(0.0);
    Automation a(parameter);
    a.AddNode(0, 0.2, 1.0, false);
    a.AddNode(1000, 0.8, 1.0, false);
    a.TransportTimeSet(0, 500);
    EXPECT_NEAR(parameter->GetValue(), 0.5, 1e-9);
    EXPECT_EQ(a.GetCursor(), 1);

    a.SetBypassed(true);
    a.TransportTimeSet(500, 900);
    EXPECT_NEAR(parameter->GetValue(), 0.5, 1e-9);
    EXPECT_EQ(a.GetCursor(), 1);
    a.TransportTimeSet(900, 2000);
    EXPECT_EQ(a.GetCursor(), 2);
}

TEST(Automation, PointModeDeliversEachNodeInTheBlockThatHoldsIt)
{
    Automation a(MakeParameter(0.0, false, UPID(3, 1, 0, 5)));
    ASSERT_FALSE(a.IsSampledMode());
    a.AddNode(50, 0.1, 1.0, false);
    a.AddNode(150, 0.2, 1.0, false);
    a.AddNode(250, 0.3, 1.0, false);

    AutomationChangeList list;
    for (int64_t block = 0; block < 3; ++block)
    {
        SCOPED_TRACE(block);
        list.Clear();
        a.GetParameterChanges(list, block * 100, block * 100 + 100);
        ASSERT_EQ(list.Size(), 1u);
        EXPECT_EQ(list[0].time, block * 100 + 50);
        EXPECT_NEAR(list[0].change.value, 0.1 * static_cast<double>(block + 1), 1e-9);
        EXPECT_EQ(list[0].change.upid, UPID(3, 1, 0, 5));
    }
    list.Clear();
    a.GetParameterChanges(list, 300, 400);
    EXPECT_TRUE(list.Empty());

    list.Clear();
    a.GetParameterChanges(list, 0, 100) ;
    EXPECT_EQ(list.Size(), 1u) << "a jump back repositions the cursor";
}

TEST(Automation, SampledModeEmitsQuarterNotesAndNodesWithoutRepeats)
{
    Automation a(MakeParameter(0.0));
    ASSERT_TRUE(a.IsSampledMode());
    a.AddNode(0, 0.0, 1.0, false);
    a.AddNode(2 * Quarter, 1.0, 1.0, false);

    AutomationChangeList list;
    a.GetParameterChanges(list, 0, 3 * Quarter);
    ASSERT_EQ(list.Size(), 3u);
    const std::vector<std::pair<int64_t, double>> expected { { 0, 0.0 }, { Quarter, 0.5 }, { 2 * Quarter, 1.0 } };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(list[i].time, expected[i].first);
        EXPECT_NEAR(list[i].change.value, expected[i].second, 1e-9);
    }

    list.Clear();
    a.GetParameterChanges(list, 3 * Quarter, 6 * Quarter);
    ASSERT_EQ(list.Size(), 1u) << "a flat stretch sends its value once";
    EXPECT_EQ(list[0].time, 3 * Quarter);
}

TEST(Automation, BypassAndUnboundEnvelopesFeedTheRender)
{
    auto parameter = MakeParameter(0.0);
    Automation a(parameter);
    a.AddNode(0, 0.9, 1.0, false);
    a.AddNode(100, 0.1, 1.0, false);
    HintRecorder<EAutomationChangeHint> hints(a);
    a.SetBypassed(true);
    EXPECT_EQ(hints.hints, (std::vector { EAutomationChangeHint::BypassChanged }));

    parameter->SetValue(0.3, false);
    AutomationChangeList list;
    a.GetParameterChanges(list, 40, 80);
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_EQ(list[0].time, 40);
    EXPECT_NEAR(list[0].change.value, 0.3, 1e-9);
    EXPECT_NEAR(a.GetValueAt(50), 0.5, 1e-9) << "reads ignore the bypass";

    Automation unbound;
    unbound.AddNode(0, 0.5, 1.0, false);
    list.Clear();
    unbound.GetParameterChanges(list, 0, 100);
    EXPECT_TRUE(list.Empty());
    EXPECT_DOUBLE_EQ(unbound.GetCurrentValue(0).value, 0.0);
}

TEST(Automation, AFullChangeListDropsInsteadOfGrowing)
{
    Automation a(MakeParameter(0.0, false, UPID(3, 1, 0, 0)));
    for (int64_t t : { 10, 20, 30 })
        a.AddNode(t, 0.5, 1.0, false);
    AutomationChangeList list(2);
    a.GetParameterChanges(list, 0, 100);
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.GetDropped(), 1u);
    EXPECT_FALSE(list.Insert(10, UPID(), 1.0)) << "one entry per time";
}

TEST(Automation, SamplingASingleNodeGivesOnePairAtZero)
{
    Automation a;
    a.AddNode(500, 0.3, 1.0, false);
    std::vector<Automation::Sample> samples;
    EXPECT_EQ(a.SampleToVector(samples, 1000, 5000, 100), 1);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].first, 0);

    a.AddNode(800, 0.6, 1.0, false);
    EXPECT_EQ(a.SampleToVector(samples, 0, 1000, 0), 0) << "a zero step samples nothing";
    EXPECT_EQ(a.SampleToVector(samples, 0, 1000, 100), 4) << "only changed values are kept";
    const std::vector<Automation::Sample> expected { { 0, 0.3 }, { 600, 0.4 }, { 700, 0.5 }, { 800, 0.6 } };
    for (size_t i = 0; i < expected.size() && i < samples.size(); ++i)
    {
        EXPECT_EQ(samples[i].first, expected[i].first);
        EXPECT_NEAR(samples[i].second, expected[i].second, 1e-9);
    }
}

TEST(Automation, PersistsOutputBeforeValue)
{
    Automation a(MakeParameter(0.25));
    a.AddNode(1000, 0.6, 1.0, false);
    a.SetBypassed(true);
    const auto bytes = Save(a);
    EXPECT_EQ(Hex(bytes),
              "5B 00 00 00 00 00 00 00 6F 74 75 61 00 00 "
              "00 00 00 00 "                                            // kind class
              "01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 "        // id kind, type, indices
              "00 00 00 00 00 00 00 00 "                                // key, display text
              "00 00 00 00 00 00 D0 3F "                                // step 0.25
              "01 00 00 00 00 00 00 00 "                                // one node
              "E8 03 00 00 00 00 00 00 "                                // time
              "00 00 00 00 00 00 E0 3F 33 33 33 33 33 33 E3 3F "        // output 0.5, value 0.6
              "00 00 00 00 00 00 F0 3F "                                // curve
              "01");                                                    // bypassed

    Automation loaded;
    UlvoMemoryStream stream(bytes);
    ASSERT_EQ(loaded.Load(&stream), pz::Result_Success);
    EXPECT_EQ(loaded.GetNodes(), a.GetNodes());
    EXPECT_EQ(loaded.GetUPID(), a.GetUPID());
    EXPECT_DOUBLE_EQ(loaded.GetStep(), 0.25);
    EXPECT_TRUE(loaded.IsBypassed());

    UlvoMemoryStream out;
    pz::UlvoPersist::UlvoPersistDDX ddx(&out, true, false);
    EXPECT_EQ(a.Persist(1, ddx), pz::Result_Error);
    EXPECT_TRUE(out.GetBuffer().empty()) << "another version is refused before anything is written";
}

TEST(Automation, ANewEnvelopeCarriesTheEmptyIdOfTheTempoEnvelope)
{
    Automation a;
    EXPECT_EQ(Automation::KindClassOf(a.GetUPID()), 3);
    EXPECT_EQ(Hex(Save(a)),
              "3B 00 00 00 00 00 00 00 6F 74 75 61 00 00 "
              "00 00 00 00 "                                     // kind class
              "0D 00 00 00 13 00 00 00 FF FF FF FF FF FF FF FF " // kind 13, type 19, indices -1
              "00 00 00 00 00 00 00 00 "                         // no key, no display text
              "8D ED B5 A0 F7 C6 B0 3E "                         // step 0.000001
              "00 00 00 00 00 00 00 00 "                         // no nodes
              "00");                                             // not bypassed
}

TEST(Automation, AnAllZeroIdFromOlderFilesReadsAsTheEmptyId)
{
    // Older files stored the empty id as 0, 0, 0, 0 without texts. A strip's volume shares
    // those numbers but always has a display text, so it must survive the read unchanged.
    const UPID volume(0, 0, 0, 0, {}, "5f3c1d2e-8a4b-4c6d-9e0f-1a2b3c4d5e6f");
    struct Case
    {
        const char* name;
        UPID stored;
        UPID read;
    };
    const std::vector<Case> cases = {
        { "all zeros without texts", UPID(0, 0, 0, 0), UPID() },
        { "the empty id", UPID(), UPID() },
        { "a strip's volume", volume, volume },
        { "zeros with a key", UPID(0, 0, 0, 0, "gain"), UPID(0, 0, 0, 0, "gain") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Automation saved;
        saved.SetUPID(c.stored);
        saved.AddNode(Quarter, 0.4, 1.0, false);
        Automation loaded;
        UlvoMemoryStream stream(Save(saved));
        ASSERT_EQ(loaded.Load(&stream), pz::Result_Success);
        EXPECT_EQ(loaded.GetUPID(), c.read);
        EXPECT_EQ(loaded.GetNodes(), saved.GetNodes());

        Automation expected;
        expected.SetUPID(c.read);
        expected.AddNode(Quarter, 0.4, 1.0, false);
        EXPECT_EQ(Save(loaded), Save(expected)) << "saved again with the id it was read as";
    }
}

TEST(Automation, CorruptChunksLoadNothing)
{
    Automation a;
    a.AddNode(100, 0.1, 1.0, false);
    a.AddNode(200, 0.2, 1.0, false);
    const auto good = Save(a);
    constexpr size_t CountOffset = 14 + 4 + 24 + 8;
    constexpr size_t SecondTimeOffset = CountOffset + 8 + 32;

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({ "truncated", std::vector<uint8_t>(good.begin(), good.end() - 9) });
    auto hugeCount = good;
    const int64_t huge = int64_t(1) << 40;
    std::memcpy(hugeCount.data() + CountOffset, &huge, sizeof huge);
    cases.push_back({ "count beyond the chunk", hugeCount });
    auto negativeCount = good;
    const int64_t negative = -1;
    std::memcpy(negativeCount.data() + CountOffset, &negative, sizeof negative);
    cases.push_back({ "negative count", negativeCount });
    auto unsorted = good;
    const int64_t early = 50;
    std::memcpy(unsorted.data() + SecondTimeOffset, &early, sizeof early);
    cases.push_back({ "times out of order", unsorted });

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Automation loaded;
        UlvoMemoryStream stream(c.bytes);
        EXPECT_NE(loaded.Load(&stream), pz::Result_Success);
        EXPECT_EQ(loaded.GetNumNodes(), 0);
    }
}
} // namespace
