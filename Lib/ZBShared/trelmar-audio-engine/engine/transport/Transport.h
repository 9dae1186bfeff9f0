#pragma once

#include "core/MusicUtils.h"
#include "core/Result.h"
#include "transport/ClockSource.h"
#include "transport/TransportEvents.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace zb
{
// The musical time of one render, in ticks at 15360 per quarter note. Every change is a request that
// comes into force at the clock's following block start.
class Transport
{
public:
    virtual ~Transport() = default;

    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void back() = 0;
    virtual Result setTempo(double newTempo_) = 0;
    virtual double getTempo() = 0;
    virtual int32_t getTicksPerQuarter() = 0;
    virtual Result setTimeSignature(TimeSignature s) = 0;
    virtual TimeSignature getTimeSignature() = 0;
    virtual Result setKeySignature(KeySig k) = 0;
    virtual KeySig getKeySignature() = 0;
    virtual void setSnap(int32_t snap) = 0;
    virtual int32_t getSnap() = 0;
    virtual double snapTicks(double ticks) = 0;
    virtual void setNumCountInBars(int8_t numBars) = 0;
    virtual int8_t getNumCountInBars() = 0;
    virtual uint8_t getCountInBeat() = 0;
    virtual float getCountInProgress() = 0;
    virtual Result record(double ticks) = 0;
    virtual void stopRecording() = 0;
    virtual bool isRecording() = 0;
    virtual bool isPlaying() = 0;
    virtual void setPlayPositionTicks(double ticks) = 0;
    virtual double getPlayPositionTicks() = 0;
    virtual void setMaxSongLengthSecs(double secs) = 0;
    virtual void setListener(std::shared_ptr<VTransportListener> listener) = 0;
    virtual void removeListener() = 0;
    virtual void setCycleState(bool on) = 0;
    virtual bool isCycleActive() = 0;
    virtual void setCycleStartTime(double ticks, bool snapToGrid) = 0;
    virtual double getCycleStartTime() = 0;
    virtual void setCycleEndTime(double ticks, bool snapToGrid) = 0;
    virtual double getCycleEndTime() = 0;
    virtual double secsToTicks(double secs) = 0;
    virtual double ticksToSecs(double ticks) = 0;
    virtual double getBarLengthTicks() = 0;
    virtual Result createDefaultLengthCycle(double ticks) = 0;
    virtual Result clearCycle() = 0;
    virtual Result setCycle(double start, double end, bool snapToGrid) = 0;
    virtual Result snapCycle() = 0;
};
} // namespace zb

// Events a transport raises; listeners get them on the transport's notification thread.
enum class TransportEvent : int32_t
{
    PositionJumped = 0,
    PlayStateChanged = 1,
    RecordStateChanged = 2,
    EndMarkerReached = 3,
    MaxSongLengthReached = 4,
    CycleWrapped = 6,
};

class Transport : public zb::Transport, public ClockSourceListener
{
public:
    static constexpr int32_t kTicksPerQuarter = 15360;
    static constexpr double kEmptyPosition = -2147483648.0;
    static constexpr double kDefaultMaxSongLengthSecs = 31536000.0;
    static constexpr int32_t kCycleCutGranularity = 32;

    // Bits of getChanges(): what changed at this block's start.
    enum ChangeBits : int32_t
    {
        PositionJump = 1,
        LoopJump = 2,
        PlayStateChange = 4,
        RecordStateChange = 8,
        TempoChange = 16,
        TimeSignatureChange = 32,
        KeySignatureChange = 64,
    };

    explicit Transport(std::shared_ptr<zb::ClockSource> source);
    ~Transport() override;
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    void play() override;
    void stop() override;
    void back() override;
    zb::Result setTempo(double newTempo_) override;
    double getTempo() override;
    int32_t getTicksPerQuarter() override { return kTicksPerQuarter; }
    zb::Result setTimeSignature(zb::TimeSignature s) override;
    zb::TimeSignature getTimeSignature() override { return timeSig_.load(); }
    zb::Result setKeySignature(zb::KeySig k) override;
    zb::KeySig getKeySignature() override { return keySig_.load(); }
    void setSnap(int32_t snap) override { snap_.store(snap); }
    int32_t getSnap() override { return snap_.load(); }
    double snapTicks(double ticks) override;
    void setNumCountInBars(int8_t numBars) override;
    int8_t getNumCountInBars() override { return numCountInBars_.load(); }
    uint8_t getCountInBeat() override { return countInBeat_.load(); }
    float getCountInProgress() override { return countInProgress_.load(); }
    zb::Result record(double ticks) override;
    void stopRecording() override;
    bool isRecording() override;
    bool isPlaying() override { return playRequested_.load(); }
    void setPlayPositionTicks(double ticks) override;
    double getPlayPositionTicks() override;
    void setMaxSongLengthSecs(double secs) override { maxSongLengthSecs_.store(secs); }
    void setListener(std::shared_ptr<zb::VTransportListener> listener) override;
    void removeListener() override;
    void setCycleState(bool on) override;
    bool isCycleActive() override;
    void setCycleStartTime(double ticks, bool snapToGrid) override;
    double getCycleStartTime() override { return cycleStartTicks_.load(); }
    void setCycleEndTime(double ticks, bool snapToGrid) override;
    double getCycleEndTime() override { return cycleEndTicks_.load(); }
    double secsToTicks(double secs) override;
    double ticksToSecs(double ticks) override;
    double getBarLengthTicks() override;
    zb::Result createDefaultLengthCycle(double ticks) override;
    zb::Result clearCycle() override;
    zb::Result setCycle(double start, double end, bool snapToGrid) override;
    zb::Result snapCycle() override;

