#include "AutomationTestSupport.h"

#include "Model/AutomationCollection.h"
#include "Model/IAutomationCollectionOwner.h"
#include "TrackTestSupport.h"
#include "UlvoBasicStream.h"
#include "UlvoPersistDDX.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <thread>

namespace
{
using namespace pryx;
using AutomationTest::HintRecorder;
using AutomationTest::MakeParameter;
using pz::UlvoPersist::UlvoMemoryStream;

// Point-mode parameters (kind 3 with a second index) hand each node to the block that holds it.
const UPID gainId(3, 1, 0, 5, "gain", "Gain");
const UPID panId(3, 1, 0, 6, "pan", "Pan");

// A collection with gain and pan registered, where most cases start.
struct GainAndPan
{
    AutomationCollection c;
    std::shared_ptr<ProcessorParameter> gain = MakeParameter(0.0, false, gainId);
    std::shared_ptr<ProcessorParameter> pan = MakeParameter(0.0, false, panId);

    GainAndPan()
    {
        c.RegisterParameter(gain);
        c.RegisterParameter(pan);
    }
};

std::vector<uint8_t> Save(AutomationCollection& c)
{
    UlvoMemoryStream stream;
    EXPECT_EQ(c.SaveObject(&stream, true), pz::Result_Success);
    return stream.GetBuffer();
}

TEST(AutomationCollection, AcceptsAutomationsOnlyForRegisteredParameters)
{
    AutomationCollection c;
    HintRecorder<EAutomationCollectionChangeHint> hints(c);
    auto gain = MakeParameter(0.0, false, gainId);

    Automation unattached;
    EXPECT_EQ(c.AddAutomation(unattached), 1);
    EXPECT_EQ(c.UpdateAutomation(unattached), 1);
    EXPECT_EQ(c.AddAutomationForParameter(nullptr), 1);
    EXPECT_EQ(c.RegisterParameter(nullptr), 1);

    Automation a(gain);
    a.AddNode(10, 0.3, 1.0, false);
    EXPECT_EQ(c.AddAutomation(a), 9);
    EXPECT_EQ(c.AddAutomationForParameter(gain), 9);
    EXPECT_FALSE(c.HasAutomation(gainId));
    EXPECT_TRUE(hints.hints.empty());

    ASSERT_EQ(c.RegisterParameter(gain), 0);
    EXPECT_TRUE(c.HasParameter(gainId));
    EXPECT_FALSE(c.HasParameter(UPID(3, 1, 0, 5, "gain", "Other text")));
    ASSERT_EQ(c.AddAutomation(a), 0);
    EXPECT_EQ(hints.hints, std::vector { EAutomationCollectionChangeHint::AutomationAdded });

    const auto found = c.FindAutomation(gainId);
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found.get(), &a) << "the collection keeps its own copy";
    EXPECT_TRUE(found->IsBound());
    EXPECT_EQ(found->GetNodes(), a.GetNodes());
    EXPECT_FALSE(c.IsRecording(gainId));
    EXPECT_EQ(c.FindAutomation(panId), nullptr);

    EXPECT_EQ(c.RemoveAutomation(panId), 9);
    EXPECT_EQ(hints.hints.size(), 1u) << "a failed removal broadcasts nothing";
    EXPECT_EQ(c.RemoveAutomation(gainId), 0);
    EXPECT_FALSE(c.HasAutomation(gainId));
    EXPECT_EQ(hints.hints.back(), EAutomationCollectionChangeHint::AutomationRemoved);
    EXPECT_EQ(c.RemoveAutomation(gainId), 9);
}

