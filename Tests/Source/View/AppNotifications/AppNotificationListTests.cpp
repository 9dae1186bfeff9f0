// The notification list and its rows: sizes, order, the bottom buttons, the options menu with its
// silence choice that lands in the settings when the row goes, and the rows' action buttons.
#include "View/AppNotifications/AppNotificationList.h"

#include "Config/IAppConfig.h"
#include "PryxShared/Platform/Launcher.h"
#include "PryxSharedViews/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace pryx::test::notification_list
{
using View::AppNotifications::AppNotificationComponent;
using View::AppNotifications::AppNotificationList;

struct ActionSpec
{
    juce::String label;
    juce::String link;
    bool dismiss = true;
};

class NotificationListTest : public gui_test::InstalledLookAndFeelTest<pz::View::Presentation::PryxSharedLookAndFeel>
{
protected:
    static void SetUpTestSuite() { GetAppConfig()->Init(); }

    void SetUp() override
    {
        InstalledLookAndFeelTest::SetUp();
        GetAppConfig()->SetNotificationData({});
        GetAppConfig()->SetNotificationPostOverride(false);
        GetAppConfig()->SetAutoShowNotifications(true);
    }

    void TearDown() override
    {
        controller.CloseList();
        gui_test::Pump();
        InstalledLookAndFeelTest::TearDown();
    }

    AppNotificationPtr Post(const juce::String& title, const juce::String& message = {},
                            const std::vector<ActionSpec>& actions = {}, bool silenceable = false)
    {
        auto notice = controller.CreateNotification();
        notice->SetTitle(title);
        notice->SetMessage(message);
        notice->SetSuppressible(silenceable);
        for (const auto& spec : actions)
        {
            auto action = notice->AddAction();
            action->SetLabel(spec.label);
            action->SetUrl(juce::URL(spec.link));
            action->SetDismissOnClick(spec.dismiss);
            action->SetCallback([this, label = spec.label] { calledBack.add(label); });
        }
        controller.PostNotification(notice);
        return notice;
    }

    static juce::StringArray RowTitles(AppNotificationList& list)
    {
        juce::StringArray titles;
        for (int i = 0; i < list.GetNumRows(); ++i)
            titles.add(list.GetRow(i).GetNotification()->GetTitle());
        return titles;
    }

    static juce::StringArray MenuTexts(AppNotificationComponent& row)
    {
        juce::PopupMenu menu;
        row.FillCloseMenu(menu);
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (! it.getItem().isSeparator)
                texts.add(it.getItem().text);
        return texts;
    }

    AppNotificationController controller;
    juce::StringArray calledBack;
};

TEST_F(NotificationListTest, EmptyListIsSmallAndSaysSo)
{
    AppNotificationList list(controller);
    EXPECT_EQ(list.getWidth(), 350);
    EXPECT_EQ(list.getHeight(), 75);
    EXPECT_FALSE(list.GetViewport().isVisible());
    EXPECT_FALSE(list.GetClearAllButton().isEnabled());
    // The buttons share the bottom 30 pixels, "Do Not Disturb" on the left, "Clear All" on the right.
    EXPECT_EQ(list.GetDoNotDisturbButton().getBounds().getPosition(), juce::Point<int>(0, 45));
    EXPECT_EQ(list.GetClearAllButton().getRight(), 350);
    EXPECT_EQ(list.GetClearAllButton().getHeight(), 30);
}

TEST_F(NotificationListTest, HeightAddsRowsSpacingAndButtonBand)
{
    struct Case
    {
        std::vector<int> rows;
        int height;
    };
    for (const auto& c : { Case { {}, 75 }, Case { { 45, 80, 60 }, 235 }, Case { { 10 }, 75 }, Case { { 45 }, 85 } })
        EXPECT_EQ(AppNotificationList::HeightFor(c.rows), c.height) << c.rows.size() << " rows";

    // Real rows: 45 without actions, 80 with, when the message is empty; a message adds its lines.
    Post("plain");
    Post("with action", {}, { { "Retry", {}, true } });
    Post("with message", "The device went away.");
    AppNotificationList list(controller);
    ASSERT_EQ(RowTitles(list), juce::StringArray({ "with message", "with action", "plain" }));
    EXPECT_GT(list.GetRow(0).getHeight(), 45);
    EXPECT_EQ(list.GetRow(1).getHeight(), 80);
    EXPECT_EQ(list.GetRow(2).getHeight(), 45);
    EXPECT_EQ(list.getHeight(), 4 * 5 + 125 + list.GetRow(0).getHeight() + 30);
    EXPECT_EQ(list.getWidth(), 350);
    EXPECT_TRUE(list.GetViewport().isVisible());
    EXPECT_TRUE(list.GetClearAllButton().isEnabled());
    EXPECT_EQ(list.GetViewport().getHeight(), list.getHeight() - 30);
}

TEST_F(NotificationListTest, FollowsTheControllerNewestFirst)
{
    Post("first");
    AppNotificationList list(controller);
    Post("second");
    auto third = Post("third");
    gui_test::Pump();
    EXPECT_EQ(RowTitles(list), juce::StringArray({ "third", "second", "first" }));

    controller.RemoveNotification(third);
    gui_test::Pump();
    EXPECT_EQ(RowTitles(list), juce::StringArray({ "second", "first" }));

    controller.RemoveAll(false);
    gui_test::Pump();
    EXPECT_EQ(list.GetNumRows(), 0);
    EXPECT_EQ(list.getHeight(), 75);
    EXPECT_FALSE(list.GetClearAllButton().isEnabled());
}

// How often "Silence this notification in the future" is chosen before the list goes.
class SilenceChoices : public NotificationListTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(SilenceChoices, AnOddNumberSilencesWhenTheListGoes)
{
    const int choices = GetParam();
    auto notice = Post("No Armed Tracks", "Arm a track.", {}, true);
    const auto idText = notice->GetId().toString();
    {
        AppNotificationList list(controller);
        auto& row = list.GetRow(0);
        for (int i = 0; i < choices; ++i)
        {
            EXPECT_TRUE(MenuTexts(row).contains(i % 2 == 0 ? "Silence this notification in the future"
                                                           : "Unsilence this notification"));
            row.MenuItemChosen(AppNotificationComponent::SilenceItem);
        }
        // Nothing is stored while the row lives.
        EXPECT_EQ(GetAppConfig()->GetSuppressedNotifications().size(), 0u);
    }
    const bool silenced = choices % 2 == 1;
    EXPECT_EQ(GetAppConfig()->IsNotificationSuppressed(idText), silenced);
    // Stored as 32 lower-case hex digits; a dashed spelling of the id is recognised too.
    if (silenced)
    {
        EXPECT_EQ(GetAppConfig()->GetSuppressedNotifications(), std::vector<juce::String> { idText });
        EXPECT_EQ(idText.length(), 32);
        EXPECT_TRUE(GetAppConfig()->IsNotificationSuppressed(notice->GetId().toDashedString()));
    }
}

INSTANTIATE_TEST_SUITE_P(NotificationList, SilenceChoices, ::testing::Values(0, 1, 2, 3));

TEST_F(NotificationListTest, SilencingAgainAfterReopeningKeepsOneEntry)
{
    GetAppConfig()->SetNotificationData("0123abcd");
    auto notice = Post("Scan failed", {}, {}, true);
    for (int round = 0; round < 3; ++round)
    {
        AppNotificationList list(controller);
        list.GetRow(0).MenuItemChosen(AppNotificationComponent::SilenceItem);
    }
    EXPECT_EQ(GetAppConfig()->GetSuppressedNotifications(),
              (std::vector<juce::String> { "0123abcd", notice->GetId().toString() }));

    // Once silenced, posting the same notice again is dropped.
    controller.RemoveAll(false);
    controller.PostNotification(notice);
    EXPECT_TRUE(controller.IsEmpty());
}

TEST_F(NotificationListTest, MenuOffersSilenceOnlyForSilenceableNotices)
{
    Post("Plain", "body");
    Post("Quiet", "body", {}, true);
    AppNotificationList list(controller);
    auto& quiet = list.GetRow(0);
    auto& plain = list.GetRow(1);
    EXPECT_EQ(MenuTexts(quiet), juce::StringArray({ "Copy text", "Silence this notification in the future", "Close" }));
    EXPECT_EQ(MenuTexts(plain), juce::StringArray({ "Copy text", "Close" }));

    plain.MenuItemChosen(AppNotificationComponent::SilenceItem);
    EXPECT_FALSE(plain.IsSilencedWhenDiscarded());

    plain.MenuItemChosen(AppNotificationComponent::CopyTextItem);
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "Plain\n\nbody");

    quiet.MenuItemChosen(AppNotificationComponent::CloseItem);
    gui_test::Pump();
    ASSERT_EQ(controller.GetCount(), 1);
    EXPECT_EQ(controller.GetNotification(0)->GetTitle(), "Plain");
}

