#pragma once

// The thin grip on a docked frame's inner edge by which the user resizes the frame. Invisible when
// idle; lit while a pointer is over it or drags it. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

namespace pz::View::Docking
{
class Splitter : public juce::ResizableEdgeComponent
{
public:
    Splitter(juce::Component* componentToResize, Edge edge);

    void paint(juce::Graphics& g) override;

    // True while a pointer is over the splitter or any pointer holds a button down on it.
    bool IsHighlighted() const;
    // True while any pointer of the desktop holds a button down on the splitter.
    bool IsBeingDragged() const;
    // The fill for a base colour: lit towards white by a sixth, or fully transparent when idle.
    static juce::Colour GetFillColour(juce::Colour base, bool highlighted);
};
} // namespace pz::View::Docking
