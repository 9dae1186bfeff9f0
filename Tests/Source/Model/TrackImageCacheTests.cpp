#include "Model/ColourPalette.h"
#include "Model/TrackIconTable.h"
#include "Model/TrackImageCache.h"

#include <gtest/gtest.h>

namespace pryx::test
{
TEST(TrackImageCache, HandsOutIconsByIdAndKnowsThemBack)
{
    auto* cache = TrackImageCache::getInstance();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(TrackImageCache::getInstance(), cache);

    EXPECT_EQ(cache->GetIcon(-1), nullptr);
    EXPECT_EQ(cache->GetIcon(71), nullptr);
    EXPECT_EQ(cache->GetIcon(63), nullptr);
    auto waveform = cache->GetIcon(47);
    ASSERT_NE(waveform, nullptr);
    EXPECT_EQ(GetTrackIconTable().at(47).name, "Waveform");

    auto mixer = cache->GetIcon(40);
    EXPECT_EQ(cache->GetIconId(mixer), 40);
    // A drawable made from the same text is another object.
    std::shared_ptr<juce::Drawable> lookalike(TrackImageCache::MakeIcon(GetTrackIconTable().at(40).svg).release());
    ASSERT_NE(lookalike, nullptr);
    EXPECT_EQ(cache->GetIconId(lookalike), -1);
    EXPECT_EQ(cache->GetIconId(nullptr), -1);
}

TEST(TrackImageCache, DefaultIconsPerKind)
{
    auto* cache = TrackImageCache::getInstance();
    struct Case { int32_t type; int32_t icon; };
    for (const auto& c : std::vector<Case> { { 1, 47 }, { 2, 35 }, { 4, 29 }, { 8, 40 } })
        EXPECT_EQ(cache->GetDefaultIcon(c.type), cache->GetIcon(c.icon)) << c.type;
    EXPECT_EQ(cache->GetDefaultIcon(3), nullptr);
    EXPECT_EQ(cache->GetDefaultIcon(0), nullptr);
}

TEST(TrackImageCache, ChoicesLeaveOutSymbolsAndKeepChoiceOrder)
{
    auto* cache = TrackImageCache::getInstance();
    EXPECT_EQ(GetTrackIconTable().size(), 67u);
    EXPECT_EQ(GetTrackIconChoiceOrder().size(), 67u);

    const auto ids = cache->GetChoosableIconIds();
    for (int32_t id : ids)
        EXPECT_GT(id, 16);
    EXPECT_EQ(ids.size(), 67u - 16u);

    std::vector<TrackImageCache::IconChoice> menu;
    cache->AppendIconChoices(menu);
    ASSERT_EQ(menu.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
    {
        EXPECT_EQ(menu[i].drawable, cache->GetIcon(ids[i]));
        EXPECT_EQ(menu[i].name, GetTrackIconTable().at(ids[i]).name);
        EXPECT_EQ(menu[i].flag, 1);
    }

    // Every icon is a shape of its own.
    std::set<std::string> texts;
    for (const auto& [id, entry] : GetTrackIconTable())
        texts.insert(entry.svg);
    EXPECT_EQ(texts.size(), GetTrackIconTable().size());
}

TEST(ColourPalette, FillsTheBuiltInColoursReplacingTheList)
{
    std::vector<uint32_t> colours { 1, 2, 3 };
    FillDefaultColourPalette(colours);
    ASSERT_EQ(colours.size(), 120u);
    EXPECT_EQ(colours[0], 0xFFE25454u);
    EXPECT_EQ(colours[1], 0xFFE26363u);
    EXPECT_EQ(colours[2], 0xFFEE8A8Au);
    EXPECT_EQ(std::vector<uint32_t>(colours.end() - 4, colours.end()),
              (std::vector<uint32_t> { 0xFF787878u, 0xFF8C8C8Cu, 0xFFA1A1A1u, 0xFFC8C8C8u }));
}
} // namespace pryx::test
