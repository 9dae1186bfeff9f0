#pragma once

// The controller behind play, stop and record. It owns no audio processing: it drives the engine's
// transport, refuses transport moves while something records, starts and stops the recording on
// the armed tracks and turns what they recorded into clips in one undo step "Recording".
//
// Threads: everything runs on the message thread except the transport's stop callback, which the
// time manager's tick usually delivers on the audio thread under the engine lock, and the punch
// callbacks, which always arrive there. On that thread the controller only flips the recording
// flag, closes the takes' regions through the recorders' punch calls and posts the rest.
#include "Controller/ControllerHints.h"
#include "Controller/IPlaybackController.h"
#include "Controller/IPlaybackServices.h"
#include "PryxShared/Utils/Broadcaster.h"
#include "Time/IPunchHandler.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

namespace pryx
{
class IEngineController;
class IPryxTrack;
class PryxController;
class TimeManager;
class Region;

class PlaybackController final : public IPlaybackController,
                                 public pz::Utils::Listener<EControllerHint>,
                                 public IPunchHandler,
                                 private juce::AsyncUpdater
{
public:
    // The program's controller: reaches everything through the top controller.
    explicit PlaybackController(PryxController& owner);
    // Reaches everything through the services, which must outlive it.
    explicit PlaybackController(IPlaybackServices& services);
    ~PlaybackController() override;

    PlaybackController(const PlaybackController&) = delete;
    PlaybackController& operator=(const PlaybackController&) = delete;

    // IPlaybackController
    Transport* GetTransport() const override;
    int32_t SetNowTime(const Time& time, int32_t mode, bool snap) override;
    bool HasAudioOutputDevice() const override;
    bool TogglePlayback(bool modifier) override;
    bool StopPlayback(bool confirm) override;
    TimeRange GetLoopRange() const override;
    void SetSamplerPlaying(bool playing) override { samplerPlaying = playing; }
    bool IsSamplerPlaying() const override { return samplerPlaying; }
    bool CanRecord() const override;
    int32_t Record() override;
    // Safe on the audio thread: there it only flips the flag and posts the rest.
    int32_t StopRecording() override;
    bool IsRecording(bool includeSampler) const override;
    void SetSamplerRecording(bool isRecording) override { samplerRecording = isRecording; }
    bool GetLoopRecordingAsGroup() const override;
    void SetLoopRecordingAsGroup(bool group) override;
    bool GetMutePreviousTakes() const override;
    void SetMutePreviousTakes(bool mute) override;
    int32_t GetAutomationRecordingPass() const override { return automationRecordingPass.load(); }
    void SetAutomationRecordingPass(int32_t pass) override { automationRecordingPass.exchange(pass); }
    void SetEngineThreadMode(int32_t mode) override;
    int32_t GetEngineThreadMode() const override;

    // The names the application controller uses for the sampler's playing state.
    void SetSamplerActive(bool active) { SetSamplerPlaying(active); }
    bool IsSamplerActive() const { return IsSamplerPlaying(); }
    // The preview bus does not exist yet, so nothing previews.
    bool IsPreviewPlaying() const { return false; }

    // Quit and close: ends a running recording and turns its takes into clips now, instead of on
    // a posted message that would come too late. Message thread; does nothing when nothing waits.
    void FinishRecordingNow();
    // Where the last recording started (the time manager's position at Record).
    Time GetRecordStart() const { return recordStart; }

    // ITransport::Listener: ends a running recording (any thread).
    void TransportStop() override;

    // IPunchHandler (audio thread): punches every armed track's recorder in or out.
    bool IsPunchRecordEnabled() const override { return punchEnabled.load(); }
    void PunchInAt(const Time& position) override;
    void PunchOutAt(const Time& position) override;

    // The preview bus of each document is not built yet: no hint needs an answer.
    void onNotification(const pz::Utils::Notification<EControllerHint>& notification) override;

private:
    void handleAsyncUpdate() override;
    TimeManager* GetTimeManager() const;
    // Audio file for a take, opened on the track's recorder; false when it cannot be written.
    bool PrepareRecording(IPryxTrack& track);
    // Message thread: closes the takes of every track that recorded and clears their flags.
    void StopRecordedTracks();
    // Message thread, posted by the stop: one undo step "Recording" with the takes as clips.
    void FinishRecording();
    // One take's regions as clips on the recorded track, or a new track per pass (loop recording).
    bool MakeClips(IPryxTrack& track, const std::vector<std::vector<Region>>& takes);
    juce::Uuid AddTakeClip(const juce::Uuid& targetId, const juce::File& file, const Region& region);

    std::unique_ptr<IPlaybackServices> ownServices;
    IPlaybackServices& services;
    std::atomic<int32_t> recording { 0 };
    std::atomic<bool> samplerRecording { false };
    std::atomic<bool> samplerPlaying { false };
    std::atomic<int32_t> automationRecordingPass { 0 };
    std::atomic<bool> punchEnabled { false };
    Time recordStart = Time::FromUTicks(0);
    // Where the stop found the position, kept for the message thread (micro-ticks).
    std::atomic<int64_t> stopPosition { 0 };
    // Set by a stop off the message thread: the posted message stops the tracks first.
    std::atomic<bool> tracksToStop { false };
    // Set by every stop, cleared by the finishing step.
    std::atomic<bool> finishPending { false };
    // Punches the clock asked for on the audio thread, carried out on the message thread: the
    // recorders' take lock is shared with it. Positions in micro-ticks.
    std::atomic<bool> punchInPending { false };
    std::atomic<int64_t> punchInPosition { 0 };
    std::atomic<bool> punchOutPending { false };
    std::atomic<int64_t> punchOutPosition { 0 };
    void HandlePendingPunches();
    // Tracks whose recorders this recording started; message thread only.
    std::vector<juce::Uuid> recordingTracks;
    TimeManager* punchClock = nullptr;
};
} // namespace pryx
