#include "View/Widgets/SegmentedSlider.h"

#include "Controller/ModelController.h"
#include "Controller/PryxAccessors.h"

#include "PryxShared/View/Presentation/ResolveColour.h"

#include <algorithm>
#include <cmath>

namespace pryx::View
{
namespace
{
constexpr juce::uint8 UnlitAlpha = 0x66;
// Hand tremor during a click.
constexpr int ClickTolerance = 2;
} // namespace

SegmentedSlider::SegmentedSlider(std::shared_ptr<IProcessorParameter> parameter, ValueType type) : valueType(type)
{
    if (parameter != nullptr)
    {
        const auto& info = parameter->getInfo();
        const double step = info.step;
        // A step of 0 counts as 1 for the count; at least one segment, so a click always lands.
        const double perSegment = step != 0.0 ? step : 1.0;
        segmentCount = std::max(1, static_cast<int>(std::nearbyint(info.maximum / perSegment)));
        segmentStep = static_cast<float>(step);
        if (info.maximum > info.minimum)
            range = juce::NormalisableRange<double>(info.minimum, info.maximum, std::max(0.0, step), 1.0, false);
    }
    SetParameter(std::move(parameter), true);
    SetPaintFunction([this](juce::Graphics& g) { PaintSegments(g); }, true);
    // A press must not move the value: the release selects the segment.
    setSliderSnapsToMousePosition(false);
    setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    setPopupDisplayEnabled(false, false, nullptr, 2000);
    lookAndFeelChanged();
}

SegmentedSlider::~SegmentedSlider() = default;

void SegmentedSlider::lookAndFeelChanged()
{
    PryxSlider::lookAndFeelChanged();
    segmentColour = pz::View::Presentation::FindSpecifiedColour(getLookAndFeel(), SegmentColourId);
}

juce::Rectangle<float> SegmentedSlider::GetSegmentBounds(int index) const
{
    // The gaps come out of the segments so the last one ends at the right edge.
    const float width = static_cast<float>(getWidth());
    const float segmentWidth = std::max(0.0f, (width - gap * static_cast<float>(segmentCount - 1)) / static_cast<float>(segmentCount));
    return { static_cast<float>(index) * (segmentWidth + gap), 0.0f, segmentWidth, static_cast<float>(getHeight()) };
}

bool SegmentedSlider::IsSegmentLit(int index) const
{
    const auto value = static_cast<float>(range.snapToLegalValue(getValue()));
    const auto threshold = static_cast<float>(range.snapToLegalValue(static_cast<double>((index + 1) * segmentStep)));
    if (valueType == ValueType::Single)
        return value >= threshold && value < static_cast<float>(index + 2) * segmentStep;
    return value >= threshold;
}

double SegmentedSlider::ValueForClickAt(float x) const
{
    const float share = static_cast<float>(getWidth()) / static_cast<float>(segmentCount);
    const int segment = share > 0.0f ? std::clamp(static_cast<int>(std::ceil(x / share)), 0, segmentCount) : 0;
    return range.snapToLegalValue(static_cast<double>(segment) * segmentStep);
}

void SegmentedSlider::PaintSegments(juce::Graphics& g)
{
    for (int i = 0; i < segmentCount; ++i)
    {
        const auto area = GetSegmentBounds(i);
        if (IsSegmentLit(i))
            PaintLitSegment(g, area);
        else
            PaintUnlitSegment(g, area);
    }
}

void SegmentedSlider::PaintLitSegment(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour(segmentColour);
    g.fillRect(area);
}

void SegmentedSlider::PaintUnlitSegment(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour(segmentColour.withAlpha(UnlitAlpha));
    g.fillRect(area);
}

void SegmentedSlider::mouseDown(const juce::MouseEvent& e)
{
    movedSincePress = false;
    PryxSlider::mouseDown(e);
}

void SegmentedSlider::mouseDrag(const juce::MouseEvent& e)
{
    movedSincePress = movedSincePress || e.getDistanceFromDragStart() > ClickTolerance;
    PryxSlider::mouseDrag(e);
}

void SegmentedSlider::mouseUp(const juce::MouseEvent& e)
{
    if (isEnabled() && !movedSincePress && e.getDistanceFromDragStart() <= ClickTolerance)
    {
        // Sent at once, so the parameter has the value before the gesture ends below. The
        // parameter may hold a value between steps that the slider shows snapped: it is sent
        // even when the slider's own value does not change.
        const double target = ValueForClickAt(e.position.x);
        if (juce::approximatelyEqual(getValue(), target))
            valueChanged();
        else
            setValue(target, juce::sendNotificationSync);
        if (auto* model = GetModelController())
            model->SetChangedFlag(true);
    }
    PryxSlider::mouseUp(e);
}
} // namespace pryx::View
