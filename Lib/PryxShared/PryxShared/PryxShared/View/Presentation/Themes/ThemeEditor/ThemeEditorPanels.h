#pragma once

// The theme editor's two panels: "Theme" (the palette as colour cells) and "Overrides" (the element
// tree beside the inspector of the selected group). Each panel makes its header and content when it
// is first shown. Message thread only.
#include "PryxShared/View/Components/Panel.h"
#include "PryxShared/View/Components/PryxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace pz::View::Presentation::Themes::ThemeEditor
{
class ThemeEditorTreeView;
class ThemeItemColorGroup;
class ThemeItemInspector;

class Panel : public pz::View::Components::Panel
{
public:
    ~Panel() override;

    virtual std::string GetPanelTitle() = 0;
    virtual std::unique_ptr<juce::Component> CreateHeaderComponent() { return {}; }
    virtual std::unique_ptr<juce::Component> CreateContentComponent() = 0;

    juce::String onInit() override;
    int GetContentHeight() const override;

private:
    std::unique_ptr<juce::Component> ownedHeader;
    std::unique_ptr<juce::Component> ownedContent;
};

class ThemePanel : public Panel
{
public:
    std::string GetPanelTitle() override { return "Theme"; }
    std::unique_ptr<juce::Component> CreateContentComponent() override;
};

class OverridesPanel : public Panel
{
public:
    std::string GetPanelTitle() override { return "Overrides"; }
    std::unique_ptr<juce::Component> CreateContentComponent() override;
};

class PanelContent : public pz::View::PryxComponentT<juce::Component>
{
public:
    virtual int GetPreferredHeight() { return 0; }
    void paint(juce::Graphics& g) override;
};

class ThemePanelContent : public PanelContent
{
public:
    ThemePanelContent();
    ~ThemePanelContent() override;

    int GetPreferredHeight() override;
    void resized() override;

    ThemeItemColorGroup* GetGroup() const noexcept { return group.get(); }

private:
    std::unique_ptr<ThemeItemColorGroup> group;
};

// Keeps the viewed component as wide as the visible area: the inspector only scrolls vertically.
class ThemeEditorViewport : public juce::Viewport, public juce::AsyncUpdater
{
public:
    void resized() override;
    void visibleAreaChanged(const juce::Rectangle<int>& newVisibleArea) override;
    void handleAsyncUpdate() override;
};

class OverridesPanelContent : public PanelContent
{
public:
    static constexpr int TreeWidth = 150;

    OverridesPanelContent();
    ~OverridesPanelContent() override;

    void resized() override;

    ThemeEditorTreeView& GetTree() noexcept { return *tree; }
    ThemeEditorViewport& GetViewport() noexcept { return viewport; }
    ThemeItemInspector& GetInspector() noexcept { return *inspector; }

private:
    std::unique_ptr<ThemeEditorTreeView> tree;
    juce::StretchableLayoutManager layout;
    juce::StretchableLayoutResizerBar resizerBar { &layout, 1, true };
    ThemeEditorViewport viewport;
    std::unique_ptr<ThemeItemInspector> inspector;
};
} // namespace pz::View::Presentation::Themes::ThemeEditor
