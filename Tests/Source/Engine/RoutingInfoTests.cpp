#include "ProcessorTestSupport.h"

#include "Engine/Source/RoutingInfo.h"

#include <gtest/gtest.h>

#include <cstring>

namespace pryx::test
{
namespace
{
struct CountingListener final : IRoutingInfo::Listener
{
    void onRoutingChanged(IRoutingInfo*) override { ++changed; }
    void onRoutingOptionChanged(IRoutingInfo*) override { ++options; }
    int changed = 0;
    int options = 0;
};

// A routing information that writes only the first version of the chunk, as older programs did.
class VersionZeroRouting final : public pz::UlvoPersist::UlvoPersistObject<VersionZeroRouting>
{
public:
    explicit VersionZeroRouting(RoutingInfo& routing) : inner(routing) {}
    uint32_t GetChunkId() override { return RoutingInfo::ChunkId; }
    uint16_t GetMaxVersion() override { return 0; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override { return inner.Persist(version, ddx); }

private:
    RoutingInfo& inner;
};
} // namespace

TEST(RoutingInfo, StartsAsANullIdDestination)
{
    RoutingInfo routing;
    EXPECT_TRUE(routing.IsIdDestination());
    EXPECT_TRUE(routing.GetDestinationId().isNull());
    EXPECT_EQ(routing.GetDestinationIndex(), -1);
    EXPECT_EQ(routing.GetDestinationName(), "");
    EXPECT_EQ(routing.GetOutputChannel(), 0);
    EXPECT_FALSE(routing.IsMono());
    EXPECT_EQ(routing.GetRuntimeKey(), -1);
    EXPECT_EQ(routing.GetSecondaryIndex(), -1);
    EXPECT_TRUE(routing.GetSecondaryId().isNull());
}

TEST(RoutingInfo, SettersTellListenersOnlyOfRealChanges)
{
    RoutingInfo routing;
    CountingListener listener;
    routing.AddListener(&listener);

    routing.SetDestinationIndex(3);
    EXPECT_EQ(listener.changed, 1);
    // The null Uuid equals "no Uuid" while the destination is an index: nothing changes.
    routing.SetDestinationId(juce::Uuid::null());
    EXPECT_TRUE(routing.IsIndexDestination());
    EXPECT_EQ(routing.GetDestinationIndex(), 3);
    EXPECT_TRUE(routing.GetDestinationId().isNull());
    EXPECT_EQ(listener.changed, 1);

    routing.SetDestinationName("Out 3/4");
    routing.SetDestinationName("Out 3/4");
    EXPECT_EQ(listener.changed, 2);
    EXPECT_EQ(routing.GetDestinationIndex(), -1);

    routing.SetMono(true);
    routing.SetMono(true);
    routing.SetOutputChannel(5);
    routing.SetOutputChannel(5);
    EXPECT_EQ(listener.options, 2);

    // Keys kept for the owner tell nobody.
    routing.SetRuntimeKey(12);
    routing.SetSecondaryIndex(1);
    routing.SetSecondaryId(juce::Uuid());
    EXPECT_EQ(listener.changed, 2);
    EXPECT_EQ(listener.options, 2);
    routing.RemoveListener(&listener);
}

TEST(RoutingInfo, CopiesKeepEveryValueButNotTheListeners)
{
    RoutingInfo routing;
    CountingListener listener;
    routing.AddListener(&listener);
    routing.SetDestinationName("Main");
    routing.SetOutputChannel(3);
    routing.SetMono(true);
    routing.SetRuntimeKey(8);
    routing.SetSecondaryIndex(2);
    const juce::Uuid send;
    routing.SetSecondaryId(send);

    RoutingInfo copy(routing);
    EXPECT_EQ(copy.GetDestinationName(), "Main");
    EXPECT_EQ(copy.GetOutputChannel(), 3);
    EXPECT_TRUE(copy.IsMono());
    EXPECT_EQ(copy.GetRuntimeKey(), 8);
    EXPECT_EQ(copy.GetSecondaryIndex(), 2);
    EXPECT_EQ(copy.GetSecondaryId(), send);
    copy.SetMono(false);
    EXPECT_EQ(listener.options, 2);
    routing.RemoveListener(&listener);
}

TEST(RoutingInfo, RoundTripsEachDestinationKind)
{
    const juce::Uuid target;
    const juce::Uuid secondary;
    struct Case
    {
        const char* name;
        std::function<void(RoutingInfo&)> set;
        std::function<void(const RoutingInfo&)> check;
    };
    const std::vector<Case> cases {
        { "uuid", [&](RoutingInfo& r) { r.SetDestinationId(target); },
          [&](const RoutingInfo& r) { EXPECT_TRUE(r.IsIdDestination()); EXPECT_EQ(r.GetDestinationId(), target); } },
        { "index", [](RoutingInfo& r) { r.SetDestinationIndex(6); },
          [](const RoutingInfo& r) { EXPECT_TRUE(r.IsIndexDestination()); EXPECT_EQ(r.GetDestinationIndex(), 6); } },
        { "name", [](RoutingInfo& r) { r.SetDestinationName("Speakers"); },
          [](const RoutingInfo& r) { EXPECT_TRUE(r.IsNameDestination()); EXPECT_EQ(r.GetDestinationName(), "Speakers"); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RoutingInfo routing;
        c.set(routing);
        routing.SetSecondaryIndex(4);
        routing.SetOutputChannel(7);
        routing.SetMono(true);
        routing.SetSecondaryId(secondary);
        routing.SetRuntimeKey(99);

        RoutingInfo loaded;
        CountingListener listener;
        loaded.AddListener(&listener);
        ASSERT_EQ(LoadChunk(loaded, SaveChunk(routing)), pz::Result_Success);
        c.check(loaded);
        EXPECT_EQ(loaded.GetSecondaryIndex(), 4);
        EXPECT_EQ(loaded.GetOutputChannel(), 7);
        EXPECT_TRUE(loaded.IsMono());
        EXPECT_EQ(loaded.GetSecondaryId(), secondary);
        // The runtime key is not stored; options load without notifications.
        EXPECT_EQ(loaded.GetRuntimeKey(), -1);
        EXPECT_EQ(listener.options, 0);
        loaded.RemoveListener(&listener);
    }
}

TEST(RoutingInfo, AVersionZeroChunkLoadsWithoutASecondaryUuid)
{
    RoutingInfo routing;
    routing.SetDestinationIndex(2);
    routing.SetSecondaryId(juce::Uuid());
    VersionZeroRouting old(routing);
    const auto bytes = SaveChunk(old);

    RoutingInfo loaded;
    ASSERT_EQ(LoadChunk(loaded, bytes), pz::Result_Success);
    EXPECT_EQ(loaded.GetDestinationIndex(), 2);
    EXPECT_TRUE(loaded.GetSecondaryId().isNull());
}

TEST(RoutingInfo, ABadUuidBecomesAFreshOneAndAShortChunkStopsTheLoad)
{
    RoutingInfo routing;
    routing.SetDestinationId(juce::Uuid("00112233445566778899aabbccddeeff"));
    routing.SetOutputChannel(9);
    auto bytes = SaveChunk(routing);

    // Damage the stored Uuid text (it follows the kind and its own length field).
    auto damaged = bytes;
    const std::string text = "00112233445566778899aabbccddeeff";
    auto at = std::search(damaged.begin(), damaged.end(), text.begin(), text.end());
    ASSERT_NE(at, damaged.end());
    *at = 'z';
    RoutingInfo fresh;
    ASSERT_EQ(LoadChunk(fresh, damaged), pz::Result_Success);
    EXPECT_FALSE(fresh.GetDestinationId().isNull());
    EXPECT_NE(fresh.GetDestinationId(), routing.GetDestinationId());
    EXPECT_EQ(fresh.GetOutputChannel(), 9);

    // Without the keep-going switch a field that cannot be read ends the load.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        RoutingInfo truncated;
        EXPECT_NE(LoadChunk(truncated, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length))),
                  pz::Result_Success)
            << length;
    }
}
} // namespace pryx::test