TEST(AutomationCollection, UpdateReplacesTheEnvelopeOrAddsOne)
{
    GainAndPan setup;
    auto& [c, gain, pan] = setup;
    ASSERT_EQ(c.AddAutomationForParameter(gain), 0);
    const auto live = c.FindAutomation(gainId);

    Automation replacement(gain);
    replacement.AddNode(100, 0.9, 1.0, false);
    replacement.AddNode(200, 0.1, 1.0, false);
    ASSERT_EQ(c.UpdateAutomation(replacement), 0);
    EXPECT_EQ(c.GetNumAutomations(), 1u);
    EXPECT_EQ(c.FindAutomation(gainId), live) << "the same automation object is updated in place";
    EXPECT_EQ(live->GetNodes(), replacement.GetNodes());

    Automation panEnvelope(pan);
    panEnvelope.AddNode(5, 0.5, 1.0, false);
    ASSERT_EQ(c.UpdateAutomation(panEnvelope), 0);
    EXPECT_EQ(c.GetNumAutomations(), 2u);
    ASSERT_NE(c.FindAutomation(panId), nullptr);
    EXPECT_EQ(c.FindAutomation(panId)->GetNumNodes(), 1);
}

TEST(AutomationCollection, MergesTheBlockChangesOfAllAutomationsByTime)
{
    GainAndPan setup;
    auto& [c, gain, pan] = setup;

    Automation g(gain);
    g.AddNode(40, 0.1, 1.0, false);
    g.AddNode(60, 0.2, 1.0, false);
    Automation p(pan);
    p.AddNode(20, 0.7, 1.0, false);
    p.AddNode(60, 0.8, 1.0, false);
    p.AddNode(150, 0.9, 1.0, false);
    ASSERT_EQ(c.AddAutomation(g), 0);
    ASSERT_EQ(c.AddAutomation(p), 0);

    AutomationChangeMap out;
    c.CollectParameterChanges(0, 100, out);
    ASSERT_EQ(out.Size(), 4u);
    EXPECT_EQ(out.CountTimes(), 3u);
    const std::vector<int64_t> times { out[0].time, out[1].time, out[2].time, out[3].time };
    EXPECT_EQ(times, (std::vector<int64_t> { 20, 40, 60, 60 }));
    const auto atSixty = out.ChangesAt(60);
    ASSERT_EQ(atSixty.size(), 2u);
    EXPECT_EQ(atSixty[0].upid, gainId) << "changes at one time follow the automation order";
    EXPECT_NEAR(atSixty[0].value, 0.2, 1e-9);
    EXPECT_EQ(atSixty[1].upid, panId);
    EXPECT_NEAR(atSixty[1].value, 0.8, 1e-9);

    c.CollectParameterChanges(100, 200, out);
    ASSERT_EQ(out.Size(), 1u) << "the previous block is cleared";
    EXPECT_EQ(out[0].time, 150);

    c.FindAutomation(panId)->SetBypassed(true);
    c.CollectCurrentValues(50, out);
    ASSERT_EQ(out.Size(), 1u) << "bypassed automations give no current value";
    EXPECT_EQ(out[0].change.upid, gainId);
    EXPECT_EQ(out[0].time, 50);
}