    // Called by the clock source on the render thread.
    int32_t onBlockStart(int32_t numFrames) override;
    void onFramesRendered(int32_t numFrames) override;

    std::shared_ptr<ClockSource> getClockSource() const { return listenedClockSource.lock(); }
    bool isClockRealTime() const;
    double getRecordStartTicks() const;
    void setEndMarkerSecs(double secs, double tempo);
    void clampCycle();

    // Values in force for the block being rendered.
    double getBlockTempo() const { return blockTempo_.load(); }
    zb::TimeSignature getBlockTimeSig() const { return blockTimeSig_.load(); }
    zb::KeySig getBlockKeySig() const { return blockKeySig_.load(); }
    bool getPlaying() const { return playing_.load(); }
    bool getRecording() const { return recording_.load(); }
    double getPlayPositionTicksInForce() const { return playPositionTicks_.load(); }
    double getRunningPositionTicks() const { return runningPositionTicks_.load(); }
    int32_t getChanges() const { return changes_.load(); }
    int32_t getSampleRate() const { return sampleRate_.load(); }
    int32_t getCycleLoopCount() const { return cycleLoopCount_.load(); }

private:
    static bool isEmpty(double position) { return position == kEmptyPosition; }
    void setClockSource(std::shared_ptr<zb::ClockSource> source);
    void dispatch(int32_t eventId);
    void raise(TransportEvent event) { notifier.raise(static_cast<int32_t>(event)); }
    void post(const std::shared_ptr<ClockSource>& source, const char* name);
    void applyCycleChange();

    std::atomic<int32_t> sampleRate_ { 44100 };
    std::atomic<int32_t> ticksPerQuarter_ { kTicksPerQuarter };
    std::atomic<double> tempo_ { 120.0 };
    std::atomic<double> blockTempo_ { 120.0 };
    std::atomic<zb::TimeSignature> timeSig_ { zb::TimeSignature { 0, 0 } };
    std::atomic<zb::TimeSignature> blockTimeSig_ { zb::TimeSignature { 4, 4 } };
    // Written by setTimeSignature on a control thread, read at block start.
    std::atomic<double> ticksPerBeat_ { 15360.0 };
    std::atomic<double> ticksPerBar_ { 61440.0 };
    std::atomic<zb::KeySig> keySig_ { zb::KeySig { 0, 0 } };
    std::atomic<zb::KeySig> blockKeySig_ { zb::KeySig { 0, 0 } };
    static_assert(std::atomic<zb::TimeSignature>::is_always_lock_free && std::atomic<zb::KeySig>::is_always_lock_free);
    std::atomic<int32_t> snap_ { 8 };
    std::atomic<bool> playRequested_ { false };
    std::atomic<bool> playing_ { false };
    std::atomic<double> playPositionTicks_ { 0.0 };
    std::atomic<double> pendingPositionTicks_ { kEmptyPosition };
    std::atomic<double> runningPositionTicks_ { 0.0 };
    std::atomic<double> playStartTicks_ { 0.0 };
    std::atomic<double> songStartTicks_ { 0.0 };
    std::atomic<double> recordRequestTicks_ { kEmptyPosition };
    std::atomic<double> recordStartTicks_ { kEmptyPosition };
    std::atomic<bool> recording_ { false };
    std::atomic<int8_t> numCountInBars_ { 0 };
    std::atomic<uint8_t> countInBeat_ { 0 };
    std::atomic<float> countInProgress_ { 0.0f };
    double countInStartTicks_ = 0.0;
    double recordBarStartTicks_ = 0.0;
    std::atomic<bool> cycleOn_ { false };
    std::atomic<double> cycleStartTicks_ { 0.0 };
    std::atomic<double> cycleEndTicks_ { 15360.0 };
    std::atomic<double> minCycleLengthTicks_ { 15360.0 };
    std::atomic<bool> cycleChanged_ { false };
    std::atomic<double> cycleChangePositionTicks_ { 0.0 };
    std::atomic<int32_t> cycleLoopCount_ { 0 };
    std::atomic<bool> loopJumpPending_ { false };
    std::atomic<double> endMarkerTicks_ { 0.0 };
    std::atomic<double> maxSongLengthSecs_ { kDefaultMaxSongLengthSecs };
    double kMaxSongLengthInTicks = 0.0;
    std::atomic<int32_t> changes_ { 0 };

    GuardedCallback<void()> positionJumpedCallback;
    GuardedCallback<void(bool)> playStateCallback;
    GuardedCallback<void(bool)> recordStateCallback;
    GuardedCallback<void()> endMarkerCallback;
    GuardedCallback<void()> maxSongLengthCallback;
    GuardedCallback<void(int32_t)> cycleWrappedCallback;
    TransportEventThread notifier;
};
