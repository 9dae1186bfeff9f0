#pragma once

// The project's play/stop/locate/loop state. It does not move time itself: the time manager's
// tick reads the requests recorded here once per audio block, performs them and calls back.
// Starts, stops and locates are faded over 3 ms so that they never click.
#include "Time/ITransport.h"
#include "Time/Time.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace juce
{
template <typename Type>
class AudioBuffer;
}

namespace pryx
{
class PluginPlayHead;
class TimeManager;

class Transport final : public ITransport, private juce::AsyncUpdater
{
public:
    // What the transport asks of the controllers and the settings. The defaults answer as if
    // nothing records, there is no count-in and no arrangement plays.
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual bool IsRecordingRequested() { return false; }
        // Nonzero while recording: the loop range may not change then.
        virtual int32_t GetLoopEditRefusal() { return 0; }
        virtual bool IsCountInSwitchOn() { return false; }
        virtual bool IsArrangementPlaying() { return false; }
        virtual void PlaybackStopping() {}
        // The setting "TransportResumeAtLastStart".
        virtual bool ResumeAtLastStart();
        virtual int32_t MarkDocumentModified() { return 0; }
        // The application's asynchronous update after a stop.
        virtual void TriggerApplicationUpdate() {}
    };

    explicit Transport(TimeManager& timeManager);
    ~Transport() override;
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // Must outlive the transport or be replaced first; null restores the defaults.
    void SetHost(Host* host) noexcept;
    // The play head hosted plug-ins read: it reports the loop range in quarter notes and the
    // looping switch. May be null; must outlive the transport or be replaced first.
    void SetPlayHead(PluginPlayHead* playHead) noexcept { pluginPlayHead = playHead; }

    int32_t Reset();
    int32_t Prepare() { return 0; }

    // On the message thread, while the engine ticks, a first request is only recorded and the
    // following tick performs it; anywhere else (or a second request) it acts at once.
    int32_t Start(bool setPlayStart) override;
    int32_t Stop(bool ignored, bool keepPlayStart) override;
    int32_t TogglePlayStop(bool keepPlayStart) override;
    uint32_t GetStartCount() const noexcept { return startCount.load(); }
    bool IsStartPending() const override { return startPending.load(); }
    bool IsStopPending() const override { return stopPending.load(); }
    void NotifyRecordingStart();
    void NotifyRecordingStop();

    int32_t Locate(const Time& time, int32_t viewId, bool snap, bool immediately, bool resetElapsed) override;
    int32_t StepBackward() { return Step(-1); }
    int32_t StepForward() { return Step(1); }
    int32_t ReturnToPlayStart();
    void SetPlayStart(const Time& time);
    Time GetPlayStart() const { return playStart; }
    Time GetLastPlayStart();
    void SyncLastPlayStart() { lastPlayStart = playStart; }
    void RestorePlayStart() { playStart = GetLastPlayStart(); }

    void SetState(int32_t newState) noexcept { state = newState; }
    int32_t GetState() const override { return state; }
    bool IsStarting() const { return state == Starting; }
    bool IsPlaying() const override;
    bool IsCountingIn() const override { return state == CountingIn; }
    void EndCountIn() override;
    int32_t BeginPlayback();

    void SetEndPosition(const Time& time);
    Time GetEndPosition() const { return endPosition; }
    Time GetStopPosition() const override { return stopPosition; }
    void SetStopPosition(const Time& time);
    void SetEndOverride(const Time& time);
    Time GetActiveEnd() const { return activeEnd; }
    int32_t ClearEndOverride();

    Time GetLoopStart() const override { return loopStart; }
    int32_t SetLoopStart(const Time& time);
    Time GetLoopEnd() const override { return loopEnd; }
    int32_t SetLoopEnd(const Time& time);
    bool IsLoopActive() const override;
    bool IsLoopEnabled() const noexcept { return loopEnabled; }
    int32_t ToggleLoop();
    int32_t SetLoopEnabled(bool enabled);
    // Looping off, the range bar 1 to bar 9; returns the position of bar 9.
    Time ResetLoop();

    // now + length, wrapped back while it runs past the active end.
    Time GetWrappedPositionAfter(const Time& length) const;
    // 0 the transport's own position, 1 the pending locate.
    Time GetTime(int32_t index) const;
    Time GetPendingLocate() const override { return pendingLocate; }

    int32_t GetFadeMode() const override { return fadeMode; }
    void BeginFade(int64_t offset, int32_t mode, bool stopAfterFade) override;
    void AdvanceFade(const Time& position, const Time& length) override;
    // Applies the running fade to a rendered piece; silence clears it.
    void ApplyFade(juce::AudioBuffer<float>& buffer) const;

    // Called in order of registration; a listener may remove itself during a call.
    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);

private:
    bool DefersToTick() const;
    Host& GetHost() const noexcept;
    int32_t Step(int32_t steps);
    // Same beat and tick, `bars` bars away (never before bar 1).
    Time MovedByBars(const Time& time, int32_t bars) const;
    void handleAsyncUpdate() override;
    void UpdatePlayHeadLoop();
    template <typename Callback>
    void Notify(Callback&& callback);

    int32_t fadeMode = FadeSilent;
    int32_t pendingFadeMode = FadeSilent;
    int64_t fadeProgress = 0;
    bool stopAfterFade = true;
    int64_t fadeOffset = 0;
    int32_t state = Stopped;
    TimeManager& timeManager;
    Time now = Time::FromUTicks(0);
    Time pendingLocate = Time::MakeInvalid();
    std::atomic<bool> startPending { false };
    std::atomic<bool> stopPending { false };
    std::atomic<bool> startPendingWithoutPlayStart { false };
    std::atomic<bool> stopPendingKeepPlayStart { false };
    Time activeEnd = Time::MakeInvalid();
    Time endPosition = Time::MakeInvalid();
    Time stopPosition = Time::MakeInvalid();
    bool endOverride = false;
    bool loopEnabled = false;
    Time loopStart = Time::FromSamples(0);
    Time loopEnd = Time::FromSamples(0);
    Time playStart = Time::FromSeconds(0);
    Time lastPlayStart = Time::FromSeconds(0);
    // No lock of its own: listeners change on the message thread between the tick's calls.
    // A listener removed during a call leaves an empty slot, compacted once the call is over.
    std::vector<Listener*> listeners;
    int32_t notifyDepth = 0;
    std::atomic<uint32_t> startCount { 0 };
    Host* host = nullptr;
    PluginPlayHead* pluginPlayHead = nullptr;
    // Count-in notifications raised on the audio thread, delivered on the message thread.
    std::atomic<bool> countInStartedPosted { false };
    std::atomic<bool> countInEndedPosted { false };
};
} // namespace pryx
