// The title bar's bell: its badge follows the held notices, and clicking it with the pointer opens
// and closes the notification list in its call-out box. Writes PNGs of both to /tmp.
#include "View/NotificationsButton.h"

#include "Config/IAppConfig.h"
#include "PryxShared/Platform/Launcher.h"
#include "PryxSharedViews/GuiTestSupport.h"
#include "View/AppNotifications/AppNotificationList.h"

#include <gtest/gtest.h>

namespace pryx::test::notifications_button
{
using View::NotificationsButton;
using View::AppNotifications::AppNotificationList;

// Whether the picture holds a pixel of this colour.
bool Shows(const juce::Image& image, juce::Colour colour)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (gui_test::CountsAs(image.getPixelAt(x, y), colour, 3))
                return true;
    return false;
}

juce::Image IconOf(const NotificationsButton& button)
{
    return gui_test::Paint(64, 64, [&button](juce::Graphics& g) {
        if (auto* icon = button.GetStateImage(NotificationsButton::NormalImage))
            icon->drawWithin(g, { 0.0f, 0.0f, 64.0f, 64.0f }, juce::RectanglePlacement::centred, 1.0f);
    });
}

// The list inside the open call-out box, found among the desktop's windows.
AppNotificationList* OpenList()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*>(desktop.getComponent(i)))
            for (auto* child : box->getChildren())
                if (auto* list = dynamic_cast<AppNotificationList*>(child))
                    return list;
    return nullptr;
}

class NotificationsButtonTest : public gui_test::InstalledLookAndFeelTest<pz::View::Presentation::PryxSharedLookAndFeel>
{
protected:
    static void SetUpTestSuite() { GetAppConfig()->Init(); }

    void SetUp() override
    {
        InstalledLookAndFeelTest::SetUp();
        GetAppConfig()->SetNotificationData({});
        GetAppConfig()->SetAutoShowNotifications(true);
        window = gui_test::MakeTopLevel({ 200, 200, 300, 25 });
        button = std::make_unique<NotificationsButton>(&controller);
        window->addAndMakeVisible(*button);
        // Where the title bar puts it: 23 wide, 2 down, 10 from the right edge.
        button->setBounds(267, 2, 23, 21);
        gui_test::ShowOnDesktop(*window);
    }

    void TearDown() override
    {
        controller.CloseList();
        button.reset();
        window.reset();
        InstalledLookAndFeelTest::TearDown();
    }

    AppNotificationPtr Post(const juce::String& title, const juce::String& message, const juce::String& action = {})
    {
        auto notice = controller.CreateNotification();
        notice->SetTitle(title);
        notice->SetMessage(message);
        if (action.isNotEmpty())
            notice->AddAction()->SetLabel(action);
        controller.PostNotification(notice);
        return notice;
    }

    void ClickBell()
    {
        gui_test::Pointer pointer(*window);
        pointer.Click(window->getLocalPoint(button.get(), button->getLocalBounds().getCentre()).toFloat());
    }

    AppNotificationController controller;
    std::unique_ptr<juce::Component> window;
    std::unique_ptr<NotificationsButton> button;
};

TEST_F(NotificationsButtonTest, BadgeFollowsTheHeldNotices)
{
    const juce::Colour badge(NotificationsButton::BadgeColour);
    EXPECT_FALSE(button->IsShowingBadge());
    EXPECT_FALSE(Shows(IconOf(*button), badge));

    auto notice = Post("No Armed Tracks", "Arm a track.");
    gui_test::Pump();
    EXPECT_TRUE(button->IsShowingBadge());
    const auto withBadge = IconOf(*button);
    EXPECT_TRUE(Shows(withBadge, badge));
    // The placeholder colour never reaches the screen.
    EXPECT_FALSE(Shows(withBadge, juce::Colour(0xFF123456u)));

    auto bar = window->createComponentSnapshot(window->getLocalBounds(), true, 4.0f);
    gui_test::WritePng(bar, juce::File("/tmp/pryx-bell-badge.png"));

    controller.RemoveNotification(notice);
    gui_test::Pump();
    EXPECT_FALSE(button->IsShowingBadge());
    EXPECT_FALSE(Shows(IconOf(*button), badge));
}

