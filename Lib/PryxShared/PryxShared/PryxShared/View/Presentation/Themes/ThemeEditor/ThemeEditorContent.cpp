#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeEditorContent.h"

#include "PryxShared/View/Components/ComponentProperties.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeEditorPanels.h"
#include "PryxShared/View/Utils/ChildrenArea.h"

namespace pz::View::Presentation::Themes::ThemeEditor
{
ThemeEditorContent::~ThemeEditorContent()
{
    cancelPendingUpdate();
    for (auto& panel : panels)
        panel.reset();
}

juce::String ThemeEditorContent::onInit()
{
    auto theme = std::make_unique<ThemePanel>();
    theme->SetIsCollapsible(false);
    addAndMakeVisible(*theme);
    panels.push_back(std::move(theme));

    auto overrides = std::make_unique<OverridesPanel>();
    overrides->SetContentSizingMode(pz::View::Components::Panel::ContentFillsPanel);
    overrides->AddListener(this);
    addAndMakeVisible(*overrides);
    panels.push_back(std::move(overrides));
    return {};
}

void ThemeEditorContent::resized() { LayOutPanels(); }

void ThemeEditorContent::childBoundsChanged(juce::Component*) { triggerAsyncUpdate(); }

void ThemeEditorContent::handleAsyncUpdate() { LayOutPanels(); }

void ThemeEditorContent::LayOutPanels()
{
    if (panels.empty())
        return;
    const int width = getWidth();
    int remaining = getHeight();
    int y = 0;
    for (size_t i = 0; i + 1 < panels.size(); ++i)
    {
        const int height = std::min(remaining, panels[i]->GetDesiredHeight());
        panels[i]->setBounds(0, y, width, height);
        y += height;
        remaining -= height;
    }
    panels.back()->setBounds(0, y, width, remaining);
}

void ThemeEditorContent::PanelExpanded(pz::View::Components::Panel&) { FitParentToPanels(); }

void ThemeEditorContent::PanelCollapsed(pz::View::Components::Panel&) { FitParentToPanels(); }

void ThemeEditorContent::FitParentToPanels()
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;
    const auto area = parent->getLocalArea(this, pz::View::GetChildrenArea(*this));
    pz::View::SetBoundsWithinLimits(*parent, parent->getBounds().withHeight(area.getBottom()));
}
} // namespace pz::View::Presentation::Themes::ThemeEditor