TEST_F(NotificationListTest, RowWithoutNoticeIgnoresEverything)
{
    AppNotificationComponent row(controller);
    row.SetNotification(nullptr);
    juce::PopupMenu menu;
    row.FillCloseMenu(menu);
    EXPECT_EQ(menu.getNumItems(), 0);
    row.MenuItemChosen(AppNotificationComponent::SilenceItem);
    row.Close();
    EXPECT_FALSE(row.IsSilencedWhenDiscarded());
    row.setSize(100, 40);
    gui_test::Paint(100, 40, [&row](juce::Graphics& g) { row.paint(g); });
}

// Action buttons clicked with the pointer in a shown list.
struct ActionCase
{
    const char* name;
    juce::String link;
    bool dismiss;
    bool launched;
};

class ActionButtons : public NotificationListTest, public ::testing::WithParamInterface<ActionCase>
{
};

TEST_P(ActionButtons, DismissOpenWebLinksAndCallBack)
{
    const auto& c = GetParam();
    juce::StringArray launches;
    pz::Platform::Launcher::ScopedLaunchFunction fake([&launches](const juce::StringArray& arguments) {
        launches.add(arguments.joinIntoString(" "));
        return true;
    });

    Post("Other notice");
    Post("No Output Device Selected", "Pick one.", { { "Help", {}, false }, { "Open Preferences", c.link, c.dismiss } });
    AppNotificationList list(controller);
    list.setTopLeftPosition(100, 100);
    gui_test::ShowOnDesktop(list);
    ASSERT_TRUE(gui_test::PumpUntil([&list] { return list.GetRow(0).getWidth() == 350; }));

    auto& row = list.GetRow(0);
    ASSERT_EQ(row.GetNumActionButtons(), 2);
    // Right-aligned in their given order, 7 pixels in from the right edge.
    EXPECT_LT(row.GetActionButton(0).getRight(), row.GetActionButton(1).getX());
    EXPECT_EQ(row.GetActionButton(1).getRight(), 350 - 7);
    EXPECT_EQ(row.GetCloseButton().getBounds(), juce::Rectangle<int>(314, 5, 36, 15));

    const auto centre = list.getLocalPoint(&row.GetActionButton(1), row.GetActionButton(1).getLocalBounds().getCentre());
    gui_test::Pointer pointer(list);
    pointer.Click(centre.toFloat());
    gui_test::Pump();

    EXPECT_EQ(calledBack, juce::StringArray({ "Open Preferences" }));
    EXPECT_EQ(controller.GetCount(), c.dismiss ? 1 : 2);
    EXPECT_EQ(launches, c.launched ? juce::StringArray({ "xdg-open " + c.link }) : juce::StringArray());
    list.removeFromDesktop();
}

