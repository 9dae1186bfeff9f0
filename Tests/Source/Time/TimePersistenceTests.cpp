// The "time", "mmpm" and "mmpe" chunks byte for byte, their round trips, and corrupt input.
#include "Time/MeterMapPersist.h"
#include "Time/PersistableTime.h"

#include "../Model/HexTestSupport.h"
#include "TimeTestSupport.h"
#include "UlvoBasicStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace time_persistence_tests
{
using namespace TimeTest;
using pryx::MeterMap;
using pryx::MeterMapPersist;
using pryx::PersistableTime;
using pryx::Time;
using pryx::TimeSignature;
using HexTest::Hex;
using pz::UlvoPersist::UlvoMemoryStream;

std::vector<uint8_t> Save(pz::UlvoPersist::UlvoPersistStream& object)
{
    UlvoMemoryStream stream;
    EXPECT_EQ(object.SaveObject(&stream, true), pz::Result_Success);
    return stream.GetBuffer();
}

TEST(PersistableTime, GoldenBytesAndRoundTrips)
{
    const std::string header = "17 00 00 00 00 00 00 00 65 6D 69 74 00 00";
    struct Case
    {
        const char* name;
        Time time;
        std::string body;
    };
    const std::vector<Case> cases = {
        { "a quarter note in micro-ticks", Time::FromUTicks(960000000), "03 00 70 38 39 00 00 00 00" },
        { "minus one micro-tick", Time::FromUTicks(-1), "03 FF FF FF FF FF FF FF FF" },
        { "samples", Time::FromSamples(int32_t(22050)), "01 00 00 00 00 80 88 D5 40" },
        { "invalid", Time::MakeInvalid(), "00 00 00 00 00 00 00 F0 BF" },
        { "unknown kind carried", Time::FromBits(9, 42), "09 2A 00 00 00 00 00 00 00" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PersistableTime time(c.time);
        const auto bytes = Save(time);
        EXPECT_EQ(Hex(bytes), header + " " + c.body);

        PersistableTime loaded(Time::FromSeconds(5.0));
        UlvoMemoryStream stream(bytes);
        ASSERT_EQ(loaded.Load(&stream), pz::Result_Success);
        EXPECT_EQ(loaded.GetKind(), c.time.GetKind());
        EXPECT_EQ(loaded.GetBits(), c.time.GetBits());
    }
}

TEST(PersistableTime, RefusesOtherVersionsAndTruncatedChunks)
{
    PersistableTime ticks(Time::FromUTicks(960000000));
    auto bytes = Save(ticks);

    PersistableTime loaded;
    UlvoMemoryStream stream;
    pz::UlvoPersist::UlvoPersistDDX ddx(&stream, false, false);
    EXPECT_EQ(loaded.Persist(1, ddx), pz::Result_Error);

    auto newer = bytes;
    newer[12] = 1; // version 1
    newer.push_back(0x77);
    UlvoMemoryStream newerStream(newer);
    EXPECT_NE(loaded.Load(&newerStream), pz::Result_Success);
    EXPECT_TRUE(loaded.IsZero());
    EXPECT_EQ(loaded.GetKind(), Time::Samples);

    for (size_t keep : { size_t(5), size_t(14), size_t(15), size_t(22) })
    {
        SCOPED_TRACE(keep);
        UlvoMemoryStream truncated(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep)));
        PersistableTime target;
        EXPECT_NE(target.Load(&truncated), pz::Result_Success);
    }
}

class MeterMapPersistTest : public ::testing::Test
{
protected:
    FixedClock clock;
    MeterMap map { &clock };
};

TEST_F(MeterMapPersistTest, OneEntryGoldenBytes)
{
    MeterMapPersist persist(map);
    const auto bytes = Save(persist);
    ASSERT_EQ(bytes.size(), 56u);
    EXPECT_EQ(Hex(bytes), "38 00 00 00 00 00 00 00 6D 70 6D 6D 00 00 01 00 00 00 00 00 00 00"
                          " 22 00 00 00 00 00 00 00 65 70 6D 6D 00 00"
                          " 01 00 00 00 04 00 00 00 07 00 00 00 00 00 00 00 00 00 00 00");
}

