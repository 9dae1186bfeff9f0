#pragma once

// A listener list that is created on first registration. Most processors never get a listener, so
// they carry only a state word and an empty pointer. The list is created once, without a lock
// (0 not created, 1 being created, 2 created); a walk keeps the list alive through its holder and
// tolerates listeners added or removed by the listeners it calls.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pz::Utils
{
template <typename ListenerType>
class LazyListenerList
{
public:
    LazyListenerList() = default;
    LazyListenerList(const LazyListenerList&) = delete;
    LazyListenerList& operator=(const LazyListenerList&) = delete;

    bool IsCreated() const noexcept { return state.load(std::memory_order_acquire) == Created; }

    // Creates the list when needed, then appends the listener unless it is there already.
    void Add(ListenerType* listener)
    {
        if (listener == nullptr)
            return;
        auto& list = EnsureList();
        std::scoped_lock lock(list.mutex);
        if (std::find(list.entries.begin(), list.entries.end(), listener) == list.entries.end())
            list.entries.push_back(listener);
    }

    // Never creates the list. Walks in progress skip the removed listener if it has not had its turn.
    void Remove(ListenerType* listener)
    {
        if (!IsCreated())
            return;
        auto& list = *holder;
        std::scoped_lock lock(list.mutex);
        auto it = std::find(list.entries.begin(), list.entries.end(), listener);
        if (it == list.entries.end())
            return;
        const size_t index = static_cast<size_t>(it - list.entries.begin());
        list.entries.erase(it);
        for (size_t* position : list.positions)
            if (index < *position)
                --*position;
    }

    bool Contains(const ListenerType* listener) const
    {
        if (!IsCreated())
            return false;
        std::scoped_lock lock(holder->mutex);
        return std::find(holder->entries.begin(), holder->entries.end(), listener) != holder->entries.end();
    }

    size_t Size() const
    {
        if (!IsCreated())
            return 0;
        std::scoped_lock lock(holder->mutex);
        return holder->entries.size();
    }

    // Calls fn(listener) for each listener in order; nothing when the list was never created. The
    // list's lock is not held during a call, so a listener may add or remove listeners.
    template <typename Function>
    void CallAll(Function&& fn)
    {
        if (!IsCreated())
            return;
        std::shared_ptr<List> list = holder;
        size_t position = 0;
        {
            std::scoped_lock lock(list->mutex);
            list->positions.push_back(&position);
        }
        for (;;)
        {
            ListenerType* next = nullptr;
            {
                std::scoped_lock lock(list->mutex);
                if (position >= list->entries.size())
                    break;
                next = list->entries[position++];
            }
            if (next != nullptr)
                fn(*next);
        }
        std::scoped_lock lock(list->mutex);
        list->positions.erase(std::find(list->positions.begin(), list->positions.end(), &position));
    }

private:
    enum : int32_t
    {
        NotCreated = 0,
        Creating = 1,
        Created = 2,
    };

    struct List
    {
        mutable std::mutex mutex;
        std::vector<ListenerType*> entries;
        std::vector<size_t*> positions; // next index of each walk in progress
    };

    List& EnsureList()
    {
        if (state.load(std::memory_order_acquire) == Created)
            return *holder;
        int32_t expected = NotCreated;
        if (!state.compare_exchange_strong(expected, Creating, std::memory_order_acq_rel))
        {
            while (state.load(std::memory_order_acquire) != Created)
                std::this_thread::yield();
            return *holder;
        }
        holder = std::make_shared<List>();
        state.store(Created, std::memory_order_release);
        return *holder;
    }

    std::atomic<int32_t> state { NotCreated };
    // Written once, before the state becomes Created; read only after seeing Created.
    std::shared_ptr<List> holder;
};
} // namespace pz::Utils
