#pragma once

// What accessibility clients see of a collapsible panel: a group titled like the panel, expandable,
// expanded while its content shows, with one action that toggles it. JUCE registers expanding and
// collapsing under its show-menu action. JUCE 7 has no accessibility backend on Linux, so no
// screen reader sees it here yet. Message thread only.
#include "PryxShared/View/Components/Panel.h"

namespace pz::View::Components
{
class PanelAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    // The handler lives no longer than its panel.
    explicit PanelAccessibilityHandler(Panel& panel);

    // The panel's own accessible title, else its title label's text.
    juce::String getTitle() const override;
    juce::AccessibleState getCurrentState() const override;

private:
    Panel& panel;
};
} // namespace pz::View::Components
