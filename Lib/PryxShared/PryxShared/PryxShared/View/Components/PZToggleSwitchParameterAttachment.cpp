#include "PryxShared/View/Components/PZToggleSwitchParameterAttachment.h"

namespace pz::View::Components
{
PZToggleSwitchParameterAttachment::PZToggleSwitchParameterAttachment(PZToggleSwitch& s,
                                                                     juce::RangedAudioParameter& p,
                                                                     bool isInverted)
    : toggleSwitch(s), parameter(p), inverted(isInverted),
      attachment(p, [this](float value) { ShowParameterValue(value); })
{
    StartListening(&toggleSwitch);
    attachment.sendInitialUpdate();
}

PZToggleSwitchParameterAttachment::~PZToggleSwitchParameterAttachment()
{
    StopListening(&toggleSwitch);
    toggleSwitch.onSelectionChanged = nullptr;
}

void PZToggleSwitchParameterAttachment::onNotification(
    const pz::Utils::Notification<PZToggleSwitchNotificationHint>& notification)
{
    if (notification.hint != PZToggleSwitchNotificationHint::SelectionChanged || movingSwitch)
        return;
    // A switch with no item selected stands for no value; the parameter keeps its own.
    if (toggleSwitch.GetSelectedIndex() < 0)
        return;
    const float position = toggleSwitch.GetPosition();
    attachment.setValueAsCompleteGesture(parameter.convertFrom0to1(inverted ? 1.0f - position : position));
}

void PZToggleSwitchParameterAttachment::ShowParameterValue(float denormalisedValue)
{
    const float snapped = parameter.getNormalisableRange().snapToLegalValue(denormalisedValue);
    const float normalised = parameter.convertTo0to1(snapped);
    const juce::ScopedValueSetter<bool> guard(movingSwitch, true);
    toggleSwitch.SetPosition(inverted ? 1.0f - normalised : normalised);
}
} // namespace pz::View::Components
