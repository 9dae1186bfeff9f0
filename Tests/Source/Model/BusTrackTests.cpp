#include "Model/BusTrack.h"
#include "TrackKindTestSupport.h"

#include <gtest/gtest.h>

namespace pryx::test
{
namespace
{
struct BusTrackFixture : TrackKindFixture<BusTrack>
{
    std::shared_ptr<BusTrack> MakeTrackIn(std::shared_ptr<IProcessorGraph> graph) override
    {
        return std::make_shared<BusTrack>(std::move(graph), base.services);
    }
};

// Records the order of calls and runs an action of the test's choice when it is called.
class ProbeListener final : public IProcessor::Listener
{
public:
    ProbeListener(std::vector<int>& log, int tag) : calls(log), id(tag) {}
    void ProcessorNotification(Processor&, const std::any&) override
    {
        calls.push_back(id);
        if (onCall)
            onCall();
    }

    std::function<void()> onCall;

private:
    std::vector<int>& calls;
    int id;
};
} // namespace

TEST_F(BusTrackFixture, NewBusIsNamedAndShowsTheMixerIcon)
{
    auto bus = MakeTrack();
    EXPECT_EQ(bus->GetName(), "Bus");
    EXPECT_EQ(bus->GetType(), TrackType_Bus);
    EXPECT_TRUE(bus->IsBusTrack());
    EXPECT_EQ(IconIdOf(*bus), 40);
    ASSERT_NE(bus->GetMixer(), nullptr);
    EXPECT_EQ(bus->GetMixer()->GetName(), "Bus: Bus");
    EXPECT_EQ(bus->GetMixer()->GetUniqueId(), bus->GetId());
    EXPECT_FALSE(bus->IsSpecialBus());
    EXPECT_FALSE(bus->IsMasterBus());
    EXPECT_TRUE(bus->AreAllClipsReady());
    EXPECT_EQ(bus->GetRecorder(), nullptr);
    EXPECT_FALSE(bus->IsArmed());
    EXPECT_EQ(bus->GetSelectedAutomationParameter(), bus->GetVolumeParameter()->GetUPID());

    bus->SetName("Reverb");
    EXPECT_EQ(bus->GetMixer()->GetName(), "Bus: Reverb");

    BusTrack withoutGraph(nullptr, base.services);
    EXPECT_EQ(withoutGraph.GetName(), "Bus");
    EXPECT_EQ(withoutGraph.GetMixer(), nullptr);
}

TEST_F(BusTrackFixture, MasterBusWrapsTheMastersMixerAndCopiesKeepTheFlag)
{
    auto masterMixer = std::make_shared<MixerSource>(*base.graph, base.graph->CreateProcessorId(), juce::Uuid());
    base.graph->AddProcessor(masterMixer);
    base.graph->SetMasterProcessorId(masterMixer->GetProcessorId());

    auto master = std::make_shared<BusTrack>(base.graph, masterMixer, base.services);
    EXPECT_EQ(master->GetMixer(), masterMixer);
    EXPECT_EQ(masterMixer->GetName(), "Bus: ");
    master->SetName("Master");
    EXPECT_EQ(masterMixer->GetName(), "Bus: Master");
    EXPECT_TRUE(master->IsSpecialBus());
    EXPECT_TRUE(master->IsMasterBus());
    EXPECT_EQ(IconIdOf(*master), 40);

    BusTrack copy(*master, base.graph, false);
    EXPECT_TRUE(copy.IsSpecialBus());
    EXPECT_NE(copy.GetMixer(), masterMixer);

    auto plain = std::make_shared<BusTrack>(base.graph, std::make_shared<MixerSource>(*base.graph, base.graph->CreateProcessorId(), juce::Uuid()), base.services);
    EXPECT_FALSE(plain->IsSpecialBus());
}

TEST_F(BusTrackFixture, CopiesShareOrDuplicateTheMixer)
{
    auto bus = MakeTrack();
    bus->SetName("Delay");
    bus->SetVolume(0.8);
    bus->SetPan(0.5);
    bus->SetMute(true);
    bus->SetSolo(true);
    bus->SetPhaseInverted(true);

    BusTrack shared(*bus, base.graph, true);
    EXPECT_EQ(shared.GetMixer(), bus->GetMixer());

    BusTrack copy(*bus, base.graph, false);
    ASSERT_NE(copy.GetMixer(), nullptr);
    EXPECT_NE(copy.GetMixer()->GetProcessorId(), bus->GetMixer()->GetProcessorId());
    EXPECT_EQ(copy.GetMixer()->GetName(), "Bus: Delay");
    EXPECT_DOUBLE_EQ(copy.GetVolume(), 0.8);
    EXPECT_DOUBLE_EQ(copy.GetPan(), 0.5);
    EXPECT_TRUE(copy.IsMuted());
    EXPECT_TRUE(copy.IsSoloed());
    EXPECT_TRUE(copy.IsPhaseInverted());
}

TEST_F(BusTrackFixture, SaveAndLoadRestoresTrackAndMixer)
{
    auto bus = MakeTrack();
    bus->SetName("FX Return");
    bus->SetColours(0xffabcdef, 0xff000000, 0xffffffff);
    bus->SetVolume(0.25);
    bus->SetPan(-1.0);
    bus->SetMute(true);

    const auto bytes = SaveChunk(*bus);
    EXPECT_NE(FindChunkId(bytes, "tkbs"), std::string::npos);
    EXPECT_NE(FindChunkId(bytes, "trck"), std::string::npos);
    EXPECT_NE(FindChunkId(bytes, "mixs"), std::string::npos);

    auto loaded = MakeTrackElsewhere();
    ASSERT_EQ(LoadChunk(*loaded, bytes), pz::Result_Success);
    EXPECT_EQ(loaded->GetId(), bus->GetId());
    EXPECT_EQ(loaded->GetName(), "FX Return");
    EXPECT_EQ(loaded->GetColour(0), bus->GetColour(0));
    EXPECT_NEAR(loaded->GetVolume(), 0.25, 1e-6); // stored in single precision
    EXPECT_NEAR(loaded->GetPan(), -1.0, 1e-6); // stored in single precision
    EXPECT_TRUE(loaded->IsMuted());
    EXPECT_FALSE(loaded->IsSoloed());
    EXPECT_EQ(loaded->GetMixer()->GetName(), "Bus: FX Return");
    EXPECT_EQ(SaveChunk(*loaded), bytes);
}

TEST_F(BusTrackFixture, DamagedOrUnknownChunksFailCleanly)
{
    auto bus = MakeTrack();
    const auto bytes = SaveChunk(*bus);
    std::vector<std::shared_ptr<BusTrack>> targets;
    ExpectTruncationsFail(bytes, [&]() -> pz::UlvoPersist::UlvoPersistStream& { return *targets.emplace_back(MakeTrackElsewhere()); });

    pz::UlvoPersist::UlvoMemoryStream stream;
    pz::UlvoPersist::UlvoPersistDDX ddx(&stream, true, false);
    EXPECT_EQ(bus->Persist(1, ddx), pz::Result_Error);

    BusTrack bare(nullptr, base.services);
    pz::UlvoPersist::UlvoMemoryStream out;
    EXPECT_EQ(bare.SaveObject(&out, false), pz::Result_Param);
}

TEST_F(BusTrackFixture, TransferWithoutMixdownNeedsUnityStripOrIgnoredEffects)
{
    auto bus = MakeTrack();
    EXPECT_TRUE(bus->CanTransferWithoutMixdown(false, true));
    bus->SetVolume(0.9);
    EXPECT_FALSE(bus->CanTransferWithoutMixdown(false, false));
    EXPECT_TRUE(bus->CanTransferWithoutMixdown(false, true));
    // Without an effect chain there is no shared reverb to send.
    bus->SetVolume(1.000005);
    EXPECT_FALSE(bus->CanTransferWithoutMixdown(true, false));
    BusTrack bare(nullptr, base.services);
    EXPECT_FALSE(bare.CanTransferWithoutMixdown(false, false));
}

TEST_F(BusTrackFixture, ProcessorListenerListIsMadeOnFirstRegistration)
{
    auto bus = MakeTrack();
    std::vector<int> calls;
    ProbeListener first(calls, 1), second(calls, 2);
    auto& list = bus->GetProcessorListeners();

    // Walking or removing from a list that was never made calls nothing and makes nothing.
    list.CallAll([&](IProcessor::Listener& l) { l.ProcessorNotification(*bus->GetMixer(), {}); });
    bus->RemoveProcessorListener(&first);
    EXPECT_FALSE(list.IsCreated());
    EXPECT_TRUE(calls.empty());

    bus->AddProcessorListener(&first);
    bus->AddProcessorListener(&first);
    bus->AddProcessorListener(&second);
    EXPECT_TRUE(list.IsCreated());
    EXPECT_EQ(list.Size(), 2u);

    // A bus sharing the mixer shares its listeners.
    BusTrack shared(*bus, base.graph, true);
    EXPECT_EQ(&shared.GetProcessorListeners(), &list);

    bus->RemoveProcessorListener(&first);
    EXPECT_FALSE(list.Contains(&first));
    EXPECT_TRUE(list.Contains(&second));
}

TEST_F(BusTrackFixture, ListenersMayRegisterAndLeaveDuringANotification)
{
    auto bus = MakeTrack();
    std::vector<int> calls;
    ProbeListener a(calls, 1), b(calls, 2), c(calls, 3), d(calls, 4);
    for (auto* l : { &a, &b, &c })
        bus->AddProcessorListener(l);
    auto notify = [&] {
        bus->GetProcessorListeners().CallAll([&](IProcessor::Listener& l) { l.ProcessorNotification(*bus->GetMixer(), {}); });
    };

    // a removes itself: b still gets its turn.
    a.onCall = [&] { bus->RemoveProcessorListener(&a); };
    notify();
    EXPECT_EQ(calls, (std::vector<int> { 1, 2, 3 }));

    // b removes c before c's turn and adds d, which is called in the same walk.
    calls.clear();
    b.onCall = [&] {
        bus->RemoveProcessorListener(&c);
        bus->AddProcessorListener(&d);
    };
    notify();
    EXPECT_EQ(calls, (std::vector<int> { 2, 4 }));
}
} // namespace pryx::test
