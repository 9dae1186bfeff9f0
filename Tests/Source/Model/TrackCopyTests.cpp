#include "Model/AudioTrack.h"
#include "Model/BusTrack.h"
#include "Model/MidiTrack.h"
#include "Model/TrackGroup.h"
#include "TrackKindTestSupport.h"

#include <gtest/gtest.h>

namespace pryx::test
{
namespace
{
// Installs controller answers for the tracks made while it lives.
struct KindServicesScope
{
    KindServicesScope() { SetTrackKindServices(services); }
    ~KindServicesScope() { SetTrackKindServices(nullptr); }
    std::shared_ptr<TestKindServices> services = std::make_shared<TestKindServices>();
};
} // namespace

TEST(TrackCopy, MakesTheSourcesKind)
{
    TrackFixture f;
    KindServicesScope scope;
    const std::vector<std::shared_ptr<Track>> sources {
        std::make_shared<AudioTrack>(f.graph, f.services), std::make_shared<MidiTrack>(f.graph, f.services),
        std::make_shared<BusTrack>(f.graph, f.services), std::make_shared<TrackGroup>(f.graph, f.services) };
    for (const auto& source : sources)
    {
        source->SetName("Source");
        auto copy = Track::CreateCopy(*source, f.graph, false, 0);
        ASSERT_NE(copy, nullptr) << source->GetType();
        EXPECT_EQ(copy->GetType(), source->GetType());
        EXPECT_NE(copy->GetId(), source->GetId());
        EXPECT_EQ(copy->GetName(), "Source");
    }

    auto stranger = f.MakeTrack();
    EXPECT_EQ(Track::CreateCopy(*stranger, f.graph, false, 0), nullptr) << "not one of the four kinds";
}

TEST(TrackCopy, CopyOfTheAutomaticallyArmedTrackStartsDisarmed)
{
    TrackFixture f;
    KindServicesScope scope;
    auto armed = std::make_shared<AudioTrack>(f.graph, f.services);
    armed->SetArmed(true);
    scope.services->autoArmedTrackId = armed->GetId();

    auto copy = Track::CreateCopy(*armed, f.graph, false, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsArmParameterOn());
    EXPECT_TRUE(armed->IsArmParameterOn());

    // Another armed track's copy keeps its arm.
    auto other = std::make_shared<AudioTrack>(f.graph, f.services);
    other->SetArmed(true);
    auto otherCopy = Track::CreateCopy(*other, f.graph, false, 0);
    ASSERT_NE(otherCopy, nullptr);
    EXPECT_TRUE(otherCopy->IsArmParameterOn());
}
} // namespace pryx::test
