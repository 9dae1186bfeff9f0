#include "Controller/Selection/SelectedItems.h"
#include "Controller/SelectionController.h"

#include <gtest/gtest.h>

namespace pryx
{
namespace
{
using Sections = SelectedItems<16>;
using Ids = std::vector<int32_t>;

struct SelectedItemsTest : ::testing::Test
{
    SelectionController controller;
    const juce::Uuid lane { juce::Uuid() };
};

TEST_F(SelectedItemsTest, ToggledAwayKeyCountsAsEmptyAndReadingNeverCreatesEntries)
{
    SelectedItems<128> points(controller);
    EXPECT_TRUE(points.GetItems(lane).empty());
    EXPECT_TRUE(points.GetEntries().empty()) << "a lookup creates nothing";

    points.ToggleItem(lane, 3);
    points.ToggleItem(lane, 3);
    EXPECT_EQ(points.GetEntries().size(), 1u) << "the entry stays";
    EXPECT_TRUE(points.IsEmpty(lane));
    EXPECT_TRUE(points.IsEmpty());
    EXPECT_EQ(points.GetCount(), 0u);
}

TEST_F(SelectedItemsTest, SelectItemsModes)
{
    struct Case
    {
        const char* name;
        Ids before;
        Ids items;
        int32_t mode;
        Ids expected;
    };
    const std::vector<Case> cases {
        { "replace drops the old items", { 1, 2 }, { 3, 1 }, ESelectionMode_Replace, { 3, 1 } },
        { "replace with nothing empties", { 1, 2 }, {}, ESelectionMode_Replace, {} },
        { "add keeps order and never duplicates", { 1, 2 }, { 2, 5, 1 }, ESelectionMode_Add, { 1, 2, 5 } },
        { "include is add", { 4 }, { 4, 6 }, ESelectionMode_Include, { 4, 6 } },
        { "toggle removes present, appends absent", { 1, 2, 3 }, { 2, 7 }, ESelectionMode_Toggle, { 1, 3, 7 } },
        { "unknown mode changes nothing", { 1 }, { 2 }, 6, { 1 } },
    };
    for (const auto& c : cases)
    {
        Sections sections(controller);
        sections.SelectItems(c.before, ESelectionMode_Add);
        sections.SelectItems(c.items, c.mode);
        EXPECT_EQ(sections.GetUnkeyedItems(), c.expected) << c.name;
    }
}

TEST_F(SelectedItemsTest, AnchorsOutliveTheirItemsAndExtendingWithoutARangeRuleSelectsNothing)
{
    Sections sections(controller);
    const auto key = juce::Uuid::null();
    sections.SelectItems(Ids { 4, 9 }, ESelectionMode_Replace);
    ASSERT_NE(sections.GetAnchor(key), nullptr);
    EXPECT_EQ(**sections.GetAnchor(key), 4) << "a first selection anchors at the first item";

    sections.SelectItems(Ids { 11 }, ESelectionMode_Add);
    EXPECT_EQ(**sections.GetAnchor(key), 4) << "adding keeps the anchor";

    sections.RemoveItem(key, 4);
    sections.RemoveItem(key, 9);
    sections.RemoveItem(key, 11);
    EXPECT_TRUE(sections.GetEntries().empty()) << "removing the last item removes the entry";
    ASSERT_NE(sections.GetAnchor(key), nullptr) << "but not the anchor";

    sections.SelectItem(key, 2, false);
    sections.ExtendSelection(key, 8);
    EXPECT_TRUE(sections.IsEmpty()) << "no range rule: extending leaves the key without items";
    EXPECT_EQ(**sections.GetAnchor(key), 4);

    Sections fresh(controller);
    fresh.SelectItem(key, 2, false);
    fresh.ExtendSelection(key, 8);
    EXPECT_EQ(fresh.GetUnkeyedItems(), Ids { 2 }) << "without an anchor nothing changes";
}

// A container with a range rule, as the per-type selections have: anchor..target inclusive.
class RangeSections final : public Sections
{
public:
    using Sections::Sections;
    void SelectRange(const juce::Uuid& key, const int32_t& from, const int32_t& to) override
    {
        for (int32_t i = std::min(from, to); i <= std::max(from, to); ++i)
            SelectItem(key, i, false);
    }
};

TEST_F(SelectedItemsTest, ExtendOnAnEmptyKeyAnchorsAtTheFirstListedItem)
{
    RangeSections sections(controller);
    sections.SelectItems(Ids { 5 }, ESelectionMode_Extend);
    EXPECT_EQ(sections.GetUnkeyedItems(), Ids { 5 }) << "a range of one";
    sections.SelectItems(Ids { 8 }, ESelectionMode_Extend);
    EXPECT_EQ(sections.GetUnkeyedItems(), (Ids { 5, 6, 7, 8 }));
    sections.SelectItems(Ids { 3 }, ESelectionMode_Extend);
    EXPECT_EQ(sections.GetUnkeyedItems(), (Ids { 3, 4, 5 })) << "re-selected from the same anchor";
}

TEST_F(SelectedItemsTest, NotesAreTheSameItemOnlyAsTheSameObjectAndGroupedByClip)
{
    SelectedItems<4> notes(controller);
    auto a = std::make_shared<PryxMidiNote>();
    auto twin = std::make_shared<PryxMidiNote>(*a);
    const juce::Uuid otherClip;
    notes.SelectItem(lane, a, false);
    notes.SelectItem(lane, twin, false);
    notes.SelectItem(lane, a, false);
    notes.SelectItem(otherClip, a, false);
    EXPECT_EQ(notes.GetCount(lane), 2u);
    EXPECT_EQ(notes.GetCount(), 3u);

    notes.SelectItem(lane, twin, true);
    EXPECT_EQ(notes.GetCount(), 1u) << "clear first empties every key";
}

TEST_F(SelectedItemsTest, CopiesCompareByItemsInOrderNotByAnchors)
{
    Sections a(controller);
    a.SelectItems(Ids { 1, 2 }, ESelectionMode_Replace);
    Sections copy = a;
    EXPECT_TRUE(copy.HasSameItems(a));
    copy.SetAnchor(juce::Uuid::null(), Ids { 2 });
    EXPECT_TRUE(copy.HasSameItems(a));
    copy.ToggleItem(juce::Uuid::null(), 1);
    copy.ToggleItem(juce::Uuid::null(), 1);
    EXPECT_FALSE(copy.HasSameItems(a)) << "same items, other order";
    EXPECT_EQ(a.GetUnkeyedItems(), (Ids { 1, 2 })) << "copies are independent";
}
} // namespace
} // namespace pryx
