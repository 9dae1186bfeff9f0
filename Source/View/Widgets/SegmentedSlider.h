#pragma once

// A parameter slider drawn as a row of equal segments, one per step of the parameter's range; a
// click selects the segment under the pointer. Works in the parameter's plain values.
#include "View/Widgets/PryxSlider.h"

namespace pryx::View
{
class SegmentedSlider : public PryxSlider
{
public:
    enum class ValueType : int
    {
        // Every segment up to the value is lit (a level bar).
        Level = 1,
        // Only the segment holding the value is lit.
        Single = 2,
    };

    // Value-type colour id of the program look and feel.
    static constexpr int SegmentColourId = 2000;

    SegmentedSlider(std::shared_ptr<IProcessorParameter> parameter, ValueType type = ValueType::Level);
    ~SegmentedSlider() override;

    int GetSegmentCount() const noexcept { return segmentCount; }
    float GetSegmentStep() const noexcept { return segmentStep; }
    ValueType GetValueType() const noexcept { return valueType; }
    juce::Colour GetSegmentColour() const noexcept { return segmentColour; }
    float GetGap() const noexcept { return gap; }

    // Segment i (0-based) within the component's bounds.
    juce::Rectangle<float> GetSegmentBounds(int index) const;
    bool IsSegmentLit(int index) const;
    // The value a click at x (pixels from the left edge) selects.
    double ValueForClickAt(float x) const;

    virtual void PaintLitSegment(juce::Graphics& g, juce::Rectangle<float> area);
    virtual void PaintUnlitSegment(juce::Graphics& g, juce::Rectangle<float> area);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;

private:
    void PaintSegments(juce::Graphics& g);

    int segmentCount = 1;
    float segmentStep = 1.0f;
    float gap = 1.0f;
    ValueType valueType = ValueType::Level;
    juce::NormalisableRange<double> range { 0.0, 1.0, 0.0, 1.0 };
    juce::Colour segmentColour { 0x00000000 };
    // The pointer left the press position since the press; a long press alone is still a click.
    bool movedSincePress = false;
};
} // namespace pryx::View
