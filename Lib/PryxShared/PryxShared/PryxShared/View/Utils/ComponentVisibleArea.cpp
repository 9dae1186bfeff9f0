#include "PryxShared/View/Utils/ComponentVisibleArea.h"

namespace pz::View
{
namespace
{
juce::RectangleList<int> VisibleRegion(const juce::Component& component)
{
    juce::RectangleList<int> region(component.getLocalBounds());
    const auto* parent = component.getParentComponent();
    if (parent == nullptr)
        return region;

    auto parentRegion = VisibleRegion(*parent);
    parentRegion.offsetAll(-component.getPosition());
    region.clipTo(parentRegion);

    // Siblings after this one in the child list are drawn over it.
    for (int i = parent->getIndexOfChildComponent(&component) + 1; i < parent->getNumChildComponents(); ++i)
    {
        const auto* sibling = parent->getChildComponent(i);
        if (sibling->isVisible() && sibling->isOpaque())
            region.subtract(sibling->getBounds() - component.getPosition());
    }
    return region;
}
} // namespace

juce::Rectangle<int> GetComponentVisibleArea(const juce::Component& component)
{
    return VisibleRegion(component).getBounds();
}
} // namespace pz::View
