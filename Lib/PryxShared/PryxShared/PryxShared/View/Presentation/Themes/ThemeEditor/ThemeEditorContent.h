#pragma once

// The theme editor below its menu bar: the theme panel above the overrides panel. The overrides
// panel takes the height left; collapsing or expanding it resizes the editor (and so its window).
// Message thread only.
#include "PryxShared/View/Components/Panel.h"
#include "PryxShared/View/Components/PryxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace pz::View::Presentation::Themes::ThemeEditor
{
class ThemeEditorContent : public pz::View::PryxComponentT<juce::Component>,
                           public pz::View::Components::Panel::ExpandCollapseListener,
                           public juce::AsyncUpdater
{
public:
    ThemeEditorContent() = default;
    ~ThemeEditorContent() override;

    juce::String onInit() override;
    void resized() override;
    void childBoundsChanged(juce::Component* child) override;
    void handleAsyncUpdate() override;
    void PanelExpanded(pz::View::Components::Panel& panel) override;
    void PanelCollapsed(pz::View::Components::Panel& panel) override;

    const std::vector<std::unique_ptr<pz::View::Components::Panel>>& GetPanels() const noexcept { return panels; }

private:
    void LayOutPanels();
    void FitParentToPanels();

    std::vector<std::unique_ptr<pz::View::Components::Panel>> panels;
};
} // namespace pz::View::Presentation::Themes::ThemeEditor
