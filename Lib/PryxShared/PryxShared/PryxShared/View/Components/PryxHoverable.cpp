#include "PryxShared/View/Components/PryxHoverable.h"

namespace pz::View::Components
{
PryxHoverable::PryxHoverable(juce::Component& c) : component(c)
{
    component.addMouseListener(this, true);
}

void PryxHoverable::mouseEnter(const juce::MouseEvent&)
{
    if (hovered)
        return;
    hovered = true;
    if (onEnter)
        onEnter();
}

void PryxHoverable::mouseExit(const juce::MouseEvent&)
{
    if (!hovered)
        return;
    hovered = false;
    if (onExit)
        onExit();
}
} // namespace pz::View::Components
