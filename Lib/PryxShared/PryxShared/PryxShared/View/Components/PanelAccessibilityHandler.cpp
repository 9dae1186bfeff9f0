#include "PryxShared/View/Components/PanelAccessibilityHandler.h"

#include "PryxShared/View/Components/Label.h"

namespace pz::View::Components
{
PanelAccessibilityHandler::PanelAccessibilityHandler(Panel& panelToDescribe)
    : juce::AccessibilityHandler(panelToDescribe, juce::AccessibilityRole::group,
                                 juce::AccessibilityActions().addAction(juce::AccessibilityActionType::showMenu,
                                                                        [&panelToDescribe] { panelToDescribe.Toggle(); })),
      panel(panelToDescribe)
{
}

juce::String PanelAccessibilityHandler::getTitle() const
{
    if (auto title = panel.getTitle(); title.isNotEmpty())
        return title;
    if (auto* label = panel.GetTitleLabel())
        return label->getText();
    return {};
}

juce::AccessibleState PanelAccessibilityHandler::getCurrentState() const
{
    auto state = juce::AccessibilityHandler::getCurrentState().withExpandable();
    return panel.IsExpanded() ? state.withExpanded() : state;
}

std::unique_ptr<juce::AccessibilityHandler> Panel::createAccessibilityHandler()
{
    return std::make_unique<PanelAccessibilityHandler>(*this);
}
} // namespace pz::View::Components