TEST(AutomationCollection, ABusyCollectionLeavesThePreviousBlock)
{
    AutomationCollection c;
    auto gain = MakeParameter(0.0, false, gainId);
    c.RegisterParameter(gain);
    Automation g(gain);
    g.AddNode(10, 0.4, 1.0, false);
    g.AddNode(110, 0.6, 1.0, false);
    ASSERT_EQ(c.AddAutomation(g), 0);

    AutomationChangeMap out;
    c.CollectParameterChanges(0, 100, out);
    ASSERT_EQ(out.Size(), 1u);

    std::promise<void> held;
    std::promise<void> release;
    std::thread writer([&] {
        const juce::ScopedWriteLock writeLock(c.GetLock());
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    c.CollectParameterChanges(100, 200, out);
    c.CollectCurrentValues(150, out);
    release.set_value();
    writer.join();

    ASSERT_EQ(out.Size(), 1u);
    EXPECT_EQ(out[0].time, 10);
}

TEST(AutomationCollection, AFullMapDropsInsteadOfGrowing)
{
    GainAndPan setup;
    auto& [c, gain, pan] = setup;
    for (const auto& parameter : { gain, pan })
    {
        Automation a(parameter);
        for (int64_t t = 0; t < 3; ++t)
            a.AddNode(10 + t * 10, 0.1 * static_cast<double>(t + 1), 1.0, false);
        ASSERT_EQ(c.AddAutomation(a), 0);
    }
    AutomationChangeMap out(4);
    c.CollectParameterChanges(0, 100, out);
    EXPECT_EQ(out.Size(), 4u);
    EXPECT_EQ(out.GetDropped(), 2u);
}

TEST(AutomationCollection, ShiftMovesEveryNodeAndCopiesAreDeep)
{
    AutomationCollection c;
    auto gain = MakeParameter(0.0, false, gainId);
    c.RegisterParameter(gain);
    Automation g(gain);
    g.AddNode(100, 0.4, 1.0, false);
    g.AddNode(300, 0.6, 1.0, false);
    ASSERT_EQ(c.AddAutomation(g), 0);

    AutomationCollection copy(c);
    c.ShiftAutomationTimes(-50);
    const auto shifted = c.FindAutomation(gainId)->GetNodes();
    ASSERT_EQ(shifted.size(), 2u);
    EXPECT_EQ(shifted[0].time, 50);
    EXPECT_EQ(shifted[1].time, 250);

    const auto copied = copy.FindAutomation(gainId);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, c.FindAutomation(gainId));
    EXPECT_EQ(copied->GetNodes(), g.GetNodes()) << "the copy keeps the times it was made with";
    EXPECT_TRUE(copied->IsBound());
    EXPECT_TRUE(copy.HasParameter(gainId));
}

TEST(AutomationCollection, RoundTripStaysSilentUntilParametersReturn)
{
    GainAndPan setup;
    auto& [c, gain, pan] = setup;
    Automation g(gain);
    g.AddNode(10, 0.25, 1.0, false);
    g.AddNode(70, 0.75, 1.0, false);
    ASSERT_EQ(c.AddAutomation(g), 0);
    const auto bytes = Save(c);

    AutomationCollection loaded;
    HintRecorder<EAutomationCollectionChangeHint> hints(loaded);
    UlvoMemoryStream stream(bytes);
    ASSERT_EQ(loaded.Load(&stream), pz::Result_Success);
    EXPECT_EQ(hints.hints, std::vector { EAutomationCollectionChangeHint::AutomationAdded });
    EXPECT_TRUE(loaded.HasParameter(gainId));
    EXPECT_TRUE(loaded.HasParameter(panId));
    for (const auto& entry : loaded.GetParameters())
        EXPECT_EQ(entry.parameter, nullptr);
    const auto restored = loaded.FindAutomation(gainId);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetNodes(), g.GetNodes());
    EXPECT_FALSE(restored->IsBound());

    AutomationChangeMap out;
    loaded.CollectParameterChanges(0, 100, out);
    EXPECT_TRUE(out.Empty()) << "an automation without its parameter changes nothing";

    auto newGain = MakeParameter(0.0, false, gainId);
    ASSERT_EQ(loaded.RegisterParameter(newGain), 0);
    EXPECT_EQ(restored->GetParameter(), newGain);
    loaded.CollectParameterChanges(0, 100, out);
    ASSERT_EQ(out.Size(), 2u);
    EXPECT_NEAR(out[1].change.value, 0.75, 1e-9);

    EXPECT_EQ(Save(loaded), bytes) << "saving the loaded collection gives the same bytes";

    UlvoMemoryStream scratch;
    pz::UlvoPersist::UlvoPersistDDX ddx(&scratch, true, false);
    EXPECT_EQ(loaded.Persist(1, ddx), pz::Result_Error);
    EXPECT_TRUE(scratch.GetBuffer().empty());
}

