#include "Notifications/AppNotificationController.h"

#include "Config/IAppConfig.h"
#include "Notifications/AppNotification.h"
#include "PryxShared/View/Utils/FindMainDocumentWindow.h"

#include <algorithm>
#include <mutex>

namespace pryx
{
namespace
{
constexpr int ShowImmediatelyLoopMs = 10;

bool IsSuppressed(const IAppNotification& notification)
{
    auto* config = GetAppConfig();
    if (config == nullptr || config->GetNotificationPostOverride())
        return false;
    return config->IsNotificationSuppressed(notification.GetId().toString());
}
} // namespace

AppNotificationController::AppNotificationController(StartupQuery startupQuery)
    : isStartupComplete(std::move(startupQuery))
{
    // Notices made on other threads take weak references to us; create the shared master now.
    masterReference.getSharedPointer(this);
}

AppNotificationController::~AppNotificationController()
{
    CloseList();
    StopWatching(anchor.getComponent());
    StopWatching(anchorTop.getComponent());
}

void AppNotificationController::CloseList()
{
    box.reset();
    listView.reset();
}

bool AppNotificationController::IsEmpty() const
{
    std::shared_lock guard(listLock);
    return notifications.empty();
}

int AppNotificationController::GetCount() const
{
    std::shared_lock guard(listLock);
    return static_cast<int>(notifications.size());
}

int AppNotificationController::GetUnreadCount() const
{
    std::shared_lock guard(listLock);
    return static_cast<int>(std::count_if(notifications.begin(), notifications.end(),
                                          [](const auto& n) { return n->IsUnread(); }));
}

std::shared_ptr<IAppNotification> AppNotificationController::CreateNotification()
{
    return std::make_shared<AppNotification>(this);
}

void AppNotificationController::PostNotification(const AppNotificationPtr& notification, bool showList, bool force)
{
    if (notification == nullptr)
        return;
    if (notification->IsSuppressible() && IsSuppressed(*notification))
        return;

    {
        std::unique_lock guard(listLock);
        const auto id = notification->GetId();
        std::erase_if(notifications, [&id](const auto& held) { return held->GetId() == id; });
        notifications.push_back(notification);
    }

    if (showList)
        ShowList(force);
    BroadcastDetached(EAppNotificationHint::NotificationsChanged);

    // Lets the views show the notice while the poster keeps the message thread busy. Running the
    // loop from any other thread would dispatch messages off the message thread.
    if (notification->IsShowImmediately())
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
            mm->runDispatchLoopUntil(ShowImmediatelyLoopMs);
}

AppNotificationPtr AppNotificationController::GetNotification(int index) const
{
    std::shared_lock guard(listLock);
    if (index < 0 || index >= static_cast<int>(notifications.size()))
        return {};
    return notifications[static_cast<size_t>(index)];
}

AppNotificationPtr AppNotificationController::FindNotification(const juce::Uuid& id) const
{
    std::shared_lock guard(listLock);
    for (const auto& held : notifications)
        if (held->GetId() == id)
            return held;
    return {};
}

std::vector<AppNotificationPtr> AppNotificationController::GetNotifications() const
{
    std::shared_lock guard(listLock);
    return notifications;
}

void AppNotificationController::MarkRead(const AppNotificationPtr& notification)
{
    if (notification == nullptr)
        return;
    {
        std::unique_lock guard(listLock);
        notification->MarkRead();
    }
    BroadcastDetached(EAppNotificationHint::NotificationsChanged);
}

void AppNotificationController::MarkAllRead()
{
    {
        std::unique_lock guard(listLock);
        for (const auto& held : notifications)
            held->MarkRead();
    }
    BroadcastDetached(EAppNotificationHint::NotificationsChanged);
}

void AppNotificationController::RemoveNotification(const AppNotificationPtr& notification)
{
    if (notification == nullptr)
        return;
    bool nowEmpty = false;
    {
        std::unique_lock guard(listLock);
        std::erase(notifications, notification);
        nowEmpty = notifications.empty();
    }
    if (nowEmpty)
        HideList();
    BroadcastDetached(EAppNotificationHint::NotificationsChanged);
}

void AppNotificationController::RemoveAll(bool keepKind1)
{
    bool nowEmpty = false;
    {
        std::unique_lock guard(listLock);
        if (keepKind1)
            std::erase_if(notifications, [](const auto& held) { return held->GetKind() != 1; });
        else
            notifications.clear();
        nowEmpty = notifications.empty();
    }
    if (nowEmpty)
        HideList();
    BroadcastDetached(EAppNotificationHint::NotificationsChanged);
}

void AppNotificationController::Expire(const AppNotificationPtr& notification)
{
    if (notification == nullptr)
        return;
    // A notice the user is looking at stays until the user removes it.
    if (notification->IsAutoDismiss() && box != nullptr && box->isMouseOver(true))
    {
        notification->SetAutoDismiss(false);
        return;
    }
    RemoveNotification(notification);
}

bool AppNotificationController::IsListShown() const
{
    return box != nullptr;
}

void AppNotificationController::ShowList(bool force)
{
    if (! force && ! GetAutoShow())
        return;
    if (isStartupComplete && ! isStartupComplete())
        return;

    juce::WeakReference<AppNotificationController> self(this);
    juce::MessageManager::callAsync([self] {
        if (auto* controller = self.get())
            controller->OpenOrRepointList();
    });
}

void AppNotificationController::OpenOrRepointList()
{
    if (anchor == nullptr || ! anchor->isShowing())
        return;

    const auto screenArea = anchor->getScreenBounds();
    if (box != nullptr)
    {
        if (auto* parent = box->getParentComponent())
            box->updatePosition(parent->getLocalArea(nullptr, screenArea), parent->getLocalBounds());
        else if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(screenArea))
            box->updatePosition(screenArea, display->userArea);
    }
    else
    {
        if (! listViewFactory)
            return;
        listView = listViewFactory();
        if (listView == nullptr)
            return;
        auto* parent = pz::View::FindMainDocumentWindow();
        const auto area = parent != nullptr ? parent->getLocalArea(nullptr, screenArea) : screenArea;
        box = std::make_unique<juce::CallOutBox>(*listView, area, parent);
        box->setVisible(true);
    }

