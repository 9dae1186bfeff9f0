#include "PryxShared/Utils/BroadcasterBase.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <exception>
#include <thread>

namespace pz::Utils
{
//==============================================================================
ListenerBase::ListenerBase(int kind)
    : deliveryKind(kind), life(std::make_shared<Detail::LifeToken<ListenerBase>>(this))
{
}

ListenerBase::~ListenerBase()
{
    // Queued deliveries see us as gone from here on.
    life->object.store(nullptr, std::memory_order_release);
    StopListeningAll();
}

void ListenerBase::startListeningTo(BroadcasterBase* broadcaster)
{
    if (broadcaster == nullptr)
        return;
    broadcaster->addListenerBase(this);
    broadcasters.insert(broadcaster);
}

void ListenerBase::stopListeningTo(BroadcasterBase* broadcaster)
{
    if (broadcaster == nullptr)
        return;
    broadcaster->removeListenerBase(this);
    broadcasters.erase(broadcaster);
}

bool ListenerBase::isListeningTo(const BroadcasterBase* broadcaster) const noexcept
{
    return broadcasters.count(const_cast<BroadcasterBase*>(broadcaster)) != 0;
}

void ListenerBase::StopListeningAll()
{
    for (auto* broadcaster : broadcasters)
        broadcaster->removeListenerBase(this);
    broadcasters.clear();
}

//==============================================================================
BroadcasterBase::BroadcasterBase() : life(std::make_shared<Detail::LifeToken<BroadcasterBase>>(this))
{
}

BroadcasterBase::~BroadcasterBase()
{
    life->object.store(nullptr, std::memory_order_release);
    // Listeners outlive us without pointers to us: take each one still registered off both lists.
    for (auto* listener : snapshotListeners())
    {
        if (listener == nullptr || ! hasListener(listener))
            continue;
        removeListenerBase(listener);
        listener->broadcasters.erase(this);
    }
}

bool BroadcasterBase::addListenerBase(ListenerBase* listener)
{
    const std::lock_guard lock(mutex);
    if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
        return false;
    listeners.push_back(listener);
    ++listenersVersion;
    return true;
}

void BroadcasterBase::removeListenerBase(ListenerBase* listener)
{
    const std::lock_guard lock(mutex);
    const auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end())
    {
        listeners.erase(it);
        ++listenersVersion;
    }
}

bool BroadcasterBase::hasListener(const ListenerBase* listener) const
{
    const std::lock_guard lock(mutex);
    return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
}

std::vector<ListenerBase*> BroadcasterBase::snapshotListeners(uint64_t* version) const
{
    const std::lock_guard lock(mutex);
    if (version != nullptr)
        *version = listenersVersion;
    return listeners;
}

bool BroadcasterBase::isStillListed(const ListenerBase* listener, uint64_t snapshotVersion) const
{
    const std::lock_guard lock(mutex);
    // An unchanged list still holds every listener of the snapshot; only a changed one is searched.
    return listenersVersion == snapshotVersion
        || std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
}

void BroadcasterBase::suspend() noexcept
{
    suspendCount.fetch_add(1, std::memory_order_acq_rel);
}

void BroadcasterBase::resume() noexcept
{
    // An unbalanced resume leaves the counter at 0, never below.
    auto current = suspendCount.load(std::memory_order_acquire);
    while (current > 0 && ! suspendCount.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel))
    {
    }
    if (current < 0)
        suspendCount.store(0, std::memory_order_release);
}

//==============================================================================
void BroadcasterBase::dispatchNotification(const void* notification, int32_t priority, CopyFunction copy)
{
    if (suspendCount.load(std::memory_order_acquire) > 0)
        return;
    if (priority != Normal && priority != Blocking && priority != Detached)
        return;

    uint64_t snapshotVersion = 0;
    const auto snapshot = snapshotListeners(&snapshotVersion);
    if (snapshot.empty())
        return;

    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();

    // Runs the copy later if both sides still exist then.
    auto makeDelivery = [this, notification, copy](ListenerBase* listener)
    {
        return [broadcasterLife = life, listenerLife = listener->life, payload = copy(notification)]
        {
            if (broadcasterLife->object.load(std::memory_order_acquire) == nullptr)
                return;
            if (auto* target = listenerLife->object.load(std::memory_order_acquire))
                target->deliverNotification(payload.get());
        };
    };

    for (auto* listener : snapshot)
    {
        // A listener removed since the snapshot (possibly by an earlier listener) is skipped.
        if (listener == nullptr || ! isStillListed(listener, snapshotVersion))
            continue;

        const int kind = listener->GetDeliveryKind();
        enum class Way { Direct, Post, Thread, Block } way = Way::Direct;
        switch (priority)
        {
            case Normal:
                way = (kind == ListenerBase::DeliveryDirect || onMessageThread) ? Way::Direct
                    : kind == ListenerBase::DeliveryMessageThread             ? Way::Post
                                                                              : Way::Thread;
                break;
            case Blocking:
                way = (kind == ListenerBase::DeliveryMessageThread && ! onMessageThread) ? Way::Block : Way::Direct;
                break;
            default: // Detached
                way = kind == ListenerBase::DeliveryMessageThread ? Way::Post : Way::Thread;
                break;
        }

        switch (way)
        {
            case Way::Direct:
                listener->deliverNotification(notification);
                break;
            case Way::Post:
                // Refused when there is no message manager or the application is quitting: dropped.
                juce::MessageManager::callAsync(makeDelivery(listener));
                break;
            case Way::Thread:
                std::thread(makeDelivery(listener)).detach();
                break;
            case Way::Block:
                if (auto* manager = juce::MessageManager::getInstanceWithoutCreating())
                {
                    struct Call
                    {
                        ListenerBase* listener;
                        const void* notification;
                        std::exception_ptr error;
                    } call { listener, notification, nullptr };
                    manager->callFunctionOnMessageThread(
                        [](void* data) -> void*
                        {
                            // A throw would skip JUCE's completion signal and leave the caller waiting
                            // for ever: carry it back to the caller instead, as a direct call would.
                            auto* c = static_cast<Call*>(data);
                            try
                            {
                                c->listener->deliverNotification(c->notification);
                            }
                            catch (...)
                            {
                                c->error = std::current_exception();
                            }
                            return nullptr;
                        },
                        &call);
                    if (call.error != nullptr)
                        std::rethrow_exception(call.error);
                }
                break;
        }
    }
}
} // namespace pz::Utils
