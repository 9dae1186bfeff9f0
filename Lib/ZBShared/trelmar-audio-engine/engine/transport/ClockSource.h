#pragma once

#include <any>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zb
{
// The clock that drives a render: its rate and whether it follows a device in real time.
class ClockSource
{
public:
    virtual ~ClockSource() = default;
    virtual int32_t getSampleRate() = 0;
    virtual bool isRealTime() = 0;
    virtual bool isPlaying() = 0;
};
} // namespace zb

class ClockSource;

// Told about every block of the clock source it is attached to (the transport).
class ClockSourceListener
{
public:
    virtual ~ClockSourceListener();
    // Returns how many of numFrames may be rendered before the next notification (may be 0).
    virtual int32_t onBlockStart(int32_t numFrames) = 0;
    virtual void onFramesRendered(int32_t numFrames) = 0;

protected:
    std::weak_ptr<ClockSource> listenedClockSource;
};

// Mean of the last N values added.
class RunningMean
{
public:
    explicit RunningMean(size_t capacity = 128) { setCapacity(capacity); }
    void setCapacity(size_t capacity);
    double add(double value);
    void clear();
    size_t size() const { return count; }
    size_t capacity() const { return values.size(); }

private:
    std::vector<double> values; // ring
    size_t head = 0;            // oldest value
    size_t count = 0;
    double sum = 0.0;
};

// Largest of the last W values added (monotonic queue over a fixed ring).
class SlidingMaximum
{
public:
    static constexpr size_t kWindow = 16;
    double add(double value);
    void clear();
    bool empty() const { return count == 0; }

private:
    std::array<std::pair<double, int64_t>, kWindow> queue {};
    size_t head = 0;
    size_t count = 0;
    int64_t numAdded = 0;
};

// Named values posted for one block. Entries keep their storage when cleared, so that posting the same names
// block after block allocates nothing once they have been seen.
class ClockEventMap
{
public:
    ClockEventMap() { entries.reserve(16); }
    void set(std::string_view name, const std::any& value);
    const std::any* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    void clear() { count = 0; }
    const std::pair<std::string, std::any>& entry(size_t i) const { return entries[i]; }

private:
    std::vector<std::pair<std::string, std::any>> entries;
    size_t count = 0;
};

// The engine's concrete clock: frame counter, block events and render-timing estimate.
class ClockSource : public zb::ClockSource, public std::enable_shared_from_this<ClockSource>
{
public:
    ClockSource() = default;
    ~ClockSource() override;

    // Asks the listener how many frames to render now, then makes the events posted so far the block's events.
    int32_t startBlock(int32_t numFrames);
    // Tells the listener about the rendered frames and advances the frame counter.
    int64_t endBlock(int32_t numFrames);
    // The same hand-over for hosts of engine effects and synthesisers: the listener is their driver.
    uint32_t beginBlock(uint32_t numFrames);
    void postMessage(std::string_view name, const std::any& value) { postEvent(name, value); }
    void setDriver(ClockSourceListener* driver) { setListener(driver); }

    int64_t getFramePosition() const { return framePosition.load(); }
    void advanceFramePosition(int64_t numFrames) { framePosition.fetch_add(numFrames); }

    // Posts an event for the block started next (any thread; short spin lock).
    void postEvent(std::string_view name, const std::any& value);
    // Events of the block being rendered; read on the render thread only.
    const ClockEventMap& getBlockEvents() const { return blockEvents; }

    ClockSourceListener* getListener() const { return listener.load(std::memory_order_acquire); }
    void setListener(ClockSourceListener* l) { listener.store(l, std::memory_order_release); }
    // Clears the listener only when it is the one given.
    void clearListener(ClockSourceListener* l);

    // Render-timing estimate, written by the render thread and readable from any thread.
    std::atomic<double> audioTimeSecs { 0.0 };
    std::atomic<double> wallClockOffsetSecs { 0.0 };
    std::atomic<bool> timingGap { false };
    std::atomic<double> meanMaxBlockIntervalSecs { 0.0 };
    std::atomic<double> lastBlockWallTimeSecs { 0.0 };

protected:
    // Render-thread only.
    SlidingMaximum blockIntervalMax;
    RunningMean blockIntervalMean { 128 };
    RunningMean wallClockOffsetMean { 128 };

private:
    void lockEvents();
    void unlockEvents() { eventLock.store(0, std::memory_order_release); }

    std::atomic<int32_t> eventLock { 0 };
    std::atomic<int64_t> framePosition { 0 };
    std::atomic<ClockSourceListener*> listener { nullptr };
    ClockEventMap blockEvents;
    ClockEventMap pendingEvents;
};
