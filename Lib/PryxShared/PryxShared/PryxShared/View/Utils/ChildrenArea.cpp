#include "PryxShared/View/Utils/ChildrenArea.h"

namespace pz::View
{
juce::Rectangle<int> GetChildrenArea(const juce::Component& component)
{
    const juce::Component* measured = &component;
    if (auto* viewport = dynamic_cast<const juce::Viewport*>(&component))
    {
        measured = viewport->getViewedComponent();
        if (measured == nullptr)
            return {};
    }
    // Rectangle::getUnion drops an empty rectangle, and the origin must count.
    int left = 0, top = 0, right = 0, bottom = 0;
    for (auto* child : measured->getChildren())
    {
        const auto bounds = child->getBounds();
        left = std::min(left, bounds.getX());
        top = std::min(top, bounds.getY());
        right = std::max(right, bounds.getRight());
        bottom = std::max(bottom, bounds.getBottom());
    }
    return juce::Rectangle<int>::leftTopRightBottom(left, top, right, bottom);
}
} // namespace pz::View
