// The genre picker: the built-in list offline, what Populate keeps and adds, and a fetched list
// reaching the pickers that are still alive.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/GenrePicker.h"

namespace pryx::test::genre_picker
{
using pz::View::Components::GenrePicker;

class GenrePickerTest : public gui_test::SharedLookAndFeelTest
{
protected:
    void SetUp() override
    {
        SharedLookAndFeelTest::SetUp();
        GenrePicker::ResetGenreCache();
        window = gui_test::MakeTopLevel({ 20, 20, 320, 80 });
        gui_test::ShowOnDesktop(*window);
    }
    void TearDown() override
    {
        window.reset();
        GenrePicker::ResetGenreCache();
        SharedLookAndFeelTest::TearDown();
    }

    // Puts the picker in the window, which runs its set-up.
    void Show(GenrePicker& picker)
    {
        picker.setBounds(0, 0, 300, 24);
        window->addAndMakeVisible(picker);
        gui_test::Pump();
    }

    static std::vector<juce::String> Items(GenrePicker& picker)
    {
        std::vector<juce::String> items;
        auto& box = picker.GetField();
        for (int i = 0; i < box.getNumItems(); ++i)
            items.push_back(juce::String(box.getItemId(i)) + " " + box.getItemText(i));
        return items;
    }

    std::unique_ptr<juce::Component> window;
};

TEST_F(GenrePickerTest, OfflineListsTheFifteenBuiltInGenres)
{
    EXPECT_EQ(GenrePicker::RefreshGenres(), GenrePicker::RefreshResult::Offline);

    GenrePicker picker;
    Show(picker);
    ASSERT_TRUE(GenrePicker::WaitForRefresh(3000));
    gui_test::Pump();
    EXPECT_EQ(picker.GetCaption().getText(), "Genre");
    EXPECT_EQ(picker.GetField().getTextWhenNothingSelected(), "Select a genre");
    EXPECT_EQ(picker.GetField().getSelectedId(), 0);
    EXPECT_EQ(Items(picker),
              (std::vector<juce::String> { "1 Rock", "2 Pop", "3 Hip Hop", "4 R&B", "5 Electronic", "6 Jazz",
                                           "7 Folk", "8 Latin", "9 Classical", "10 Funk", "11 Blues", "12 Metal",
                                           "13 Country", "14 Reggae", "15 Other" }));
}

TEST_F(GenrePickerTest, PopulateSelectsKnownNamesAndKeepsUnknownOnes)
{
    struct Case
    {
        const char* selection;
        int selectedId;
        int itemCount;
        const char* lastItem;
    };
    const Case cases[] = {
        { "Jazz", 6, 15, "Other" },
        { "jazz", 0, 16, "jazz" },
        { "Genre", 0, 15, "Other" },
        { "Polka", 0, 16, "Polka" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.selection);
        GenrePicker picker;
        Show(picker);
        picker.Populate(c.selection);
        gui_test::Pump();
        EXPECT_EQ(picker.GetField().getSelectedId(), c.selectedId);
        EXPECT_EQ(picker.GetField().getNumItems(), c.itemCount);
        EXPECT_EQ(picker.GetField().getItemText(c.itemCount - 1), c.lastItem);
    }
}

TEST_F(GenrePickerTest, ReportsTheChosenGenreAndSelectsById)
{
    GenrePicker picker;
    Show(picker);
    std::vector<std::pair<juce::String, juce::String>> chosen;
    picker.onGenreSelected = [&](const juce::String& id, const juce::String& name) { chosen.emplace_back(id, name); };
    picker.GetField().setSelectedId(4, juce::sendNotificationSync);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], std::make_pair(juce::String("r-n-b"), juce::String("R&B")));

    picker.SelectGenre("hip-hop");
    EXPECT_EQ(picker.GetField().getSelectedId(), 3);
    picker.SelectGenre("unknown");
    EXPECT_EQ(picker.GetField().getSelectedId(), 3);
    gui_test::Pump();
    EXPECT_EQ(chosen.size(), 1u); // selecting by id does not notify

    // A second empty Populate keeps list and choice.
    picker.Populate({});
    EXPECT_EQ(picker.GetField().getSelectedId(), 3);
}

TEST_F(GenrePickerTest, AFetchedListReachesLivePickersButLeavesAnUnchosenListAlone)
{
    GenrePicker unchosen;
    GenrePicker chosen;
    auto gone = std::make_unique<GenrePicker>();
    Show(unchosen);
    Show(chosen);
    Show(*gone);
    chosen.Populate("Jazz");
    gui_test::Pump();

    GenrePicker::ApplyFetchedGenres(juce::JSON::parse(
        R"([{"id":"jazz","name":"Jazz"},{"name":"Noise"},{"id":"ambient"},{"id":"x","name":""}])"));
    gone.reset(); // deleted before the refresh arrives
    gui_test::Pump();

    EXPECT_EQ(unchosen.GetField().getNumItems(), 15);
    EXPECT_EQ(Items(chosen), (std::vector<juce::String> { "1 Jazz", "2 Noise", "3 Other" }));
    EXPECT_EQ(chosen.GetField().getSelectedId(), 1);

    std::vector<juce::String> ids;
    chosen.onGenreSelected = [&](const juce::String& id, const juce::String&) { ids.push_back(id); };
    chosen.GetField().setSelectedId(2, juce::sendNotificationSync);
    chosen.GetField().setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(ids, (std::vector<juce::String> { "other", "ambient" }));

    // New pickers start from the fetched list.
    GenrePicker later;
    Show(later);
    EXPECT_EQ(later.GetField().getNumItems(), 3);
}
} // namespace pryx::test::genre_picker
