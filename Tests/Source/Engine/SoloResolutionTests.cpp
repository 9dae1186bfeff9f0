#include "EngineTestSupport.h"
#include "Engine/Source/MixerSource.h"
#include "Engine/Source/ProcessorModelServices.h"
#include "Engine/Source/ProcessorPin.h"
#include "Engine/Source/SoloResolution.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace pryx::test
{
namespace
{
// A small graph built by hand: track sources and buses feeding a sink with four inputs.
struct SoloGraph
{
    TestEngineController engine;
    std::map<int64_t, std::shared_ptr<Processor>> processors;
    std::map<std::string, std::shared_ptr<MixerSource>> byName;
    std::shared_ptr<MixerSource> sink = std::make_shared<MixerSource>(4, 1, engine);
    int nextSinkPin = 0;

    std::shared_ptr<MixerSource> Add(const std::string& name, bool bus)
    {
        auto strip = std::make_shared<MixerSource>(bus ? 4 : 0, 1, engine);
        const int64_t id = static_cast<int64_t>(processors.size()) + 1;
        strip->SetId(id);
        bus ? strip->SetFlag2(true) : strip->SetTrackSource(true);
        processors[id] = strip;
        byName[name] = strip;
        return strip;
    }

    static void Connect(MixerSource& from, MixerSource& to, int toPin)
    {
        ASSERT_EQ(from.Connect(&to, toPin, false, 0), pz::Result_Success);
        ASSERT_EQ(to.Connect(&from, 0, true, toPin), pz::Result_Success);
    }
    void ToSink(const std::string& name) { Connect(*byName.at(name), *sink, nextSinkPin++); }

    std::set<int64_t> Resolve() { return SoloResolution::Run(*sink, processors, /*ownerId*/ -1); }
    bool Muted(const std::string& name) { return byName.at(name)->GetOutputPin(0)->IsMutedBySolo(); }
};

struct SoloCase
{
    const char* name;
    std::vector<std::string> soloed;
    bool soloOverride;
    std::vector<std::string> muted;
};
} // namespace

// a, b: tracks to the sink; c, d: tracks into bus x, which goes to the sink.
TEST(SoloResolution, SoloTable)
{
    const SoloCase cases[] = {
        { "no solo", {}, false, {} },
        { "soloed track mutes the other sources and buses", { "a" }, false, { "b", "c", "d", "x" } },
        { "soloed track behind a bus keeps the bus", { "c" }, false, { "a", "b", "d" } },
        { "soloed bus keeps its feeders", { "x" }, false, { "a", "b" } },
        { "two soloed tracks", { "a", "d" }, false, { "b", "c" } },
        { "the override switches solo off", { "a", "x" }, true, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SoloGraph g;
        for (const char* name : { "a", "b", "c", "d" })
            g.Add(name, false);
        g.Add("x", true);
        g.ToSink("a");
        g.ToSink("b");
        SoloGraph::Connect(*g.byName.at("c"), *g.byName.at("x"), 0);
        SoloGraph::Connect(*g.byName.at("d"), *g.byName.at("x"), 1);
        g.ToSink("x");
        for (const auto& name : c.soloed)
            g.byName.at(name)->SetSolo(true);
        ProcessorModelServices::SetSoloOverride(c.soloOverride);
        const auto ids = g.Resolve();
        ProcessorModelServices::SetSoloOverride(false);

        std::set<int64_t> expectedIds;
        if (!c.soloOverride)
            for (const auto& name : c.soloed)
                expectedIds.insert(g.byName.at(name)->GetId());
        EXPECT_EQ(ids, expectedIds);
        for (const auto& [name, strip] : g.byName)
        {
            const bool expected = std::find(c.muted.begin(), c.muted.end(), name) != c.muted.end();
            EXPECT_EQ(g.Muted(name), expected) << name;
        }
    }
}

TEST(SoloResolution, ASecondRunClearsWhatTheFirstMuted)
{
    SoloGraph g;
    g.Add("a", false);
    g.Add("b", false);
    g.ToSink("a");
    g.ToSink("b");
    g.byName.at("a")->SetSolo(true);
    g.Resolve();
    ASSERT_TRUE(g.Muted("b"));
    EXPECT_TRUE(g.byName.at("b")->IsMutedBySolo());
    g.byName.at("a")->SetSolo(false);
    EXPECT_TRUE(g.Resolve().empty());
    EXPECT_FALSE(g.Muted("b"));
    EXPECT_FALSE(g.Muted("a"));
}

TEST(SoloResolution, UnconnectedSoloIsFoundThroughABus)
{
    // The soloed track's own output counts only when connected; the search still finds it
    // behind a bus (here: a second output of the bus's feeder graph is not needed).
    SoloGraph g;
    auto track = g.Add("t", false);
    g.Add("other", false);
    auto bus = g.Add("x", true);
    SoloGraph::Connect(*track, *bus, 0);
    g.ToSink("x");
    g.ToSink("other");
    track->SetSolo(true);
    EXPECT_TRUE(SoloResolution::HasConnectedSolo(*track));
    EXPECT_FALSE(SoloResolution::HasConnectedSolo(*bus));

    SoloResolution resolution(-1);
    resolution.Resolve(*g.sink, false);
    EXPECT_EQ(resolution.GetSoloedIds(), std::set<int64_t> { track->GetId() });
    EXPECT_TRUE(g.Muted("other"));
    EXPECT_FALSE(g.Muted("x"));
    EXPECT_FALSE(g.Muted("t"));
}
} // namespace pryx::test
