#pragma once

// Mirrors a toggle switch onto an audio parameter and back: a selection made on the switch sets the
// parameter as one complete gesture, and a parameter change (from any thread) selects the item its
// value falls on. Message thread only; the switch must outlive the attachment (a switch that owns
// its attachment guarantees that).
#include "PryxShared/Utils/Broadcaster.h"
#include "PryxShared/View/Components/PZToggleSwitch.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace pz::View::Components
{
class PZToggleSwitchParameterAttachment : public pz::Utils::UIListener<PZToggleSwitchNotificationHint>
{
public:
    // Inverted: the first item stands for the top of the parameter's range. The switch shows the
    // parameter's value at once.
    PZToggleSwitchParameterAttachment(PZToggleSwitch& toggleSwitch, juce::RangedAudioParameter& parameter,
                                      bool inverted = false);
    // Clears the switch's onSelectionChanged.
    ~PZToggleSwitchParameterAttachment() override;

    bool IsInverted() const noexcept { return inverted; }

protected:
    void onNotification(const pz::Utils::Notification<PZToggleSwitchNotificationHint>& notification) override;

private:
    void ShowParameterValue(float denormalisedValue);

    PZToggleSwitch& toggleSwitch;
    juce::RangedAudioParameter& parameter;
    const bool inverted;
    // Set while this attachment moves the switch, so the switch's own broadcast is not sent back.
    bool movingSwitch = false;
    juce::ParameterAttachment attachment;
};
} // namespace pz::View::Components
