#pragma once

#include "PryxShared/Utils/BroadcasterBase.h"
#include "PryxShared/Utils/Notification.h"
#include "PryxShared/Utils/NotificationScope.h"

#include <any>
#include <memory>

namespace pz::Utils
{
template <typename Hint>
class Listener;

// A notifying class derives from Broadcaster<EItsHint>. Any thread may broadcast; how each listener
// gets the notification depends on the mode and the listener's delivery kind:
//   Broadcast:          kind 0 at once; kind 1 at once on the message thread, else posted to it;
//                       other kinds at once on the message thread, else on a detached thread.
//   BroadcastBlocking:  kind 1 from another thread waits until the message thread has run it;
//                       everything else at once.
//   BroadcastDetached:  kind 1 always posted to the message thread; others on a detached thread.
// Posted and threaded deliveries are dropped when the broadcaster or the listener is gone by then.
// Never broadcast while holding a lock that a listener may take.
template <typename Hint>
class Broadcaster : public BroadcasterBase
{
public:
    Broadcaster() = default;
    ~Broadcaster() override = default;

    void Broadcast(Hint hint, const std::any& data = {})
    {
        notifyListeners(Notification<Hint> { this, hint, data }, Normal);
    }

    void BroadcastBlocking(Hint hint, const std::any& data = {})
    {
        notifyListeners(Notification<Hint> { this, hint, data }, Blocking);
    }

    void BroadcastDetached(Hint hint, const std::any& data = {})
    {
        notifyListeners(Notification<Hint> { this, hint, data }, Detached);
    }

    // Unregisters without touching the listener's own set; listeners use StopListening.
    void RemoveListener(Listener<Hint>* listener);

    // Sends openingHint, then silences this broadcaster until the returned scope is destroyed,
    // which sends closingHint.
    NotificationScopePtr BeginNotificationScope(Hint openingHint, Hint closingHint)
    {
        return NotificationScopePtr(new NotificationScope(*this, static_cast<int32_t>(openingHint),
                                                          static_cast<int32_t>(closingHint)));
    }

protected:
    virtual void notifyListeners(const Notification<Hint>& notification, ENotificationPriority priority)
    {
        dispatchNotification(&notification, priority, &copyNotification);
    }

private:
    static std::shared_ptr<const void> copyNotification(const void* notification)
    {
        return std::make_shared<const Notification<Hint>>(*static_cast<const Notification<Hint>*>(notification));
    }

    void broadcastHintValue(int32_t hint) override { Broadcast(static_cast<Hint>(hint)); }
};

// A broadcaster used by a few view classes; it behaves as Broadcaster<Hint>.
template <typename Hint>
class UINotificationBroadcaster : public Broadcaster<Hint>
{
};

// Receives the notifications of one hint type. Kind 0 gets them on the broadcasting thread,
// kind 1 on the message thread. Leaves all its broadcasters when destroyed.
template <typename Hint>
class Listener : public ListenerBase
{
public:
    explicit Listener(int deliveryKind = DeliveryDirect) : ListenerBase(deliveryKind) {}
    ~Listener() override = default;

    // Registering twice with one broadcaster keeps one registration.
    void StartListening(Broadcaster<Hint>* broadcaster) { startListeningTo(broadcaster); }
    void StopListening(Broadcaster<Hint>* broadcaster) { stopListeningTo(broadcaster); }
    bool IsListening(const Broadcaster<Hint>* broadcaster) const noexcept { return isListeningTo(broadcaster); }

protected:
    virtual void onNotification(const Notification<Hint>& notification) = 0;

private:
    void deliverNotification(const void* notification) final
    {
        onNotification(*static_cast<const Notification<Hint>*>(notification));
    }
};

// A listener whose notifications always arrive on the message thread.
template <typename Hint>
class UIListener : public Listener<Hint>
{
public:
    UIListener() : Listener<Hint>(ListenerBase::DeliveryMessageThread) {}
};

template <typename Hint>
void Broadcaster<Hint>::RemoveListener(Listener<Hint>* listener)
{
    removeListenerBase(listener);
}
} // namespace pz::Utils