TEST_F(MeterMapPersistTest, RoundTripRecomputesCachedLengths)
{
    map.SetEntry(5, TimeSignature(3, 7));
    map.SetEntry(9, TimeSignature(7, 8));
    MeterMapPersist persist(map);
    const auto bytes = Save(persist);
    EXPECT_EQ(bytes.size(), 14u + 8u + 3u * 34u);

    MeterMap loaded(&clock);
    MeterMapPersist loader(loaded);
    UlvoMemoryStream stream(bytes);
    ASSERT_EQ(loader.Load(&stream), pz::Result_Success);
    ASSERT_EQ(loaded.GetEntries().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const auto& a = map.GetEntries()[i];
        const auto& b = loaded.GetEntries()[i];
        EXPECT_EQ(a.bar, b.bar);
        EXPECT_EQ(a.signature, b.signature);
        EXPECT_EQ(a.start, b.start);
        EXPECT_EQ(b.signature.GetBarLength(960), TimeSignature(b.signature.GetNumerator(), b.signature.GetBeatCode()).GetBarLength(480) * 2);
    }
    EXPECT_EQ(loaded.FromBarBeatTick(10, 1, 0, 0), map.FromBarBeatTick(10, 1, 0, 0));
}

TEST_F(MeterMapPersistTest, CountOfZeroEmptiesTheMap)
{
    const std::vector<uint8_t> bytes = { 0x16, 0, 0, 0, 0, 0, 0, 0, 0x6D, 0x70, 0x6D, 0x6D, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    MeterMapPersist loader(map);
    UlvoMemoryStream stream(bytes);
    ASSERT_EQ(loader.Load(&stream), pz::Result_Success);
    EXPECT_TRUE(map.GetEntries().empty());
    EXPECT_EQ(map.GetEntryAtUTicks(Bar44).bar, 1u); // lookups still answer
}

TEST_F(MeterMapPersistTest, CorruptChunksFailAndKeepTheMap)
{
    MeterMap source(&clock);
    source.SetEntry(3, TimeSignature(3, 7));
    MeterMapPersist saver(source);
    const auto good = Save(saver);

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    auto patched = [&](size_t at, std::vector<uint8_t> value) {
        auto b = good;
        std::copy(value.begin(), value.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    const size_t firstEntry = 14 + 8 + 14;
    const size_t secondEntry = firstEntry + 34;
    std::vector<Case> cases = {
        { "truncated in the second entry", std::vector<uint8_t>(good.begin(), good.end() - 5) },
        { "count beyond the entries present", patched(14, { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F }) },
        { "numerator zero", patched(secondEntry + 4, { 0, 0, 0, 0 }) },
        { "bar zero", patched(firstEntry, { 0, 0, 0, 0 }) },
        { "bars out of order", patched(secondEntry, { 1, 0, 0, 0 }) },
        { "first entry not at bar 1", patched(firstEntry, { 2, 0, 0, 0 }) },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeterMap target(&clock);
        target.SetEntry(7, TimeSignature(5, 8));
        const auto before = target.GetEntries();
        MeterMapPersist loader(target);
        UlvoMemoryStream stream(c.bytes);
        EXPECT_NE(loader.Load(&stream), pz::Result_Success);
        ASSERT_EQ(target.GetEntries().size(), before.size());
        EXPECT_EQ(target.GetEntries()[1].bar, 7u);
    }
}
} // namespace time_persistence_tests

#include "Time/TimeSignature.h"
#include "UlvoPersistCatalogue.h"

namespace time_persistence_tests
{
TEST(TimePersistence, ClassesMatchTheCatalogue)
{
    FixedClock clock;
    MeterMap map(&clock);
    pryx::MeterMapEntry entry;
    PersistableTime time;
    pryx::GridMode grid;
    MeterMapPersist mapPersist(map);
    pryx::MeterMapEntryPersist entryPersist(entry);
    const std::vector<std::pair<const char*, pz::UlvoPersist::UlvoPersistStream*>> classes = {
        { "pryx::PersistableTime", &time },
        { "pryx::GridMode", &grid },
        { "pryx::MeterMapPersist", &mapPersist },
        { "pryx::MeterMapEntryPersist", &entryPersist },
    };
    for (const auto& [name, object] : classes)
    {
        SCOPED_TRACE(name);
        const auto* row = pz::UlvoPersist::Catalogue::Find(name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(object->GetChunkId(), row->chunkId);
        EXPECT_EQ(object->GetMaxVersion(), row->maxVersion);
        EXPECT_EQ(object->GetMinVersion(), 0);
        EXPECT_EQ(!object->IsUnindexed(), row->indexed);
    }
}
} // namespace time_persistence_tests