TEST(AutomationCollection, AVolumeParameterNeverTakesAnEnvelopeOfTheEmptyId)
{
    // A strip's volume: the numbers the empty id had in older files, and a display text.
    const UPID volumeId(0, 0, 0, 0, {}, juce::Uuid().toString());
    auto volume = MakeParameter(0.0, false, volumeId);

    Automation tempo;
    tempo.AddNode(0, 0.5, 1.0, false);
    EXPECT_EQ(tempo.ReattachParameter(volume), 1);
    EXPECT_EQ(tempo.GetParameter(), nullptr);

    // A collection saved with an envelope of the old all-zero id, and that id in its list.
    AutomationCollection old;
    auto zero = MakeParameter(0.0, false, UPID(0, 0, 0, 0));
    ASSERT_EQ(old.RegisterParameter(zero), 0);
    Automation envelope(zero);
    envelope.AddNode(10, 0.25, 1.0, false);
    ASSERT_EQ(old.AddAutomation(envelope), 0);

    AutomationCollection loaded;
    UlvoMemoryStream stream(Save(old));
    ASSERT_EQ(loaded.Load(&stream), pz::Result_Success);
    ASSERT_EQ(loaded.RegisterParameter(volume), 0);
    EXPECT_EQ(loaded.FindAutomation(volumeId), nullptr);
    const auto kept = loaded.FindAutomation(UPID());
    ASSERT_NE(kept, nullptr) << "the envelope reads with the empty id";
    EXPECT_EQ(kept->GetParameter(), nullptr);
    EXPECT_EQ(kept->GetNodes(), envelope.GetNodes());
}

TEST(AutomationCollection, DamagedChunksLeaveTheCollectionUntouched)
{
    AutomationCollection c;
    auto gain = MakeParameter(0.0, false, gainId);
    c.RegisterParameter(gain);
    Automation g(gain);
    g.AddNode(10, 0.25, 1.0, false);
    ASSERT_EQ(c.AddAutomation(g), 0);
    const auto good = Save(c);
    constexpr size_t AutomationCountOffset = pz::UlvoPersist::ChunkHeaderSize;
    // The parameter list closes the chunk: its count, then one id with two texts.
    const size_t ParameterCountOffset = good.size() - (8 + 16 + 4 + 4 + 1 + 4 + 4 + 1);

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const auto withCount = [&good](size_t offset, int64_t value) {
        auto bytes = good;
        std::memcpy(bytes.data() + offset, &value, sizeof value);
        return bytes;
    };
    const std::vector<Case> cases {
        { "truncated", std::vector<uint8_t>(good.begin(), good.end() - 5) },
        { "automation count beyond the chunk", withCount(AutomationCountOffset, int64_t(1) << 40) },
        { "negative automation count", withCount(AutomationCountOffset, -1) },
        { "parameter count beyond the chunk", withCount(ParameterCountOffset, int64_t(1) << 40) },
        { "negative parameter count", withCount(ParameterCountOffset, -3) },
    };
    // The parameter count offset must really point at the count for the cases to mean anything.
    int64_t storedParameterCount = 0;
    std::memcpy(&storedParameterCount, good.data() + ParameterCountOffset, sizeof storedParameterCount);
    ASSERT_EQ(storedParameterCount, 1);

    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        AutomationCollection loaded;
        HintRecorder<EAutomationCollectionChangeHint> hints(loaded);
        UlvoMemoryStream stream(k.bytes);
        EXPECT_NE(loaded.Load(&stream), pz::Result_Success);
        EXPECT_EQ(loaded.GetNumAutomations(), 0u);
        EXPECT_TRUE(loaded.GetParameters().empty());
        EXPECT_TRUE(hints.hints.empty());
    }
}

TEST(AutomationCollection, StopsListeningToParametersWhenDestroyed)
{
    auto gain = MakeParameter(0.0, false, gainId);
    auto pan = MakeParameter(0.0, false, panId);
    {
        AutomationCollection c;
        c.RegisterParameter(gain);
        c.RegisterParameter(pan);
        c.RegisterParameter(MakeParameter(0.0, false, gainId));
        EXPECT_EQ(c.GetParameters().size(), 2u) << "re-registering replaces the entry";
    }
    // A listener left behind would be called through a dangling pointer here.
    for (const auto& parameter : { gain, pan })
    {
        parameter->BeginGesture();
        parameter->SetValue(0.3, true);
        parameter->EndGesture();
    }
}

// A mixer whose main pin carries the strip's parameters and whose second pin carries one more
// (in collections of its own, in place of the mixer's).
class CollectingMixer final : public MixerSource
{
public:
    CollectingMixer(IProcessorGraph& graph, int64_t processorId, const juce::Uuid& uniqueId)
        : MixerSource(graph, processorId, uniqueId)
    {
        for (const auto& parameter : GetOutputPin(0)->GetMixerParameters().GetAll())
            mainPin.RegisterParameter(parameter);
        sendPin.RegisterParameter(sendLevel);
    }
    std::vector<AutomationCollection*> GetOutputAutomationCollections() override { return { &mainPin, &sendPin }; }

