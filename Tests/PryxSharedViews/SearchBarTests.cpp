// The search bar: its matching rule, its layout at the usual heights, and what a user sees and
// what owners hear when typing, clearing and using the arrow and escape keys.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/PryxSearchBar.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace pryx::test::search_bar
{
using pz::View::Components::ESearchBarNotificationHint;
using pz::View::Components::PryxSearchBar;

struct MatchCase
{
    const char* search;
    const char* entry;
    bool matches;
};

class SearchMatching : public testing::TestWithParam<MatchCase>
{
};

TEST_P(SearchMatching, ComparesLettersAndDigitsOnlyIgnoringCase)
{
    const auto& c = GetParam();
    PryxSearchBar bar(false);
    bar.SetSearchText(juce::String::fromUTF8(c.search));
    EXPECT_EQ(bar.Matches(juce::String::fromUTF8(c.entry)), c.matches) << c.search << " in " << c.entry;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SearchMatching,
    testing::Values(MatchCase { "Hi-Hat", "HIHAT open", true }, MatchCase { "Hi-Hat", "hi hat", true },
                    MatchCase { "Hi-Hat", "H.I.H.A.T", true }, MatchCase { "Hi-Hat", "hat", false },
                    MatchCase { "", "", true }, MatchCase { "", "anything", true },
                    MatchCase { "-- !! ..", "Kick 808", true }, // punctuation only: matches everything
                    MatchCase { "808", "Kick-808 long", true }, MatchCase { "kick 9", "Kick 808", false },
                    // Other scripts drop out whole: "Café" compares as "Caf".
                    MatchCase { "caf\xc3\xa9", "CAF\xc3\x89 noir", true }, MatchCase { "\xc3\xa9t\xc3\xa9", "t", true }));

TEST(SearchMatching, NormalisingKeepsAsciiLettersAndDigitsInOrder)
{
    EXPECT_EQ(PryxSearchBar::Normalise("Hi-Hat"), "HiHat");
    EXPECT_EQ(PryxSearchBar::Normalise("F\xe2\x99\xaf m_7 (x)"), "Fm7x");
    EXPECT_EQ(PryxSearchBar::Normalise(" .,;-"), "");

    // Entries longer than the bar's on-stack buffer match the same way.
    PryxSearchBar bar(false);
    bar.SetSearchText("loop");
    EXPECT_TRUE(bar.Matches(juce::String(std::string(300, '.').append("LOOP"))));
    EXPECT_FALSE(bar.Matches(juce::String(std::string(300, 'x'))));
}

struct LayoutCase
{
    int height;
    juce::Rectangle<int> icon, clear, editor;
};

class SearchBarLayout : public testing::TestWithParam<LayoutCase>
{
};

TEST_P(SearchBarLayout, CentresIconAndClearButtonAroundTheEditor)
{
    const auto& c = GetParam();
    PryxSearchBar bar(false);
    bar.setSize(200, c.height);
    EXPECT_EQ(bar.GetIcon().getBounds(), c.icon) << c.height;
    EXPECT_EQ(bar.GetClearButton().getBounds(), c.clear) << c.height;
    EXPECT_EQ(bar.GetEditor().getBounds(), c.editor) << c.height;
}

// Width 200: inner 196, gap 4, icon 16 at x 6, remaining 176, clear button 16 at its end.
INSTANTIATE_TEST_SUITE_P(Heights, SearchBarLayout,
                         testing::Values(LayoutCase { 24, { 6, 4, 16, 16 }, { 182, 4, 16, 16 }, { 22, 2, 160, 20 } },
                                         LayoutCase { 20, { 6, 2, 16, 16 }, { 182, 2, 16, 16 }, { 22, 2, 160, 16 } },
                                         LayoutCase { 16, { 6, 0, 16, 16 }, { 182, 0, 16, 16 }, { 22, 2, 160, 12 } }));

class Hints final : public pz::Utils::Listener<ESearchBarNotificationHint>
{
public:
    explicit Hints(PryxSearchBar& bar) { StartListening(&bar); }
    std::vector<std::pair<ESearchBarNotificationHint, juce::String>> seen;

    bool Saw(ESearchBarNotificationHint hint) const
    {
        return std::any_of(seen.begin(), seen.end(), [hint](const auto& h) { return h.first == hint; });
    }

protected:
    void onNotification(const pz::Utils::Notification<ESearchBarNotificationHint>& n) override
    {
        const auto* text = std::any_cast<juce::String>(&n.data);
        seen.emplace_back(n.hint, text != nullptr ? *text : juce::String("<none>"));
    }
};

class SearchBarOnScreen : public gui_test::InstalledLookAndFeelTest<pz::View::Presentation::PryxSharedLookAndFeel>
{
protected:
    void SetUp() override
    {
        InstalledLookAndFeelTest::SetUp();
        window = gui_test::MakeTopLevel({ 10, 10, 260, 74 });
        bar = std::make_unique<PryxSearchBar>(true);
        bar->setBounds(10, 10, 240, 24);
        window->addAndMakeVisible(*bar);
        hints = std::make_unique<Hints>(*bar);
        gui_test::ShowOnDesktop(*window);
        gui_test::PumpUntil([this] { return bar->GetEditor().hasKeyboardFocus(false); });
    }
    void TearDown() override
    {
        hints.reset();
        bar.reset();
        window.reset();
        gui_test::Pump();
        InstalledLookAndFeelTest::TearDown();
    }

    void Type(const juce::String& text)
    {
        for (auto c : text)
            window->getPeer()->handleKeyPress(juce::KeyPress(static_cast<int>(c), {}, c));
    }
    void Key(int code) { window->getPeer()->handleKeyPress(juce::KeyPress(code)); }
    void Snapshot(const char* name)
    {
        if (const auto folder = juce::SystemStats::getEnvironmentVariable("PRYX_SCREENSHOT_DIR", {}); folder.isNotEmpty())
            gui_test::WritePng(window->createComponentSnapshot(window->getLocalBounds()),
                               juce::File(folder).getChildFile(name));
    }

    std::unique_ptr<juce::Component> window;
    std::unique_ptr<PryxSearchBar> bar;
    std::unique_ptr<Hints> hints;
};

TEST_F(SearchBarOnScreen, ShowsSearchThenTheClearButtonWhileThereIsTextAndClearsOnItsClick)
{
    ASSERT_TRUE(bar->GetEditor().hasKeyboardFocus(false)) << "focus on show";
    EXPECT_EQ(bar->GetEditor().getTextToShowWhenEmpty(), "Search");
    // The editor shows its placeholder only without focus: a second bar shows it.
    PryxSearchBar idle(false);
    idle.setBounds(10, 40, 240, 24);
    window->addAndMakeVisible(idle);
    gui_test::Pump();
    EXPECT_FALSE(bar->GetClearButton().isVisible());
    Snapshot("search-bar-empty.png");

    Type("Hi-Hat");
    ASSERT_TRUE(gui_test::PumpUntil([this] { return bar->GetClearButton().isVisible(); }));
    EXPECT_EQ(bar->GetSearchText(), "Hi-Hat");
    EXPECT_TRUE(bar->Matches(juce::String("HIHAT open")));
    EXPECT_FALSE(bar->Matches(juce::String("hat")));
    ASSERT_FALSE(hints->seen.empty());
    EXPECT_EQ(hints->seen.back(), std::make_pair(ESearchBarNotificationHint::TextChanged, juce::String("Hi-Hat")));
    Snapshot("search-bar-typed.png");

    const auto clear = bar->GetClearButton().getBounds().getCentre().toFloat() + bar->getPosition().toFloat();
    gui_test::Pointer(*window).Click(clear);
    gui_test::Pump();
    EXPECT_TRUE(bar->GetEditor().isEmpty());
    EXPECT_EQ(bar->GetSearchText(), "");
    EXPECT_FALSE(bar->GetClearButton().isVisible());
    EXPECT_TRUE(hints->Saw(ESearchBarNotificationHint::Cleared));
    EXPECT_TRUE(bar->Matches(juce::String("hat")));
    window->removeChildComponent(&idle);
}

TEST_F(SearchBarOnScreen, ArrowKeysReachTheBarWithoutMovingTheCaretWhileOthersEdit)
{
    Type("kick");
    gui_test::Pump();
    Key(juce::KeyPress::leftKey);
    const int caret = bar->GetEditor().getCaretPosition();
    ASSERT_EQ(caret, 3);
    hints->seen.clear();

    Key(juce::KeyPress::downKey);
    Key(juce::KeyPress::upKey);
    EXPECT_EQ(bar->GetEditor().getCaretPosition(), caret);
    EXPECT_EQ(bar->GetEditor().getText(), "kick");
    ASSERT_EQ(hints->seen.size(), 2u);
    EXPECT_EQ(hints->seen[0].first, ESearchBarNotificationHint::DownKey);
    EXPECT_EQ(hints->seen[1].first, ESearchBarNotificationHint::UpKey);

    Key(juce::KeyPress::homeKey);
    EXPECT_EQ(bar->GetEditor().getCaretPosition(), 0);
}

TEST_F(SearchBarOnScreen, EscapeClearsTextButOnAnEmptyBarOnlyReportsItself)
{
    Key(juce::KeyPress::escapeKey);
    gui_test::Pump();
    EXPECT_TRUE(hints->Saw(ESearchBarNotificationHint::EscapePressed));
    EXPECT_FALSE(hints->Saw(ESearchBarNotificationHint::Cleared));

    Type("snare");
    gui_test::Pump();
    hints->seen.clear();
    Key(juce::KeyPress::escapeKey);
    gui_test::Pump();
    EXPECT_TRUE(bar->GetEditor().isEmpty());
    EXPECT_TRUE(hints->Saw(ESearchBarNotificationHint::Cleared));
}

TEST_F(SearchBarOnScreen, SettingTheSameTextAgainBroadcastsNothingAndQuietTextNothingAtAll)
{
    bar->SetSearchText("pad");
    gui_test::Pump();
    EXPECT_FALSE(hints->Saw(ESearchBarNotificationHint::TextChanged)) << "stored before the editor reports it";
    EXPECT_TRUE(bar->GetClearButton().isVisible());

    Type("s");
    gui_test::Pump();
    EXPECT_EQ(hints->seen.back(), std::make_pair(ESearchBarNotificationHint::TextChanged, juce::String("pads")));
    hints->seen.clear();

    bar->SetText("bass");
    bar->SetText({});
    gui_test::Pump();
    EXPECT_TRUE(hints->seen.empty());
    EXPECT_EQ(bar->GetSearchText(), "");
}

TEST_F(SearchBarOnScreen, APlaceholderSetLaterReplacesSearchAndOutlivesAColourRenewal)
{
    bar->SetPlaceholder("Find a loop");
    EXPECT_EQ(bar->GetEditor().getTextToShowWhenEmpty(), "Find a loop");
    bar->UpdateColours();
    EXPECT_EQ(bar->GetPlaceholder(), "Find a loop");
    EXPECT_EQ(bar->GetEditor().findColour(juce::TextEditor::textColourId), bar->GetColour());
}
} // namespace pryx::test::search_bar
