#pragma once

// Drawing interfaces of the panels. The collapsible panel and the flow layout panel get their
// bodies with the views that use them; the shared look and feel implements these now.
#include <juce_gui_basics/juce_gui_basics.h>

namespace pz::View::Components
{
class Panel : public juce::Component
{
public:
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void DrawPanelBackground(juce::Graphics& g, Panel& panel) = 0;
    };

    void paint(juce::Graphics& g) override
    {
        if (auto* methods = dynamic_cast<LookAndFeelMethods*>(&getLookAndFeel()))
            methods->DrawPanelBackground(g, *this);
    }
};

class FlowLayoutPanelEx : public juce::Component
{
public:
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void DrawFlowLayoutPanelBackground(juce::Graphics& g, FlowLayoutPanelEx& panel) = 0;
    };

    void paint(juce::Graphics& g) override
    {
        if (auto* methods = dynamic_cast<LookAndFeelMethods*>(&getLookAndFeel()))
            methods->DrawFlowLayoutPanelBackground(g, *this);
    }
};
} // namespace pz::View::Components
