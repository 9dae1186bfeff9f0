#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace pz::Utils
{
class BroadcasterBase;
class ListenerBase;
class NotificationSuspender;
class NotificationScope;
struct EndNotificationScope;

namespace Detail
{
// Shared by an object and the deliveries queued for it; cleared when the object goes, so a
// delivery that runs later sees it as gone.
template <typename T>
struct LifeToken
{
    explicit LifeToken(T* o) : object(o) {}
    std::atomic<T*> object;
};
} // namespace Detail

// The receiving side without its hint type. Listener<Hint> is the class to derive from.
class ListenerBase
{
public:
    // 0: delivered on the broadcasting thread; 1: delivered on the message thread.
    static constexpr int DeliveryDirect = 0;
    static constexpr int DeliveryMessageThread = 1;

    explicit ListenerBase(int deliveryKind);
    virtual ~ListenerBase();

    ListenerBase(const ListenerBase&) = delete;
    ListenerBase& operator=(const ListenerBase&) = delete;

    int GetDeliveryKind() const noexcept { return deliveryKind; }

    // Leaves every broadcaster this listener is registered with.
    void StopListeningAll();

protected:
    void startListeningTo(BroadcasterBase* broadcaster);
    void stopListeningTo(BroadcasterBase* broadcaster);
    bool isListeningTo(const BroadcasterBase* broadcaster) const noexcept;

    // Hands a notification (a Notification<Hint> of this listener's hint type) to onNotification.
    virtual void deliverNotification(const void* notification) = 0;

private:
    friend class BroadcasterBase;

    const int deliveryKind;
    // Not locked: a listener's registrations are changed on the thread that owns it.
    std::set<BroadcasterBase*> broadcasters;
    std::shared_ptr<Detail::LifeToken<ListenerBase>> life;
};

// The common base of every broadcaster: listener list, suspension and the dispatch rules.
class BroadcasterBase
{
public:
    enum ENotificationPriority : int32_t
    {
        Normal = 0,   // Broadcast
        Blocking = 1, // BroadcastBlocking
        Detached = 2, // BroadcastDetached
    };

    BroadcasterBase();
    virtual ~BroadcasterBase();

    BroadcasterBase(const BroadcasterBase&) = delete;
    BroadcasterBase& operator=(const BroadcasterBase&) = delete;

    // Above 0 nothing is delivered; notifications sent meanwhile are lost.
    int32_t GetSuspendCount() const noexcept { return suspendCount.load(std::memory_order_acquire); }

protected:
    using CopyFunction = std::shared_ptr<const void> (*)(const void* notification);

    // The dispatch of one notification; `copy` makes the heap copy that posted and threaded
    // deliveries carry.
    void dispatchNotification(const void* notification, int32_t priority, CopyFunction copy);

    void removeListenerBase(ListenerBase* listener);
    bool hasListener(const ListenerBase* listener) const;

    // Sends a hint with no payload in mode Normal; the scopes use it to open and close.
    virtual void broadcastHintValue(int32_t hint) = 0;

private:
    friend class ListenerBase;
    friend class NotificationSuspender;
    friend class NotificationScope;
    friend struct EndNotificationScope;

    bool addListenerBase(ListenerBase* listener);
    std::vector<ListenerBase*> snapshotListeners(uint64_t* version = nullptr) const;
    bool isStillListed(const ListenerBase* listener, uint64_t snapshotVersion) const;

    void suspend() noexcept;
    void resume() noexcept;

    std::atomic<int32_t> suspendCount { 0 };
    mutable std::mutex mutex;
    std::vector<ListenerBase*> listeners; // registration order, no duplicates
    uint64_t listenersVersion = 0;        // changes with every add or remove
    std::shared_ptr<Detail::LifeToken<BroadcasterBase>> life;
};
} // namespace pz::Utils
