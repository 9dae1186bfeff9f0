#include "Config/IAppConfig.h"
#include "Notifications/AppNotification.h"
#include "Notifications/AppNotificationController.h"

#include <gtest/gtest.h>

#include <thread>

namespace pryx
{
namespace
{
void Pump(int ms = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

class HintRecorder : public pz::Utils::UIListener<EAppNotificationHint>
{
public:
    explicit HintRecorder(AppNotificationController& controller) { StartListening(&controller); }
    std::vector<EAppNotificationHint> hints;

protected:
    void onNotification(const pz::Utils::Notification<EAppNotificationHint>& notification) override
    {
        hints.push_back(notification.hint);
    }
};

class AppNotifications : public testing::Test
{
protected:
    static void SetUpTestSuite() { GetAppConfig()->Init(); }

    void SetUp() override
    {
        GetAppConfig()->SetNotificationData({});
        GetAppConfig()->SetNotificationPostOverride(false);
        GetAppConfig()->SetAutoShowNotifications(true);
    }

    AppNotificationPtr Make(const juce::String& title, int kind = 0)
    {
        auto notice = controller.CreateNotification();
        notice->SetTitle(title);
        notice->SetKind(kind);
        return notice;
    }

    static std::vector<juce::String> Titles(const AppNotificationController& c)
    {
        std::vector<juce::String> titles;
        for (const auto& n : c.GetNotifications())
            titles.push_back(n->GetTitle());
        return titles;
    }

    AppNotificationController controller;
};

TEST_F(AppNotifications, SameIdReplacesAndMovesToTheEnd)
{
    HintRecorder recorder(controller);
    const juce::Uuid dropoutId;
    auto first = Make("dropout 1");
    first->SetId(dropoutId);
    controller.PostNotification(first);
    controller.PostNotification(Make("plug-in failed"));
    auto second = Make("dropout 2");
    second->SetId(dropoutId);
    controller.PostNotification(second);

    EXPECT_EQ(Titles(controller), (std::vector<juce::String> { "plug-in failed", "dropout 2" }));
    EXPECT_EQ(controller.FindNotification(dropoutId), second);
    EXPECT_EQ(controller.GetNotification(0)->GetTitle(), "plug-in failed");
    EXPECT_EQ(controller.GetNotification(-1), nullptr);
    EXPECT_EQ(controller.GetNotification(controller.GetCount()), nullptr);
    EXPECT_EQ(controller.FindNotification(juce::Uuid()), nullptr);

    Pump();
    EXPECT_EQ(recorder.hints, std::vector<EAppNotificationHint>(3, EAppNotificationHint::NotificationsChanged));
}

TEST_F(AppNotifications, SuppressedIdIsDroppedUnlessOverridden)
{
    HintRecorder recorder(controller);
    auto notice = Make("catalog unreadable");
    notice->SetSuppressible(true);
    GetAppConfig()->SetNotificationData("0123 " + notice->GetId().toString() + "\tabcd");

    controller.PostNotification(notice);
    EXPECT_TRUE(controller.IsEmpty());
    Pump();
    EXPECT_TRUE(recorder.hints.empty());

    // Ids compare as UUIDs: capitals and dashes still name the same notice, another id does not.
    for (const auto& written : { notice->GetId().toString().toUpperCase(), notice->GetId().toDashedString() })
    {
        GetAppConfig()->SetNotificationData(written);
        controller.PostNotification(notice);
        EXPECT_TRUE(controller.IsEmpty()) << written;
    }
    GetAppConfig()->SetNotificationData(juce::Uuid().toDashedString());
    controller.PostNotification(notice);
    EXPECT_EQ(controller.GetCount(), 1);
    controller.RemoveAll(false);

    // A notice that cannot be silenced ignores the list.
    GetAppConfig()->SetNotificationData(notice->GetId().toString());
    notice->SetSuppressible(false);
    controller.PostNotification(notice);
    EXPECT_EQ(controller.GetCount(), 1);
    controller.RemoveAll(false);

    notice->SetSuppressible(true);
    GetAppConfig()->SetNotificationPostOverride(true);
    controller.PostNotification(notice);
    EXPECT_EQ(controller.GetCount(), 1);
}

TEST_F(AppNotifications, RemoveAllKeepsKindOneWhenAsked)
{
    controller.PostNotification(Make("a", 0));
    controller.PostNotification(Make("b", 1));
    controller.PostNotification(Make("c", 2));
    controller.PostNotification(Make("d", 1));

    controller.RemoveAll(true);
    EXPECT_EQ(Titles(controller), (std::vector<juce::String> { "b", "d" }));

    controller.RemoveAll(false);
    EXPECT_TRUE(controller.IsEmpty());
}

TEST_F(AppNotifications, RemoveTakesOnlyThatVeryNotice)
{
    auto a = Make("a");
    auto copyOfA = Make("a");
    controller.PostNotification(a);
    controller.PostNotification(copyOfA);
    controller.RemoveNotification(copyOfA);
    controller.RemoveNotification(nullptr);
    EXPECT_EQ(controller.GetNotifications(), std::vector<AppNotificationPtr> { a });
}

TEST_F(AppNotifications, ReadState)
{
    auto a = Make("a");
    controller.PostNotification(a);
    controller.PostNotification(Make("b"));
    EXPECT_EQ(controller.GetUnreadCount(), 2);
    controller.MarkRead(a);
    EXPECT_EQ(controller.GetUnreadCount(), 1);
    EXPECT_TRUE(a->IsRead());
    controller.MarkAllRead();
    EXPECT_EQ(controller.GetUnreadCount(), 0);
}

TEST_F(AppNotifications, AutoDismissRemovesTheNoticeAfterItsTime)
{
    auto notice = std::make_shared<AppNotification>(&controller, 40);
    controller.PostNotification(controller.CreateNotification());
    controller.PostNotification(notice);
    notice->SetAutoDismiss(true);
    EXPECT_EQ(controller.GetCount(), 2);

    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    while (controller.GetCount() == 2 && juce::Time::getMillisecondCounter() < deadline)
        Pump(10);
    EXPECT_EQ(controller.GetCount(), 1);
    EXPECT_EQ(controller.FindNotification(notice->GetId()), nullptr);

    // Turned off before its time: it stays.
    auto kept = std::make_shared<AppNotification>(&controller, 20);
    controller.PostNotification(kept);
    kept->SetAutoDismiss(true);
    kept->SetAutoDismiss(false);
    Pump(80);
    EXPECT_EQ(controller.FindNotification(kept->GetId()), kept);
}

TEST_F(AppNotifications, PostingFromAnotherThreadIsSafe)
{
    HintRecorder recorder(controller);
    std::thread poster([this] {
        for (int i = 0; i < 20; ++i)
        {
            auto notice = controller.CreateNotification();
            notice->SetShowImmediately(true); // never runs the loop off the message thread
            controller.PostNotification(notice);
        }
    });
    for (int i = 0; i < 20; ++i)
        controller.GetUnreadCount();
    poster.join();
    EXPECT_EQ(controller.GetCount(), 20);
    Pump();
    EXPECT_EQ(recorder.hints.size(), 20u);
}

// The pop-up list, with a main window holding the notifications button.
class NotificationList : public AppNotifications
{
protected:
    void SetUp() override
    {
        AppNotifications::SetUp();
        window = std::make_unique<juce::DocumentWindow>("Main", juce::Colours::black, 0);
        window->setContentNonOwned(&content, false);
        window->setBounds(50, 50, 400, 300);
        content.addAndMakeVisible(button);
        button.setBounds(300, 10, 30, 20);
        window->setVisible(true);
        controller.SetListViewFactory([] {
            auto list = std::make_unique<juce::Component>("list");
            list->setSize(200, 100);
            return list;
        });
        controller.SetAnchorComponent(&button);
    }
    void TearDown() override
    {
        controller.CloseList();
        controller.SetAnchorComponent(nullptr);
        window.reset();
    }

    juce::Component content { "content" };
    juce::Component button { "button" };
    std::unique_ptr<juce::DocumentWindow> window;
};

TEST_F(NotificationList, OpensOnlyWhenForcedWhileAutoShowIsOff)
{
    ASSERT_TRUE(button.isShowing());
    controller.SetAutoShow(false);
    EXPECT_FALSE(controller.GetAutoShow());

    controller.PostNotification(Make("a"), true, false);
    Pump();
    EXPECT_FALSE(controller.IsListShown());
    EXPECT_EQ(controller.GetUnreadCount(), 1);

    HintRecorder recorder(controller);
    controller.PostNotification(Make("b"), true, true);
    Pump();
    ASSERT_TRUE(controller.IsListShown());
    // Opening the list reads every notice: hint 1, then hint 0.
    EXPECT_EQ(controller.GetUnreadCount(), 0);
    const std::vector<EAppNotificationHint> expected { EAppNotificationHint::NotificationsChanged,
                                                       EAppNotificationHint::ListShownChanged,
                                                       EAppNotificationHint::NotificationsChanged };
    EXPECT_EQ(recorder.hints, expected);
    EXPECT_TRUE(controller.IsInListOrAnchor(&button));
    EXPECT_FALSE(controller.IsInListOrAnchor(&content));

    // Removing the last notice hides the list.
    controller.RemoveAll(false);
    Pump();
    EXPECT_FALSE(controller.IsListShown());
}

TEST_F(NotificationList, StaysClosedBeforeStartUpCompletes)
{
    bool started = false;
    AppNotificationController gated([&started] { return started; });
    gated.SetListViewFactory([] { return std::make_unique<juce::Component>(); });
    gated.SetAnchorComponent(&button);

    gated.PostNotification(gated.CreateNotification(), true, true);
    Pump();
    EXPECT_FALSE(gated.IsListShown());

    started = true;
    gated.ToggleList(true);
    Pump();
    EXPECT_TRUE(gated.IsListShown());
    gated.ToggleList(true);
    Pump();
    EXPECT_FALSE(gated.IsListShown());
}

TEST_F(NotificationList, HiddenAnchorHidesTheList)
{
    controller.PostNotification(Make("a"), true, false);
    Pump();
    ASSERT_TRUE(controller.IsListShown());
    button.setVisible(false);
    Pump();
    EXPECT_FALSE(controller.IsListShown());

    // Without an anchor there is nothing to point at.
    controller.SetAnchorComponent(nullptr);
    controller.ShowList(true);
    Pump();
    EXPECT_FALSE(controller.IsListShown());
}
} // namespace
} // namespace pryx
