#include "transport/ClockSource.h"

#include <algorithm>

ClockSourceListener::~ClockSourceListener()
{
    if (auto source = listenedClockSource.lock())
        source->clearListener(this);
    listenedClockSource.reset();
}

void RunningMean::setCapacity(size_t newCapacity)
{
    newCapacity = std::max<size_t>(newCapacity, 1);
    std::vector<double> kept;
    kept.reserve(newCapacity);
    const size_t drop = count > newCapacity ? count - newCapacity : 0;
    for (size_t i = 0; i < count; ++i)
    {
        const double v = values[(head + i) % values.size()];
        if (i < drop)
            sum -= v;
        else
            kept.push_back(v);
    }
    values.assign(newCapacity, 0.0);
    std::copy(kept.begin(), kept.end(), values.begin());
    head = 0;
    count = kept.size();
}

double RunningMean::add(double value)
{
    const size_t cap = values.size();
    if (count == cap)
    {
        sum -= values[head];
        values[head] = value;
        head = (head + 1) % cap;
    }
    else
    {
        values[(head + count) % cap] = value;
        ++count;
    }
    sum += value;
    return sum / static_cast<double>(count);
}

void RunningMean::clear()
{
    head = 0;
    count = 0;
    sum = 0.0;
}

double SlidingMaximum::add(double value)
{
    // Drop smaller-or-equal values from the back: they can never be the maximum again.
    while (count > 0 && queue[(head + count - 1) % kWindow].first <= value)
        --count;
    const int64_t n = numAdded;
    // Drop from the front what has left the window.
    while (count > 0 && queue[head].second <= n - static_cast<int64_t>(kWindow))
    {
        head = (head + 1) % kWindow;
        --count;
    }
    queue[(head + count) % kWindow] = { value, n };
    ++count;
    ++numAdded;
    return queue[head].first;
}

void SlidingMaximum::clear()
{
    head = 0;
    count = 0;
    numAdded = 0;
}

void ClockEventMap::set(std::string_view name, const std::any& value)
{
    for (size_t i = 0; i < count; ++i)
        if (entries[i].first == name)
        {
            entries[i].second = value;
            return;
        }
    if (count < entries.size())
    {
        entries[count].first.assign(name.data(), name.size());
        entries[count].second = value;
    }
    else
        entries.emplace_back(std::string(name), value);
    ++count;
}

const std::any* ClockEventMap::find(std::string_view name) const
{
    for (size_t i = 0; i < count; ++i)
        if (entries[i].first == name)
            return &entries[i].second;
    return nullptr;
}

ClockSource::~ClockSource()
{
    blockEvents.clear();
    pendingEvents.clear();
}

void ClockSource::lockEvents()
{
    while (eventLock.exchange(1, std::memory_order_acquire) != 0)
    {
    }
}

int32_t ClockSource::startBlock(int32_t numFrames)
{
    int32_t frames = numFrames;
    if (auto* l = getListener())
        frames = l->onBlockStart(numFrames);
    lockEvents();
    blockEvents.clear();
    std::swap(blockEvents, pendingEvents);
    unlockEvents();
    return frames;
}

uint32_t ClockSource::beginBlock(uint32_t numFrames)
{
    const auto asked = static_cast<int32_t>(std::min<uint32_t>(numFrames, INT32_MAX));
    return static_cast<uint32_t>(std::max(startBlock(asked), 0));
}

int64_t ClockSource::endBlock(int32_t numFrames)
{
    if (auto* l = getListener())
        l->onFramesRendered(numFrames);
    framePosition.fetch_add(numFrames);
    return numFrames;
}

void ClockSource::postEvent(std::string_view name, const std::any& value)
{
    lockEvents();
    pendingEvents.set(name, value);
    unlockEvents();
}

void ClockSource::clearListener(ClockSourceListener* l)
{
    ClockSourceListener* expected = l;
    listener.compare_exchange_strong(expected, nullptr);
}
