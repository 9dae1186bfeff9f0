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
    // Hidden children keep their place: showing or hiding one moves nothing.
    int x = paddingLeft + itemMarginX;
    int y = paddingTop + itemMarginY;
    const int count = getNumChildComponents();
    for (int i = 0; i < count; ++i)
    {
        auto* child = getChildComponent(i);
        const bool last = i == count - 1;
        if (column)
        {
            // The left padding is kept on both sides of a column; owners pad with that in mind.
            child->setBounds(x, y, getWidth() - 2 * paddingLeft - paddingRight, child->getHeight());
            y += itemMarginY + child->getHeight() + (last ? 0 : spacingY + itemMarginY);
        }
        else
        {
            child->setBounds(x, y, child->getWidth(), getHeight());
            x += itemMarginX + child->getWidth() + (last ? 0 : spacingX + itemMarginX);
        }
    }
    x += paddingRight + paddingLeft;
    y += paddingBottom + paddingTop;
    if (column)
        setSize(getWidth(), y);
    else
        setSize(x, getHeight());
}
} // namespace pz::View::Components
