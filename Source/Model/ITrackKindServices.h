#pragma once

// What the audio, instrument and bus tracks ask of the track and playback controllers, beside the
// services every track uses. Tracks take it at construction, so they can be tested without a
// running application.
#include "Controller/SelectionController.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace pryx
{
class ITrackKindServices
{
public:
    virtual ~ITrackKindServices() = default;

    // Track controller: the track it armed by itself; its arm is never stored. Null when none.
    virtual juce::Uuid GetAutoArmedTrackId() = 0;
    // Playback controller: recording is engaged, pending starts included.
    virtual bool IsRecordingEngaged() = 0;
    // Selection controller, reached through the application controller.
    virtual void AddSelectionListener(pz::Utils::Listener<ESelectionHint>* listener) = 0;
    virtual void RemoveSelectionListener(pz::Utils::Listener<ESelectionHint>* listener) = 0;
    virtual bool IsTrackSelected(const juce::Uuid& trackId) = 0;
};

// The answers while no controllers exist: no automatically armed track, never recording, no
// selection.
class StandaloneTrackKindServices final : public ITrackKindServices
{
public:
    juce::Uuid GetAutoArmedTrackId() override { return juce::Uuid::null(); }
    bool IsRecordingEngaged() override { return false; }
    void AddSelectionListener(pz::Utils::Listener<ESelectionHint>*) override {}
    void RemoveSelectionListener(pz::Utils::Listener<ESelectionHint>*) override {}
    bool IsTrackSelected(const juce::Uuid&) override { return false; }
};

// The process-wide services new tracks use unless given others; the application installs its own.
std::shared_ptr<ITrackKindServices> GetTrackKindServices();
void SetTrackKindServices(std::shared_ptr<ITrackKindServices> services);

// Sets a recorder's arm off for the length of a save when the track is the automatically armed
// one, and puts back what it was on every way out.
class AutoArmSaveGuard
{
public:
    AutoArmSaveGuard(bool saving, const juce::Uuid& trackId, ITrackKindServices& services, class IRecorderSource* recorder);
    ~AutoArmSaveGuard();

    AutoArmSaveGuard(const AutoArmSaveGuard&) = delete;
    AutoArmSaveGuard& operator=(const AutoArmSaveGuard&) = delete;

private:
    IRecorderSource* recorder = nullptr;
};
} // namespace pryx
