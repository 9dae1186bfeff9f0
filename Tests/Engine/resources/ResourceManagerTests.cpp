#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "Engine/core/ReportCounter.h"
#include "core/ByteStreamUtils.h"
#include "core/MIDIEvent.h"
#include "resources/BundledAudio.h"
#include "resources/ResourceManager.h"

using zbtest::ReportCounter;

namespace
{
const char* const kNames[] = {
    "1x12JensenAlnico.flac", "1x12TweedDeluxe.flac", "2x12Celestion.flac", "2x12Roland.flac",
    "Ziri_Tuner_Correct_Mono.flac", "ampegAxisShort.flac", "atriumADED.flac", "bassman30Short.flac",
    "brimlet_break-beats_A.mid", "brimlet_break-beats_B.mid", "brimlet_classic-house_A.mid",
    "brimlet_classic-house_B.mid", "brimlet_dark-trap_A.mid", "brimlet_dark-trap_B.mid", "brimlet_default_A.mid",
    "brimlet_default_B.mid", "brimlet_lofi-jam_A.mid", "brimlet_lofi-jam_B.mid", "chamber.flac", "chamberShort.flac",
    "church.flac", "churchShort.flac", "classroom.flac", "collegeStairwell.flac", "drumBooth2.flac", "effects.json",
    "hallADED.flac", "hotelHall.flac", "largeHall.flac", "largeHallShort.flac", "localisation.json", "longPlate.flac",
    "longPlateShort.flac", "mediumAmbience.flac", "mediumAmbienceShort.flac", "mesaCabShort.flac",
    "oneKnob_bassy.json", "oneKnob_brighter.json", "oneKnob_dirty.json", "oneKnob_echo.json",
    "oneKnob_leveller.json", "oneKnob_punchy.json", "oneKnob_room.json", "oneKnob_toasty.json",
    "orangeClassicShort.flac", "room.flac", "roomShort.flac", "smallAmbience.flac", "smallAmbienceShort.flac",
    "smallHall.flac", "smallHallShort.flac", "spring_IR.flac", "studentUnionStairwellTop.flac", "tweedCabShort.flac",
    "twinCab.flac", "vintageSpring.flac", "womensInstitute.flac",
};

bool endsWith(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST(ResourceTable, NamesIdsAndEncodings)
{
    const auto& map = getResourceMap();
    ASSERT_EQ(map.size(), 57u);
    int id = 0;
    for (const auto& [name, entry] : map)
    {
        EXPECT_EQ(name, kNames[id]);
        EXPECT_EQ(entry.id, id) << name;
        EXPECT_EQ(entry.encoding, endsWith(name, ".json") ? 1 : 0) << name;
        if (entry.encoding == 0)
        {
            EXPECT_EQ(entry.encodedSize, entry.originalSize) << name;
        }
        ++id;
    }
    EXPECT_EQ(map.at("Ziri_Tuner_Correct_Mono.flac").id, 4);
    EXPECT_EQ(map.at("ampegAxisShort.flac").id, 5);
}

TEST(ResourceTable, EveryEntryRestoresAndParses)
{
    ReportCounter reports;
    for (const char* name : kNames)
    {
        std::vector<uint8_t> bytes;
        const zb::Result r = ResourceManager::getResourceData(name, bytes);
        ASSERT_TRUE(r.ok) << name << r.message;
        EXPECT_EQ(bytes.size(), static_cast<size_t>(getResourceMap().at(name).originalSize));
        const std::string text(bytes.begin(), bytes.end());
        if (endsWith(name, ".json"))
        {
            EXPECT_TRUE(nlohmann::json::accept(text)) << name;
        }
        else if (endsWith(name, ".mid"))
        {
            ASSERT_EQ(text.substr(0, 4), "MThd") << name;
            std::istringstream in(text);
            ASSERT_GT(findChunk(in, 0x4D54726B), 0u) << name;
            // Every event of the groove reads back with the engine's reader, ending with end-of-track.
            MIDIEvent e;
            uint8_t running = 0;
            int notes = 0;
            while (in.peek() != std::char_traits<char>::eof())
            {
                readVarLen(in);
                ASSERT_TRUE(e.read(in, running)) << name;
                running = e.status;
                notes += e.getEventType() == MIDIEvent::NOTE_ON;
            }
            EXPECT_EQ(e.getMetaType(), MIDIEvent::META_END_OF_TRACK) << name;
            EXPECT_GT(notes, 8) << name;
        }
        else
        {
            EXPECT_EQ(text.substr(0, 4), "fLaC") << name;
        }
    }
    EXPECT_EQ(reports.finish(), 0u);

    std::string version;
    ASSERT_TRUE(ResourceManager::getResourceAsString("effects.json", version).ok);
    EXPECT_EQ(nlohmann::json::parse(version).value("version", ""), "10.2.31");
}

TEST(ResourceTable, EveryFlacEntryDecodes)
{
    for (const char* name : kNames)
    {
        if (!endsWith(name, ".flac"))
            continue;
        const std::string base = std::string(name).substr(0, std::string(name).size() - 5);
        std::vector<float> samples;
        int32_t rate = 0;
        int32_t channels = 0;
        ASSERT_TRUE(getBundledAudio(base, samples, rate, channels)) << name;
        EXPECT_EQ(rate, 44100) << name;
        EXPECT_TRUE(channels == 1 || channels == 2) << name;
        ASSERT_FALSE(samples.empty()) << name;
        float peak = 0.0f;
        for (float s : samples)
            peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.1f) << name;
        EXPECT_LE(peak, 1.0f) << name;
    }
    std::vector<float> samples;
    int32_t rate = 0;
    int32_t channels = 0;
    ASSERT_TRUE(getBundledAudio("1x12JensenAlnico", samples, rate, channels));
    EXPECT_EQ(channels, 1);
    EXPECT_GE(samples.size(), 512u);
    EXPECT_LE(samples.size(), 2048u);
}

TEST(ResourceManager, LookupFailures)
{
    std::vector<uint8_t> bytes { 1, 2, 3 };
    for (const char* name : { "Effects.json", "effects", "resources/effects.json", "" })
    {
        const zb::Result r = ResourceManager::getResourceData(name, bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorCode, -1);
        EXPECT_EQ(r.message, std::string("Resource file not found. resourceName:") + name);
        EXPECT_EQ(bytes, (std::vector<uint8_t> { 1, 2, 3 }));
        EXPECT_FALSE(ResourceManager::hasResource(name));
    }
    EXPECT_TRUE(ResourceManager::hasResource("effects.json"));
    EXPECT_FALSE(ResourceManager::hasResource("effects.JSON"));

    ReportCounter reports;
    std::string text = "keep";
    const zb::Result empty = ResourceManager::getResourceAsString("", text);
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.message, "");
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(reports.finish(), 1u);
    EXPECT_NE(reports.reportText().find("resourceName must not be empty  \nCONDITION: !resourceName.empty()"),
              std::string::npos);

