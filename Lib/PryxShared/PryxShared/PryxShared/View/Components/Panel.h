#pragma once

// Drawing interface of the panels; the collapsible panel gets its body with the views that use it.
#include "PryxShared/View/Components/FlowLayoutPanelEx.h"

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

} // namespace pz::View::Components
