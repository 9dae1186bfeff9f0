#include "View/Widgets/PryxSlider.h"

#include "Controller/PryxAccessors.h"
#include "Controller/TrackController.h"
#include "Model/Automation.h"
#include "Model/AutomationCollection.h"

#include <cstdio>

namespace pryx::View
{
namespace
{
constexpr int ChangeFlags = IProcessorParameter::NotifyAll;
constexpr int32_t GainType = 0;

std::shared_ptr<Automation> FindOwnerAutomation(const juce::Uuid& ownerId, const UPID& upid)
{
    auto* tracks = GetTrackController();
    if (ownerId.isNull() || tracks == nullptr)
        return nullptr;
    for (auto* collection : tracks->GetAutomationCollections(ownerId))
        if (auto automation = collection != nullptr ? collection->FindAutomation(upid) : nullptr)
            return automation;
    return nullptr;
}
} // namespace

PryxSlider::PryxSlider() : pz::View::Components::Slider(juce::Slider::LinearBar) {}

PryxSlider::~PryxSlider() = default;

void PryxSlider::SetParameter(std::shared_ptr<IProcessorParameter> newParameter, bool usePlainRange)
{
    if (parameter != nullptr)
        StopListening(parameter);
    // Unbound while the range changes, so clamping the old value is not sent anywhere.
    parameter = nullptr;
    plainRange = usePlainRange;
    if (newParameter == nullptr)
        return;

    StartListening(newParameter);
    const auto& info = newParameter->getInfo();
    if (plainRange && info.maximum > info.minimum)
        setRange(info.minimum, info.maximum, info.step);
    else
        setRange(0.0, 1.0, newParameter->getUPID().type == GainType ? 0.00001 : 0.001);
    parameter = std::move(newParameter);
    setValue(ToSliderValue(parameter->getValue()), juce::dontSendNotification);
    SetDefaultValue(ToSliderValue(info.defaultValue));
}

double PryxSlider::ToSliderValue(double plain) const
{
    if (parameter == nullptr)
        return plain;
    return plainRange ? plain : parameter->valueToNormalized(plain);
}

double PryxSlider::ToPosition(double sliderValue) const
{
    if (parameter == nullptr)
        return sliderValue;
    return plainRange ? parameter->valueToNormalized(sliderValue) : sliderValue;
}

void PryxSlider::valueChanged()
{
    if (parameter != nullptr)
        parameter->setNormalizedValue(ToPosition(getValue()), ChangeFlags);
}

void PryxSlider::startedDragging()
{
    if (parameter != nullptr)
        parameter->startEditing(FindOwnerAutomation(ownerId, parameter->getUPID()));
}

void PryxSlider::stoppedDragging()
{
    // Deferred: the parameter ends the gesture after its grace time, so a quick second drag
    // continues the same automation write.
    if (parameter != nullptr)
        parameter->finishEditing(true);
}

juce::String PryxSlider::getTextFromValue(double value)
{
    if (textFromValueFunction)
        return textFromValueFunction(value);
    const auto label = GetValueLabel();
    const juce::String prefix = label.isEmpty() ? juce::String() : label + ": ";
    if (parameter != nullptr)
    {
        const double plain = plainRange ? value : parameter->normalizedToValue(value);
        return prefix + juce::String(parameter->valueToText(plain));
    }
    char digits[64];
    std::snprintf(digits, sizeof(digits), "%.1f", value);
    return prefix + juce::String(digits);
}

void PryxSlider::textEditorReturnKeyPressed(juce::TextEditor& textEditor)
{
    double plain = 0.0;
    if (parameter != nullptr && parameter->textToValue(textEditor.getText().toStdString(), plain))
    {
        parameter->setValue(plain, ChangeFlags);
        // Shown at once, as the parameter took it (clamped, stepped), without sending it back.
        setValue(ToSliderValue(parameter->getValue()), juce::dontSendNotification);
    }
    pz::View::Components::Slider::textEditorReturnKeyPressed(textEditor);
}

void PryxSlider::onParameterValueChanged(const UPID& upid, double value)
{
    // The display text counts: two parameters may share every number.
    if (parameter != nullptr && upid == parameter->getUPID())
        setValue(ToSliderValue(value), juce::dontSendNotification);
}
} // namespace pryx::View
