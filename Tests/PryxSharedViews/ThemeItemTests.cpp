// The catalogue of theme items and what items do with the colour scheme.
#include "PryxShared/View/Presentation/Themes/ColorScheme.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItem.h"

#include <gtest/gtest.h>

using namespace pz::View::Presentation::Themes;
using namespace pz::View::Presentation::Themes::ThemeEditor;

namespace
{
class ItemRecorder : public pz::Utils::Listener<ThemeItemNotificationHint>
{
public:
    explicit ItemRecorder(ThemeItem& i) : item(i) { StartListening(&item); }
    ~ItemRecorder() override { StopListening(&item); }
    int changes = 0;

protected:
    void onNotification(const pz::Utils::Notification<ThemeItemNotificationHint>&) override { ++changes; }

private:
    ThemeItem& item;
};

// Items act on the process-wide scheme; every test starts it from the defaults.
class ThemeItems : public testing::Test
{
protected:
    void SetUp() override
    {
        ColorScheme::GetRootItem(); // first, so the catalogue's groups get ids 0 to 30
        ColorScheme::GetInstance().ResetToDefaults(false);
    }
    void TearDown() override { ColorScheme::GetInstance().ResetToDefaults(false); }
};

TEST_F(ThemeItems, CatalogueIsFoundByKey)
{
    struct Case
    {
        int32_t kind, id;
        const char* path; // empty: no such item
        uint64_t flags;
    };
    const Case cases[] = {
        { 1, 10000, "Theme  \xe2\x86\x92  Palette  \xe2\x86\x92  Surface 1  \xe2\x86\x92  Background", 0x1 },
        { 2, 4041, "Theme  \xe2\x86\x92  Interface  \xe2\x86\x92  Piano Roll View  \xe2\x86\x92  Note Grid  \xe2\x86\x92  Grid", 0x80002 },
        { 2, 4011, "Theme  \xe2\x86\x92  Interface  \xe2\x86\x92  Control Bar  \xe2\x86\x92    \xe2\x86\x92  Buttons  \xe2\x86\x92  Background", 0x11 },
        { 2, 4003, "Theme  \xe2\x86\x92  Interface  \xe2\x86\x92  Control Bar  \xe2\x86\x92    \xe2\x86\x92  Logo Icon", 0x8000A },
        { 0, 23, "Theme  \xe2\x86\x92  Interface", 0 },
        { 0, 0, "Theme  \xe2\x86\x92  Interface  \xe2\x86\x92  Data", 0x10000 },
        { 0, 30, "Theme", 0x40000 },
        { 1, 10011, "", 0 },
        { 2, 4001, "", 0 },
        { 2, 10000, "", 0 },
    };
    for (const auto& c : cases)
    {
        auto* item = ColorScheme::FindThemeItem(c.kind, c.id);
        if (std::string(c.path).empty())
        {
            EXPECT_EQ(item, nullptr) << c.kind << "/" << c.id;
            continue;
        }
        ASSERT_NE(item, nullptr) << c.kind << "/" << c.id;
        EXPECT_EQ(ThemeItem::GetPath(*item), c.path);
        EXPECT_EQ(item->GetFlags(), c.flags) << c.path;
    }
    EXPECT_EQ(ColorScheme::FindUiElementGroup()->GetName(), "Interface");
    EXPECT_EQ(ColorScheme::FindPaletteGroup()->GetName(), "Palette");
    EXPECT_EQ(&ColorScheme::GetRootItem(), ColorScheme::FindThemeItem(0, 30));
}

TEST_F(ThemeItems, CatalogueHoldsTenPaletteAndFortyTwoElementItems)
{
    int palette = 0, elements = 0, groups = 0;
    std::function<void(const ThemeItem&)> count = [&](const ThemeItem& item) {
        (item.GetKind() == 1 ? palette : item.GetKind() == 2 ? elements : groups)++;
        for (const auto& child : item.GetChildren())
        {
            EXPECT_EQ(child->GetParent(), &item);
            count(*child);
        }
    };
    count(ColorScheme::GetRootItem());
    EXPECT_EQ(palette, 10);
    EXPECT_EQ(elements, 42);
    EXPECT_EQ(groups, 31);
    EXPECT_FALSE(ColorScheme::GetRootItem().HasParent());
}

TEST_F(ThemeItems, GroupsTakeIdsFromOneCounterAndAdoptTheirChildren)
{
    std::vector<std::unique_ptr<ThemeItem>> children;
    children.push_back(std::make_unique<PaletteThemeItem>(10000, "a", "", 0));
    children.push_back(std::make_unique<UiElementThemeItem>(4002, "b", "", 0));
    children.push_back(std::make_unique<UiElementThemeItem>(4003, "c", "", 0));
    GroupThemeItem first("first", "", 0, std::move(children));
    GroupThemeItem second("second", "", 0, {});
    EXPECT_GE(first.GetId(), 31);
    EXPECT_EQ(second.GetId(), first.GetId() + 1);
    for (const auto& child : first.GetChildren())
    {
        EXPECT_EQ(child->GetParent(), &first);
        EXPECT_TRUE(child->HasParent());
    }
    EXPECT_FALSE(first.GetColour().has_value());
    EXPECT_FALSE(first.SetColour(juce::Colour(0xFF000000u), true));
}

TEST_F(ThemeItems, LeavesReadSetAndResetTheSchemeColours)
{
    auto& scheme = ColorScheme::GetInstance();
    auto& accent = *ColorScheme::FindThemeItem(1, 10008);
    auto& clipsBorder = *ColorScheme::FindThemeItem(2, 4042);
    ItemRecorder accentChanges(accent);
    EXPECT_EQ(accent.GetColour()->getARGB(), 0xFF33AFFEu);
    EXPECT_FALSE(accent.IsModified());
    EXPECT_FALSE(accent.Reset()) << "nothing to reset";
    EXPECT_EQ(accentChanges.changes, 0);

    EXPECT_TRUE(accent.SetColourAndBroadcast(juce::Colour(0xFF010203u)));
    EXPECT_FALSE(accent.SetColourAndBroadcast(juce::Colour(0xFF010203u)));
    EXPECT_EQ(accentChanges.changes, 1);
    EXPECT_TRUE(accent.IsModified());
    EXPECT_EQ(scheme.GetPaletteColour(10008).getARGB(), 0xFF010203u);

    EXPECT_TRUE(clipsBorder.SetColour(juce::Colour(0xFF0A0B0Cu), false));
    EXPECT_TRUE(clipsBorder.IsModified());
    EXPECT_EQ(clipsBorder.GetColour()->getARGB(), 0xFF0A0B0Cu);

    // A group resets every descendant and reports a change when any one changed.
    auto& root = ColorScheme::GetRootItem();
    EXPECT_TRUE(root.IsModified());
    EXPECT_TRUE(root.Reset());
    EXPECT_FALSE(root.IsModified());
    EXPECT_FALSE(root.Reset());
    EXPECT_EQ(accentChanges.changes, 2);
    EXPECT_EQ(scheme.GetPaletteColour(10008).getARGB(), 0xFF33AFFEu);
    EXPECT_FALSE(scheme.HasElementOverride(4042));
}

TEST_F(ThemeItems, NotifyTreeReachesEveryDescendant)
{
    auto& palette = *ColorScheme::FindPaletteGroup();
    std::vector<std::unique_ptr<ItemRecorder>> recorders;
    recorders.push_back(std::make_unique<ItemRecorder>(palette));
    for (const auto& surface : palette.GetChildren())
    {
        recorders.push_back(std::make_unique<ItemRecorder>(*surface));
        for (const auto& leaf : surface->GetChildren())
            recorders.push_back(std::make_unique<ItemRecorder>(*leaf));
    }
    ThemeItem::NotifyTree(palette);
    ASSERT_EQ(recorders.size(), 16u);
    for (const auto& recorder : recorders)
        EXPECT_EQ(recorder->changes, 1);
}
} // namespace
