#pragma once

// What the track controller asks of the rest of the program, answered by the test: a selection,
// the overrides, recording, the auto-arm setting, a document changed flag that arm changes set
// (as the project's change notices do in the program), and an output device.
#include "Selection/SelectionTestSupport.h"

#include <map>

namespace pryx::test
{
class TestTrackEnvironment final : public TrackController::IEnvironment, public pz::Utils::Listener<EProjectChangeHint>
{
public:
    explicit TestTrackEnvironment(Project& project) { StartListening(&project); }
    ~TestTrackEnvironment() override { StopListeningAll(); }

    SelectionController* GetSelection() const override { return selection; }
    bool IsMuteOverridden() const override { return muteOverride; }
    bool IsSoloOverridden() const override { return soloOverride; }
    bool IsRecording() const override { return recording; }
    bool IsAutoArmEnabled() const override { return autoArm; }
    bool HasChanged() const override { return changed; }
    void SetChangedFlag(bool value) override { changed = value; }
    juce::String GetOutputDeviceName() const override { return deviceName; }
    std::map<int, juce::String> GetActiveOutputChannelNames() const override { return channels; }

    // Output channels named "Out 1" ... "Out n".
    void SetChannelCount(int count)
    {
        channels.clear();
        for (int i = 0; i < count; ++i)
            channels[i] = "Out " + juce::String(i + 1);
    }

    SelectionController* selection = nullptr;
    bool muteOverride = false;
    bool soloOverride = false;
    bool recording = false;
    bool autoArm = false;
    bool changed = false;
    juce::String deviceName = "Test Device";
    std::map<int, juce::String> channels;

protected:
    void onNotification(const pz::Utils::Notification<EProjectChangeHint>& notification) override
    {
        // An arm change marks the document changed.
        if (static_cast<int>(notification.hint) == 15)
            changed = true;
    }
};
} // namespace pryx::test