    BroadcastDetached(EAppNotificationHint::ListShownChanged);
    MarkAllRead();
}

void AppNotificationController::ToggleList(bool force)
{
    if (IsListShown())
        HideList();
    else
        ShowList(force);
}

void AppNotificationController::HideList()
{
    juce::WeakReference<AppNotificationController> self(this);
    juce::MessageManager::callAsync([self] {
        if (auto* controller = self.get(); controller != nullptr && controller->box != nullptr)
        {
            controller->DeleteList();
            controller->BroadcastDetached(EAppNotificationHint::ListShownChanged);
        }
    });
}

void AppNotificationController::DeleteList()
{
    box.reset();
    listView.reset();
}

void AppNotificationController::SetAutoShow(bool autoShow)
{
    if (auto* config = GetAppConfig())
        config->SetAutoShowNotifications(autoShow);
}

bool AppNotificationController::GetAutoShow() const
{
    auto* config = GetAppConfig();
    return config == nullptr || config->GetAutoShowNotifications();
}

void AppNotificationController::StopWatching(juce::Component* component)
{
    if (component != nullptr)
        component->removeComponentListener(this);
}

void AppNotificationController::SetAnchorComponent(juce::Component* newAnchor)
{
    StopWatching(anchor.getComponent());
    StopWatching(anchorTop.getComponent());
    anchor = nullptr;
    anchorTop = nullptr;

    anchor = newAnchor;
    if (newAnchor != nullptr)
    {
        auto* top = newAnchor->getTopLevelComponent();
        if (top != newAnchor)
        {
            anchorTop = top;
            top->addComponentListener(this);
        }
        newAnchor->addComponentListener(this);
    }

    if (IsListShown())
        FollowAnchor();
}

void AppNotificationController::FollowAnchor()
{
    if (anchor != nullptr && anchor->isShowing())
        ShowList(false);
    else
        HideList();
}

bool AppNotificationController::IsInListOrAnchor(juce::Component* component) const
{
    if (component == nullptr)
        return false;
    if (component == anchor.getComponent())
        return true;
    return box != nullptr && (component == box.get() || box->isParentOf(component));
}

void AppNotificationController::componentMovedOrResized(juce::Component& component, bool, bool)
{
    if ((&component == anchor.getComponent() || &component == anchorTop.getComponent()) && IsListShown())
        FollowAnchor();
}

void AppNotificationController::componentVisibilityChanged(juce::Component& component)
{
    if ((&component == anchor.getComponent() || &component == anchorTop.getComponent()) && IsListShown())
        FollowAnchor();
}

void AppNotificationController::componentParentHierarchyChanged(juce::Component& component)
{
    if (&component == anchor.getComponent())
        SetAnchorComponent(&component);
}

void AppNotificationController::componentBeingDeleted(juce::Component& component)
{
    if (&component == anchor.getComponent())
        SetAnchorComponent(nullptr);
    else if (&component == anchorTop.getComponent())
    {
        component.removeComponentListener(this);
        anchorTop = nullptr;
    }
}
} // namespace pryx
