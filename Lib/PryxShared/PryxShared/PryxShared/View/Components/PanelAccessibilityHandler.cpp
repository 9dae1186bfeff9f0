#include "PryxShared/View/Components/PanelAccessibilityHandler.h"

namespace pz::View::Components
{
PanelAccessibilityHandler::PanelAccessibilityHandler(Panel& panelToDescribe)
    : juce::AccessibilityHandler(panelToDescribe, juce::AccessibilityRole::group,
                                 juce::AccessibilityActions().addAction(juce::AccessibilityActionType::showMenu,
                                                                        [&panelToDescribe] { Toggle(panelToDescribe); })),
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
    if (auto* content = panel.GetContent(); content != nullptr && content->isVisible())
        state = state.withExpanded();
    return state;
}

void PanelAccessibilityHandler::Toggle(Panel& panel)
{
    auto* content = panel.GetContent();
    if (content != nullptr && content->isVisible())
    {
        content->setVisible(false);
        panel.Relayout();
        panel.NotifyExpandCollapse(false);
        return;
    }
    if (content != nullptr)
        content->setVisible(true);
    panel.Relayout();
    panel.NotifyExpandCollapse(true);
}

std::unique_ptr<juce::AccessibilityHandler> Panel::createAccessibilityHandler()
{
    return std::make_unique<PanelAccessibilityHandler>(*this);
}
} // namespace pz::View::Components