    std::string flac;
    ASSERT_TRUE(ResourceManager::getResourceAsString("room.flac", flac).ok);
    EXPECT_EQ(flac.size(), static_cast<size_t>(getResourceMap().at("room.flac").originalSize));
}

TEST(ResourceManager, ListingsByExtension)
{
    EXPECT_EQ(ResourceManager::getResourceNamesWithExtension("json"),
              (std::vector<std::string> { "effects.json", "localisation.json" }));
    EXPECT_TRUE(ResourceManager::getResourceNamesWithExtension("JSON").empty());
    const auto grooves = ResourceManager::getResourceNames("mid");
    ASSERT_EQ(grooves.size(), 10u);
    EXPECT_EQ(grooves.front(), "brimlet_break-beats_A.mid");
    EXPECT_EQ(grooves.back(), "brimlet_lofi-jam_B.mid");
}

TEST(ResourceManager, OddEntries)
{
    const uint8_t stored[] = { 'a', 'b', 'c' };
    std::vector<uint8_t> out { 9 };
    ResourceEntry unknown { 0, 2, 3, 3, stored };
    const zb::Result r = ResourceManager::decodeEntry(unknown, out);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Unknown encoding:2");
    EXPECT_EQ(out, std::vector<uint8_t> { 9 });

    ReportCounter reports;
    // A raw entry with fewer stored bytes than its size copies only what is stored.
    ResourceEntry shortRaw { 0, 0, 6, 3, stored };
    EXPECT_TRUE(ResourceManager::decodeEntry(shortRaw, out).ok);
    EXPECT_EQ(out, (std::vector<uint8_t> { 'a', 'b', 'c', 0, 0, 0 }));
    // A compressed entry with nothing stored gives zeros of the announced size.
    ResourceEntry emptyLz { 0, 1, 4, 0, stored };
    out.clear();
    EXPECT_TRUE(ResourceManager::decodeEntry(emptyLz, out).ok);
    EXPECT_EQ(out, std::vector<uint8_t>(4, 0));
    EXPECT_EQ(reports.finish(), 2u);
    EXPECT_NE(reports.reportText().find("Size mismatch. outSize:0, originalSize:4"), std::string::npos);
}

TEST(BundledAudio, UndecodableBytesAreRefused)
{
    std::vector<float> samples { 1.0f };
    int32_t rate = 7;
    int32_t channels = 7;
    ReportCounter reports;
    EXPECT_FALSE(getBundledAudio("noSuchImpulse", samples, rate, channels));
    EXPECT_FALSE(getBundledAudio("effects", samples, rate, channels)); // "effects.flac" does not exist
    EXPECT_EQ(reports.finish(), 2u);

    const std::string garbage = "fLaC this is not a stream";
    EXPECT_FALSE(decodeFlacBytes(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size(), samples, rate,
                                 channels));
    EXPECT_TRUE(samples.empty());
    EXPECT_EQ(rate, 0);
    EXPECT_EQ(channels, 0);

    std::vector<uint8_t> room;
    ASSERT_TRUE(ResourceManager::getResourceData("room.flac", room).ok);
    for (size_t cut : { size_t(3), size_t(60), room.size() / 2, room.size() - 1 })
        EXPECT_FALSE(decodeFlacBytes(room.data(), cut, samples, rate, channels)) << cut;
    EXPECT_TRUE(decodeFlacBytes(room.data(), room.size(), samples, rate, channels));
}
} // namespace
