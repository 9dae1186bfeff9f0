#include "Model/ColourPalette.h"
#include "Model/TrackIconTable.h"
#include "Model/TrackImageCache.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace pryx::test::track_image_cache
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

TEST(TrackImageCache, ChoicesLeaveOutTheOlderSetAndKeepThePresentationOrder)
{
    auto* cache = TrackImageCache::getInstance();
    const auto ids = cache->GetChoosableIconIds();
    std::vector<int32_t> expected;
    for (int32_t id : GetTrackIconOrder())
        if (id > 16)
            expected.push_back(id);
    EXPECT_EQ(ids, expected);
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.begin() + 3), (std::vector<int32_t> { 38, 39, 17 }));
    EXPECT_EQ(ids.back(), 20);

    std::vector<TrackImageCache::IconChoice> menu;
    cache->AppendIconChoices(menu);
    ASSERT_EQ(menu.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
    {
        EXPECT_EQ(menu[i].drawable, cache->GetIcon(ids[i]));
        EXPECT_EQ(menu[i].name, GetTrackIconTable().at(ids[i]).name);
        EXPECT_EQ(menu[i].flag, 1);
    }
    // Tracks carrying an older id still get its picture.
    EXPECT_NE(cache->GetIcon(3), nullptr);
}

TEST(TrackIconTable, OrderHoldsEveryIdOnceAndNothingElse)
{
    std::set<int32_t> tableIds;
    for (const auto& [id, entry] : GetTrackIconTable())
        tableIds.insert(id);
    const auto& order = GetTrackIconOrder();
    EXPECT_EQ(std::set<int32_t>(order.begin(), order.end()), tableIds);
    EXPECT_EQ(std::set<int32_t>(order.begin(), order.end()).size(), order.size()) << "an id is listed twice";
    // Ids 1 to 70 with a gap at 62 to 64.
    for (int32_t id = 1; id <= 70; ++id)
        EXPECT_EQ(tableIds.count(id) == 1, id < 62 || id > 64) << id;
    // The older set leads, in id order.
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i + 1);
}

// The width and height attributes of an icon's SVG text.
std::pair<int, int> SvgSize(std::string_view svg)
{
    const auto xml = juce::parseXML(juce::String::fromUTF8(svg.data(), static_cast<int>(svg.size())));
    if (xml == nullptr)
        return { 0, 0 };
    return { xml->getIntAttribute("width"), xml->getIntAttribute("height") };
}

TEST(TrackIconTable, NamesSizesGroupsAndSharedPictures)
{
    const auto& table = GetTrackIconTable();
    struct Row { int32_t id; const char* name; int width, height; };
    const Row rows[] = {
        { 1, "Piano Keyboard", 48, 48 }, { 2, "One Shot", 16, 16 },   { 12, "Synth Bass", 48, 48 },
        { 15, "Speaker", 16, 16 },       { 16, "Folder", 48, 48 },    { 17, "Amp", 48, 48 },
        { 29, "Folder Closed", 48, 48 }, { 35, "Keyboard", 48, 48 },  { 40, "Mixer", 48, 48 },
        { 45, "Trumpet", 49, 48 },       { 47, "Waveform", 48, 48 },  { 49, "Congo", 48, 48 },
        { 61, "Cymbal", 48, 48 },        { 65, "Drum Sticks", 48, 48 }, { 66, "Clap", 49, 49 },
        { 70, "Instrument Rack", 49, 49 },
    };
    for (const auto& row : rows)
    {
        ASSERT_EQ(table.count(row.id), 1u) << row.id;
        EXPECT_EQ(table.at(row.id).name, row.name) << row.id;
        EXPECT_EQ(SvgSize(table.at(row.id).svg), std::make_pair(row.width, row.height)) << row.id;
    }
    for (const auto& [id, entry] : table)
    {
        EXPECT_EQ(entry.group, id > 16 ? 1 : 0) << id;
        const auto size = SvgSize(entry.svg);
        EXPECT_TRUE(size == std::make_pair(16, 16) || size.first >= 48) << id << " does not parse or has no size";
    }

    // Entries that show one picture share one text (so the image cache parses it once); pictures
    // under one name may still differ.
    const auto text = [&](int32_t id) { return table.at(id).svg.data(); };
    for (const auto& group : std::vector<std::vector<int32_t>> { { 1, 12, 35 }, { 4, 18 }, { 5, 25 }, { 6, 32 },
                                                                 { 7, 40 }, { 9, 43 }, { 11, 46 }, { 16, 29 } })
        for (int32_t id : group)
            EXPECT_EQ(text(id), text(group.front())) << id << " and " << group.front();
    const std::set<const char*> guitars { text(6), text(56), text(57), text(58) };
    EXPECT_EQ(guitars.size(), 4u);
    const std::set<const char*> basses { text(18), text(59), text(60) };
    EXPECT_EQ(basses.size(), 3u);
    EXPECT_NE(text(3), text(36)) << "the older loop is the small one";
}

TEST(TrackIconTable, EveryIconDrawsInsideItsBoundsAndTheGridIsWritten)
{
    // The untinted drawables, as the look and feel's tint would colour them.
    constexpr int cell = 64, columns = 12;
    const auto& order = GetTrackIconOrder();
    const int rowsCount = static_cast<int>((order.size() + columns - 1) / columns);
    juce::Image grid(juce::Image::ARGB, columns * cell, rowsCount * cell, true);
    juce::Graphics gridGraphics(grid);
    gridGraphics.fillAll(juce::Colour(0xffe8e8e8u));
    for (size_t i = 0; i < order.size(); ++i)
    {
        const auto drawable = TrackImageCache::MakeIcon(GetTrackIconTable().at(order[i]).svg);
        ASSERT_NE(drawable, nullptr) << order[i];
        const auto box = drawable->getDrawableBounds();
        const auto size = SvgSize(GetTrackIconTable().at(order[i]).svg);
        EXPECT_EQ(box, juce::Rectangle<float>(0.0f, 0.0f, float(size.first), float(size.second))) << order[i];

        // Something is drawn, and not just a frame filling the whole box.
        juce::Image alone(juce::Image::ARGB, 48, 48, true);
        {
            juce::Graphics g(alone);
            drawable->drawWithin(g, { 0.0f, 0.0f, 48.0f, 48.0f }, juce::RectanglePlacement::centred, 1.0f);
        }
        int covered = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                covered += alone.getPixelAt(x, y).getAlpha() > 0x80;
        EXPECT_GT(covered, 20) << order[i];
        EXPECT_LT(covered, 48 * 48 * 3 / 4) << order[i];

        const auto x = static_cast<int>(i) % columns * cell, y = static_cast<int>(i) / columns * cell;
        drawable->drawWithin(gridGraphics, juce::Rectangle<float>(float(x) + 8.0f, float(y) + 4.0f, 48.0f, 44.0f),
                             juce::RectanglePlacement::centred, 1.0f);
        gridGraphics.setColour(juce::Colours::darkgrey);
        gridGraphics.setFont(10.0f);
        gridGraphics.drawText(juce::String(order[i]) + " " + GetTrackIconTable().at(order[i]).name, x, y + 50, cell, 12,
                              juce::Justification::centred, true);
    }
    const juce::File file("/tmp/pryx-track-icons.png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    EXPECT_TRUE(out.openedOk() && juce::PNGImageFormat().writeImageToStream(grid, out));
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
} // namespace pryx::test::track_image_cache
