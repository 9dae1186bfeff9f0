#pragma once

// Drives the transport from commands and keeps the recording and sampler flags.
// Recording itself is not built yet, so only the sampler flags can be set.
#include "Controller/ControllerHints.h"
#include "PryxShared/Utils/Broadcaster.h"

#include <atomic>

namespace pryx
{
class PryxController;

// Follows the model controller's notifications on the broadcasting thread.
class PlaybackController : public pz::Utils::Listener<EControllerHint>
{
public:
    explicit PlaybackController(PryxController& owner);
    ~PlaybackController() override;

    PlaybackController(const PlaybackController&) = delete;
    PlaybackController& operator=(const PlaybackController&) = delete;

    // True while a recording runs, or with includeSampler while the sampler records.
    bool IsRecording(bool includeSampler) const;
    void SetSamplerRecording(bool recording) { samplerRecording = recording; }
    void SetSamplerActive(bool active) { samplerActive = active; }
    bool IsSamplerActive() const { return samplerActive; }
    // The preview bus does not exist yet, so nothing previews.
    bool IsPreviewPlaying() const { return false; }

    // Nothing the model controller sends needs an answer from playback yet.
    void onNotification(const pz::Utils::Notification<EControllerHint>& notification) override;

private:
    PryxController& owner;
    std::atomic<bool> recording { false };
    std::atomic<bool> samplerRecording { false };
    std::atomic<bool> samplerActive { false };
};
} // namespace pryx
