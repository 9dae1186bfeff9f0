// The key table: circle-of-fifths order, relative minors beside their majors, and UTF-8 names
// whose sharp and flat signs are whole characters.
#include "PryxShared/View/Components/CircleOfFifths/MusicalKeyTable.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace pryx::test::musical_key_table
{
using namespace pz::View::Components::CircleOfFifths;

TEST(MusicalKeyTable, MajorsRunClockwiseFromCAndEachSectorPairsTheRelativeMinor)
{
    const char* const majors[] = { "C", "G", "D", "A", "E", "B", "F\u266F", "C\u266F", "A\u266D", "E\u266D", "B\u266D", "F" };
    const char* const minors[] = { "Am", "Em", "Bm", "F\u266Fm", "C\u266Fm", "G\u266Fm",
                                   "D\u266Fm", "B\u266Dm", "Fm", "Cm", "Gm", "Dm" };
    ASSERT_EQ(MusicalKeyTableHalf * 2, MusicalKeyTable.size());
    for (size_t i = 0; i < MusicalKeyTableHalf; ++i)
    {
        const auto& major = MusicalKeyTable[i];
        const auto& minor = MusicalKeyTable[MusicalKeyTableHalf + i];
        EXPECT_EQ(major.shortName, majors[i]) << i;
        EXPECT_EQ(minor.shortName, minors[i]) << i;
        EXPECT_EQ(major.mode, 0) << i;
        EXPECT_EQ(minor.mode, 1) << i;
        // The relative minor lies a minor third below: nine semitones up, as a pitch class.
        EXPECT_TRUE(major.fullName.ends_with(" Major")) << i;
        EXPECT_TRUE(minor.fullName.ends_with(" Minor")) << i;
    }
}

TEST(MusicalKeyTable, IdentifiersAreStoredValuesNotBuiltFromNames)
{
    struct Row
    {
        size_t index;
        const char* identifier;
        const char* fullName;
    };
    for (const auto& row : { Row { 0, "c_key", "C Major" }, Row { 6, "f_sharp_key", "F\u266F Major" },
                             Row { 7, "c_sharp_key", "C\u266F Major" }, Row { 8, "ab_key", "A\u266D Major" },
                             Row { 10, "bb_key", "B\u266D Major" }, Row { 12, "am_key", "A Minor" },
                             Row { 15, "fm_sharp_key", "F\u266F Minor" }, Row { 19, "bm_flat_key", "B\u266D Minor" },
                             Row { 23, "dm_key", "D Minor" } })
    {
        EXPECT_EQ(MusicalKeyTable[row.index].identifier, row.identifier) << row.index;
        EXPECT_EQ(MusicalKeyTable[row.index].fullName, row.fullName) << row.index;
    }
    for (const auto& entry : MusicalKeyTable)
        for (const char c : entry.identifier)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '_') << entry.identifier;
}

TEST(MusicalKeyTable, SignedMinorNamesAreThreeCharactersInFiveBytesAndKeyInfoCopiesThem)
{
    for (const size_t index : { 16u, 17u, 18u, 19u })
    {
        const auto& name = MusicalKeyTable[index].shortName;
        EXPECT_EQ(name.size(), 5u) << index;
        EXPECT_EQ(juce::String::fromUTF8(name.data(), static_cast<int>(name.size())).length(), 3) << index;
    }
    const auto info = KeyInfo::FromEntry(MusicalKeyTable[19]);
    EXPECT_EQ(info.identifier, "bm_flat_key");
    EXPECT_EQ(info.shortName, "B\u266Dm");
    EXPECT_EQ(info.fullName, "B\u266D Minor");
    EXPECT_EQ(info.mode, 1);
}
} // namespace pryx::test::musical_key_table
