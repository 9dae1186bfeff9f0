#pragma once

// A slider bound to one processor parameter: it shows the parameter's position and text, sends
// every user change to it as a notified edit, brackets drags with the parameter's edit gesture so
// automation can be written, and follows changes made elsewhere without sending them back.
// Message thread only.
#include "View/Widgets/ParameterListener.h"

#include "PryxShared/View/Components/Slider.h"

#include <memory>

namespace pryx::View
{
class PryxSlider : public pz::View::Components::Slider, public ParameterListener
{
public:
    PryxSlider();
    ~PryxSlider() override;

    // Detaches the old parameter; null leaves the slider unbound. Normally the slider works in
    // the 0..1 position; with usePlainRange it shows the plain values in the parameter's own range
    // and steps (edits still go through the position).
    virtual void SetParameter(std::shared_ptr<IProcessorParameter> parameter, bool usePlainRange = false);
    const std::shared_ptr<IProcessorParameter>& GetBoundParameter() const noexcept { return parameter; }

    // The track the parameter belongs to: its automation lane is bypassed while dragging.
    void SetOwnerId(const juce::Uuid& id) { ownerId = id; }
    const juce::Uuid& GetOwnerId() const noexcept { return ownerId; }

    void valueChanged() override;
    void startedDragging() override;
    void stoppedDragging() override;
    juce::String getTextFromValue(double value) override;
    void textEditorReturnKeyPressed(juce::TextEditor& textEditor) override;
    void onParameterValueChanged(const UPID& upid, double value) override;

protected:
    // The slider's value for a plain parameter value, and the position for a slider value.
    double ToSliderValue(double plain) const;
    double ToPosition(double sliderValue) const;

private:
    std::shared_ptr<IProcessorParameter> parameter;
    juce::Uuid ownerId = juce::Uuid::null();
    bool plainRange = false;
};
} // namespace pryx::View