INSTANTIATE_TEST_SUITE_P(
    NotificationList, ActionButtons,
    ::testing::Values(ActionCase { "WebLinkDismisses", "https://example.com/help?a=1&b=2", true, true },
                      ActionCase { "PlainHttpKeeps", "http://example.com/x", false, true },
                      ActionCase { "FileLinkIsNotOpened", "file:///etc/passwd", true, false },
                      ActionCase { "ProgramLinkIsNotOpened", "javascript:alert(1)", true, false },
                      ActionCase { "NoLink", "", true, false }),
    [](const ::testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

TEST_F(NotificationListTest, BottomButtonsClearAndSilenceWithThePointer)
{
    Post("one");
    Post("two");
    AppNotificationList list(controller);
    list.setTopLeftPosition(100, 100);
    gui_test::ShowOnDesktop(list);
    gui_test::Pointer pointer(list);
    const auto centreOf = [&list](juce::Component& c) { return list.getLocalPoint(&c, c.getLocalBounds().getCentre()).toFloat(); };

    EXPECT_FALSE(list.GetDoNotDisturbButton().getToggleState());
    pointer.Click(centreOf(list.GetDoNotDisturbButton()));
    EXPECT_TRUE(list.GetDoNotDisturbButton().getToggleState());
    EXPECT_FALSE(GetAppConfig()->GetAutoShowNotifications());
    pointer.Click(centreOf(list.GetDoNotDisturbButton()));
    EXPECT_TRUE(GetAppConfig()->GetAutoShowNotifications());

    pointer.Click(centreOf(list.GetClearAllButton()));
    gui_test::Pump();
    EXPECT_TRUE(controller.IsEmpty());
    EXPECT_EQ(list.getHeight(), 75);
    list.removeFromDesktop();

    // A new list starts from the stored setting.
    GetAppConfig()->SetAutoShowNotifications(false);
    AppNotificationList quiet(controller);
    EXPECT_TRUE(quiet.GetDoNotDisturbButton().getToggleState());
}
} // namespace pryx::test::notification_list
