#pragma once

#include "Notifications/IAppNotification.h"
#include "PryxShared/Utils/Broadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <shared_mutex>

namespace pryx
{
enum class EAppNotificationHint : int32_t
{
    NotificationsChanged = 0, // a notice was posted, removed or marked read, or the list cleared
    ListShownChanged = 1      // the pop-up list was opened or closed
};

// The program's in-app notification centre: the held notices in posting order, the pop-up list
// that points at the notifications button, and a hint on every change (always with no payload).
// Notices may be posted and read from any thread; the pop-up lives on the message thread.
class AppNotificationController : public pz::Utils::Broadcaster<EAppNotificationHint>,
                                  private juce::ComponentListener
{
public:
    using StartupQuery = std::function<bool()>;
    using ListViewFactory = std::function<std::unique_ptr<juce::Component>()>;

    // isStartupComplete: the top controller's "initialised" state; the list never opens before it.
    explicit AppNotificationController(StartupQuery isStartupComplete = {});
    ~AppNotificationController() override;

    virtual void CloseList();
    virtual bool IsEmpty() const;
    virtual int GetCount() const;
    virtual int GetUnreadCount() const;
    virtual std::shared_ptr<IAppNotification> CreateNotification();
    virtual void PostNotification(const AppNotificationPtr& notification, bool showList, bool force);
    void PostNotification(const AppNotificationPtr& notification) { PostNotification(notification, false, false); }
    virtual AppNotificationPtr GetNotification(int index) const;
    virtual AppNotificationPtr FindNotification(const juce::Uuid& id) const;
    virtual std::vector<AppNotificationPtr> GetNotifications() const;
    virtual void MarkRead(const AppNotificationPtr& notification);
    virtual void MarkAllRead();
    virtual void RemoveNotification(const AppNotificationPtr& notification);
    virtual void RemoveAll(bool keepKind1);
    virtual void Expire(const AppNotificationPtr& notification);
    virtual bool IsListShown() const;
    virtual void ShowList(bool force);
    virtual void ToggleList(bool force);
    virtual void HideList();
    virtual void SetAutoShow(bool autoShow);
    virtual bool GetAutoShow() const;
    virtual void SetAnchorComponent(juce::Component* anchor);
    virtual bool IsInListOrAnchor(juce::Component* component) const;

    // The notification views install the content of the pop-up list; without it the list cannot open.
    void SetListViewFactory(ListViewFactory factory) { listViewFactory = std::move(factory); }

private:
    void OpenOrRepointList();
    void DeleteList();
    void FollowAnchor();
    void StopWatching(juce::Component* component);

    void componentMovedOrResized(juce::Component&, bool, bool) override;
    void componentVisibilityChanged(juce::Component&) override;
    void componentParentHierarchyChanged(juce::Component&) override;
    void componentBeingDeleted(juce::Component&) override;

    StartupQuery isStartupComplete;
    ListViewFactory listViewFactory;

    mutable std::shared_mutex listLock;
    std::vector<AppNotificationPtr> notifications;

    juce::Component::SafePointer<juce::Component> anchor;
    juce::Component::SafePointer<juce::Component> anchorTop;
    std::unique_ptr<juce::Component> listView;
    std::unique_ptr<juce::CallOutBox> box;

    JUCE_DECLARE_WEAK_REFERENCEABLE(AppNotificationController)
};
} // namespace pryx
