#pragma once

// A panel that stacks its children in one direction with one spacing before, between and after
// them; children marked stretchy share the free length within their size limits. It ignores
// layout requests until it is first shown. Message thread only.
#include "PryxShared/View/Components/PryxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace pz::View::Components
{
class FlowLayoutPanelEx : public PryxComponentT<juce::Component>
{
public:
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void DrawFlowLayoutPanelBackground(juce::Graphics& g, FlowLayoutPanelEx& panel) = 0;
    };

    static constexpr int ModeStretch = 1;

    FlowLayoutPanelEx();

    // 1 lays the children out left to right, any other value top to bottom.
    int orientation = 2;
    int spacing = 2;

    void SetWideSpacing() { spacing = 5; }
    // Mode 1 stretches the child; without a mode it keeps its size.
    void SetItemMode(juce::Component& child, int mode);
    int GetContentHeight() const;
    bool IsLayoutSuspended() const noexcept { return layoutSuspended; }

    void UpdateLayout();

    juce::String onInit() override;
    void paint(juce::Graphics& g) override;
    void childrenChanged() override;
    void resized() override;
    void childBoundsChanged(juce::Component* child) override;

private:
    int ModeOf(const juce::Component* child) const;

    bool layoutSuspended = true;
    std::vector<std::pair<juce::Component::SafePointer<juce::Component>, int>> itemModes;
};
} // namespace pz::View::Components