TEST_F(NotificationsButtonTest, ClickOpensAndClosesTheList)
{
    EXPECT_EQ(button->getTooltip(), "Show Notifications");
    ClickBell();
    ASSERT_TRUE(gui_test::PumpUntil([this] { return controller.IsListShown() && button->getToggleState(); }));
    auto* list = OpenList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getWidth(), 350);
    EXPECT_EQ(list->getHeight(), 75);
    EXPECT_EQ(button->getTooltip(), "Hide Notifications");
    gui_test::WritePng(list->getParentComponent()->createComponentSnapshot(list->getParentComponent()->getLocalBounds()),
                       juce::File("/tmp/pryx-notifications-empty.png"));

    // Posted while open: the list grows, newest first.
    Post("Plug-in scan finished", "12 new plug-ins were found.");
    Post("No Output Device Selected", "Please select an output device in Preferences to enable playback",
         "Open Preferences");
    Post("No Armed Tracks", "To record, click the target track's header or arm the track.", "Record Anyway");
    ASSERT_TRUE(gui_test::PumpUntil([] { return OpenList() != nullptr && OpenList()->GetNumRows() == 3; }));
    list = OpenList();
    EXPECT_EQ(list->GetRow(0).GetNotification()->GetTitle(), "No Armed Tracks");
    gui_test::Pump(100);
    auto* box = list->getParentComponent();
    gui_test::WritePng(box->createComponentSnapshot(box->getLocalBounds()), juce::File("/tmp/pryx-notifications-open.png"));

    ClickBell();
    ASSERT_TRUE(gui_test::PumpUntil([this] { return ! controller.IsListShown(); }));
    EXPECT_FALSE(button->getToggleState());
    EXPECT_EQ(button->getTooltip(), "Show Notifications");
    EXPECT_EQ(OpenList(), nullptr);
}

TEST_F(NotificationsButtonTest, ClearAllClosesTheBoxAndDropsTheBadge)
{
    Post("One", "first");
    ClickBell();
    ASSERT_TRUE(gui_test::PumpUntil([] { return OpenList() != nullptr; }));
    auto* list = OpenList();
    auto* box = list->getParentComponent();
    gui_test::Pointer pointer(*box);
    auto& clear = list->GetClearAllButton();
    pointer.Click(box->getLocalPoint(&clear, clear.getLocalBounds().getCentre()).toFloat());

    ASSERT_TRUE(gui_test::PumpUntil([this] { return ! controller.IsListShown(); }));
    EXPECT_TRUE(controller.IsEmpty());
    EXPECT_FALSE(button->IsShowingBadge());
    EXPECT_FALSE(button->getToggleState());
}

TEST_F(NotificationsButtonTest, OpensEvenWithDoNotDisturbOn)
{
    GetAppConfig()->SetAutoShowNotifications(false);
    ClickBell();
    ASSERT_TRUE(gui_test::PumpUntil([this] { return controller.IsListShown(); }));
    ASSERT_NE(OpenList(), nullptr);
    EXPECT_TRUE(OpenList()->GetDoNotDisturbButton().getToggleState());
}

TEST_F(NotificationsButtonTest, SilenceChosenInTheOpenListIsStoredWhenItCloses)
{
    auto notice = Post("No Armed Tracks", "Arm a track.");
    notice->SetSuppressible(true);
    ClickBell();
    ASSERT_TRUE(gui_test::PumpUntil([] { return OpenList() != nullptr; }));
    OpenList()->GetRow(0).MenuItemChosen(View::AppNotifications::AppNotificationComponent::SilenceItem);
    EXPECT_TRUE(GetAppConfig()->GetSuppressedNotifications().empty());

    ClickBell();
    ASSERT_TRUE(gui_test::PumpUntil([this] { return ! controller.IsListShown(); }));
    EXPECT_EQ(GetAppConfig()->GetSuppressedNotifications(), std::vector<juce::String> { notice->GetId().toString() });
}

TEST_F(NotificationsButtonTest, LastNoticeDismissedByItsActionClosesTheBoxAndStillOpensTheLink)
{
    juce::StringArray launches;
    pz::Platform::Launcher::ScopedLaunchFunction fake([&launches](const juce::StringArray& arguments) {
        launches.add(arguments.joinIntoString(" "));
        return true;
    });
    auto notice = controller.CreateNotification();
    notice->SetTitle("Update available");
    auto action = notice->AddAction();
    action->SetLabel("Download");
    action->SetUrl(juce::URL("https://example.com/get"));
    action->SetDismissOnClick(true);
    controller.PostNotification(notice);

    ClickBell();
    ASSERT_TRUE(gui_test::PumpUntil([] { return OpenList() != nullptr && OpenList()->GetRow(0).getWidth() > 0; }));
    auto* list = OpenList();
    auto* box = list->getParentComponent();
    auto& download = list->GetRow(0).GetActionButton(0);
    gui_test::Pointer pointer(*box);
    pointer.Click(box->getLocalPoint(&download, download.getLocalBounds().getCentre()).toFloat());

    ASSERT_TRUE(gui_test::PumpUntil([this] { return ! controller.IsListShown(); }));
    EXPECT_TRUE(controller.IsEmpty());
    EXPECT_EQ(launches, juce::StringArray({ "xdg-open https://example.com/get" }));
}
} // namespace pryx::test::notifications_button
