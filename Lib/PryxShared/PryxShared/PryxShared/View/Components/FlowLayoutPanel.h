#pragma once

// A panel that lines all its children up, hidden ones included, in one column (or one row) and takes
// the length they need; the content of a flow-layout viewport.
#include "PryxShared/View/Components/PryxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace pz::View::Components
{
class FlowLayoutPanel : public PryxComponentT<juce::Component>, private juce::ComponentListener
{
public:
    FlowLayoutPanel();
    ~FlowLayoutPanel() override;

    // True: one column, every child as wide as the panel less twice the left padding and the right
    // padding; false: one row, every child as tall as the panel. The panel's length is the children,
    // their margins and spacings, and both paddings of the axis plus the leading one again.
    void SetVertical(bool isVertical);
    bool IsVertical() const noexcept { return vertical != 0; }
    void SetPadding(int left, int top, int right, int bottom);
    // Space around each child, and extra space between neighbouring children.
    void SetItemMargin(int x, int y);
    void SetSpacing(int x, int y);

    void Layout();

    void resized() override;
    void childrenChanged() override;

private:
    void componentMovedOrResized(juce::Component& child, bool wasMoved, bool wasResized) override;
    // A child taken out while the panel is not on screen sends the panel no notice of its own.
    void componentParentHierarchyChanged(juce::Component& child) override;
    void Watch();

    bool layingOut = false;
    int32_t vertical = 1;
    int32_t paddingLeft = 0, paddingTop = 0, paddingRight = 0, paddingBottom = 0;
    int32_t itemMarginX = 0, itemMarginY = 0;
    int32_t spacingX = 0, spacingY = 0;
    juce::Array<juce::Component::SafePointer<juce::Component>> watched;
};
} // namespace pz::View::Components
