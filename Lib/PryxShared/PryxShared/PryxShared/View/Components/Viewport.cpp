#include "PryxShared/View/Components/Viewport.h"

#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

namespace pz::View::Components
{
namespace ViewportDetail
{
bool IsShiftControlOnly(const juce::ModifierKeys& mods)
{
    constexpr int keys = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                       | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;
    return (mods.getRawFlags() & keys) == (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier);
}

void CheckSharedLookAndFeel()
{
    jassert(dynamic_cast<Presentation::PryxSharedLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr);
}

void FitContent(juce::Viewport& viewport, int fitMode)
{
    auto* content = viewport.getViewedComponent();
    if (content == nullptr || fitMode == 0)
        return;
    auto width = content->getWidth();
    auto height = content->getHeight();
    if ((fitMode & 2) != 0)
        width = viewport.getMaximumVisibleWidth();
    if ((fitMode & 1) != 0)
        height = viewport.getMaximumVisibleHeight();
    content->setSize(width, height);
}
} // namespace ViewportDetail

template class Viewport<juce::Component, 0>;
template class Viewport<FlowLayoutPanel, 2>;
} // namespace pz::View::Components