    AutomationCollection mainPin;
    AutomationCollection sendPin;
    std::shared_ptr<ProcessorParameter> sendLevel = MakeParameter(0.0, false, UPID(0, 7, 1, -1, "Send"));
};

class RoutingTrack final : public Track
{
public:
    explicit RoutingTrack(test::TrackFixture& f) : Track(f.graph, f.services)
    {
        std::scoped_lock lock(f.graph->GetEngineMutex());
        mixer = std::make_shared<CollectingMixer>(*f.graph, f.graph->CreateProcessorId(), GetId());
        f.graph->AddProcessor(mixer);
    }

    std::shared_ptr<IMixerSource> GetProcessor() const override { return mixer; }
    std::shared_ptr<IMixerSource> GetMixerSource() const override { return mixer; }
    int32_t GetType() const override { return TrackType_Audio; }
    bool AreAllClipsReady() const override { return true; }

    std::shared_ptr<CollectingMixer> mixer;
};

TEST(TrackAutomation, RoutesEachAutomationToTheCollectionOwningItsParameter)
{
    test::TrackFixture f;
    RoutingTrack track(f);
    const auto volume = track.GetVolumeParameter();
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(track.GetAutomationCollections().size(), 2u);

    Automation volumeEnvelope(volume);
    volumeEnvelope.AddNode(0, 0.5, 1.0, false);
    Automation sendEnvelope(track.mixer->sendLevel);
    ASSERT_EQ(track.AddAutomation(volumeEnvelope), 0);
    ASSERT_EQ(track.AddAutomation(sendEnvelope), 0);
    EXPECT_TRUE(track.mixer->mainPin.HasAutomation(volume->GetUPID()));
    EXPECT_FALSE(track.mixer->sendPin.HasAutomation(volume->GetUPID()));
    EXPECT_TRUE(track.mixer->sendPin.HasAutomation(track.mixer->sendLevel->GetUPID()));
    EXPECT_EQ(track.FindAutomation(volume->GetUPID()), track.mixer->mainPin.FindAutomation(volume->GetUPID()));

    volumeEnvelope.AddNode(100, 0.9, 1.0, false);
    ASSERT_EQ(track.UpdateAutomation(volumeEnvelope), 0);
    EXPECT_EQ(track.FindAutomation(volume->GetUPID())->GetNumNodes(), 2);
    EXPECT_EQ(track.mixer->mainPin.GetNumAutomations(), 1u);

    struct Refused
    {
        const char* name;
        UPID id;
    };
    for (const auto& r : { Refused { "a mixer-kind parameter no pin carries", UPID(0, 99, 0, -1) },
                           Refused { "a chain parameter without chain rack", UPID(5, 1, 0, 0) } })
    {
        SCOPED_TRACE(r.name);
        Automation a(MakeParameter(0.0, false, r.id));
        EXPECT_EQ(track.AddAutomation(a), 9);
        EXPECT_EQ(track.UpdateAutomation(a), 9);
        EXPECT_EQ(track.FindAutomation(r.id), nullptr);
        EXPECT_EQ(track.RemoveAutomation(r.id), 9);
    }

    EXPECT_EQ(track.RemoveAutomation(volume->GetUPID()), 0);
    EXPECT_EQ(track.FindAutomation(volume->GetUPID()), nullptr);
    EXPECT_NE(track.FindAutomation(track.mixer->sendLevel->GetUPID()), nullptr);
}

TEST(TrackAutomation, ATrackWithoutCollectingProcessorsRefusesAutomations)
{
    test::TrackFixture f;
    auto track = f.MakeTrack(false);
    Automation a(MakeParameter(0.0, false, UPID(0, 0, 0, -1, "Volume")));
    EXPECT_TRUE(track->GetAutomationCollections().empty());
    EXPECT_EQ(track->AddAutomation(a), 9);
    EXPECT_EQ(track->FindAutomation(a.GetUPID()), nullptr);
}
} // namespace
