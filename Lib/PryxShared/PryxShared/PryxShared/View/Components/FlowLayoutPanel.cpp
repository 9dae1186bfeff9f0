#include "PryxShared/View/Components/FlowLayoutPanel.h"

namespace pz::View::Components
{
FlowLayoutPanel::FlowLayoutPanel()
{
    setAccessible(false);
}

FlowLayoutPanel::~FlowLayoutPanel()
{
    for (auto& child : watched)
        if (child != nullptr)
            child->removeComponentListener(this);
}

void FlowLayoutPanel::SetVertical(bool isVertical)
{
    vertical = isVertical ? 1 : 0;
    Layout();
}

void FlowLayoutPanel::SetPadding(int left, int top, int right, int bottom)
{
    paddingLeft = left;
    paddingTop = top;
    paddingRight = right;
    paddingBottom = bottom;
    Layout();
}

void FlowLayoutPanel::SetItemMargin(int x, int y)
{
    itemMarginX = x;
    itemMarginY = y;
    Layout();
}

void FlowLayoutPanel::SetSpacing(int x, int y)
{
    spacingX = x;
    spacingY = y;
    Layout();
}

void FlowLayoutPanel::resized()
{
    PryxComponentT::resized();
    Layout();
}

void FlowLayoutPanel::childrenChanged()
{
    PryxComponentT::childrenChanged();
    Watch();
    Layout();
}

void FlowLayoutPanel::componentMovedOrResized(juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        Layout();
}

void FlowLayoutPanel::componentVisibilityChanged(juce::Component&)
{
    Layout();
}

void FlowLayoutPanel::componentParentHierarchyChanged(juce::Component& child)
{
    if (child.getParentComponent() == this)
        return;
    child.removeComponentListener(this);
    watched.removeFirstMatchingValue(&child);
    Layout();
}

// Follows the children's sizes: a child that grows or shrinks moves the ones after it.
void FlowLayoutPanel::Watch()
{
    for (auto& child : watched)
        if (child != nullptr)
            child->removeComponentListener(this);
    watched.clear();
    for (auto* child : getChildren())
    {
        child->addComponentListener(this);
        watched.add(child);
    }
}

void FlowLayoutPanel::Layout()
{
    // Placing the children and taking the length they need would call back in here.
    if (layingOut)
        return;
    const juce::ScopedValueSetter<bool> guard(layingOut, true);
    const bool column = vertical != 0;
    int at = column ? paddingTop : paddingLeft;
    bool first = true;
    for (auto* child : getChildren())
    {
        if (!child->isVisible())
            continue;
        if (!first)
            at += column ? spacingY : spacingX;
        first = false;
        if (column)
        {
            const int width = juce::jmax(0, getWidth() - paddingLeft - paddingRight - 2 * itemMarginX);
            child->setBounds(paddingLeft + itemMarginX, at + itemMarginY, width, child->getHeight());
            at += child->getHeight() + 2 * itemMarginY;
        }
        else
        {
            const int height = juce::jmax(0, getHeight() - paddingTop - paddingBottom - 2 * itemMarginY);
            child->setBounds(at + itemMarginX, paddingTop + itemMarginY, child->getWidth(), height);
            at += child->getWidth() + 2 * itemMarginX;
        }
    }
    if (column)
        setSize(getWidth(), at + paddingBottom);
    else
        setSize(at + paddingRight, getHeight());
}
} // namespace pz::View::Components
