#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeEditorPanels.h"

#include "PryxShared/View/Presentation/Themes/ColorScheme.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeEditorTreeView.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItem.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItemColorGroup.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItemInspector.h"

namespace pz::View::Presentation::Themes::ThemeEditor
{
namespace
{
constexpr int panelBackgroundColourId = 0x30000100;
const juce::Colour panelBackground(0xFF292929);
const juce::Colour contentBackground(0xFF171717);

PaletteGroupThemeItem* FindPaletteGroupBelowRoot()
{
    auto& root = ColorScheme::GetRootItem();
    if (auto* group = dynamic_cast<PaletteGroupThemeItem*>(&root))
        return group;
    for (auto& child : root.GetChildren())
        if (auto* group = ThemeItem::FindPaletteGroup(*child))
            return group;
    return nullptr;
}
} // namespace

Panel::~Panel()
{
    ownedContent.reset();
    ownedHeader.reset();
}

juce::String Panel::onInit()
{
    setColour(panelBackgroundColourId, panelBackground);
    SetTitle(GetPanelTitle());

    ownedHeader = CreateHeaderComponent();
    if (ownedHeader != nullptr)
    {
        ownedHeader->setSize(0, GetHeaderHeight());
        if (GetHeaderComponent() == nullptr)
            SetHeaderComponent(ownedHeader.get());
    }
    ownedContent = CreateContentComponent();
    if (ownedContent != nullptr && GetContentComponent() == nullptr)
        SetContentComponent(ownedContent.get(), GetContentSizingMode());

    FinishInit();
    return {};
}

int Panel::GetContentHeight() const
{
    if (ownedContent != nullptr && GetContentSizingMode() != ContentFillsPanel)
        if (auto* content = dynamic_cast<PanelContent*>(ownedContent.get()))
            return content->GetPreferredHeight();
    return pz::View::Components::Panel::GetContentHeight();
}

std::unique_ptr<juce::Component> ThemePanel::CreateContentComponent() { return std::make_unique<ThemePanelContent>(); }

std::unique_ptr<juce::Component> OverridesPanel::CreateContentComponent()
{
    return std::make_unique<OverridesPanelContent>();
}

void PanelContent::paint(juce::Graphics& g) { g.fillAll(contentBackground); }

ThemePanelContent::ThemePanelContent()
{
    ColorScheme::GetInstance();
    // Without a palette group the panel stays empty.
    if (auto* palette = FindPaletteGroupBelowRoot())
    {
        group = std::make_unique<ThemeItemColorGroup>(*palette);
        addAndMakeVisible(*group);
    }
}

ThemePanelContent::~ThemePanelContent() = default;

int ThemePanelContent::GetPreferredHeight() { return group != nullptr ? group->GetPreferredHeight() : 0; }

void ThemePanelContent::resized()
{
    if (group != nullptr)
        group->setBounds(10, 10, std::max(0, getWidth() - 20), std::max(0, group->GetPreferredHeight()));
}

void ThemeEditorViewport::resized()
{
    juce::Viewport::resized();
    triggerAsyncUpdate();
}

void ThemeEditorViewport::visibleAreaChanged(const juce::Rectangle<int>&) { triggerAsyncUpdate(); }

void ThemeEditorViewport::handleAsyncUpdate()
{
    auto* viewed = getViewedComponent();
    if (viewed == nullptr)
        return;
    const int visibleWidth = getMaximumVisibleWidth();
    if (viewed->getWidth() != visibleWidth)
        viewed->setSize(visibleWidth, viewed->getHeight());
}

OverridesPanelContent::OverridesPanelContent()
{
    tree = std::make_unique<ThemeEditorTreeView>();
    layout.setItemLayout(0, TreeWidth, TreeWidth, TreeWidth);
    layout.setItemLayout(1, 5, 5, 5);
    layout.setItemLayout(2, 250, -1.0, -1.0);
    viewport.setScrollBarsShown(true, false, false, false);
    inspector = std::make_unique<ThemeItemInspector>();

    addAndMakeVisible(*tree);
    addAndMakeVisible(resizerBar);
    addAndMakeVisible(viewport);
    viewport.setViewedComponent(inspector.get(), false);
    tree->SetSelectionCallback([this](ThemeItem* item) { inspector->SetItem(item); });
}

OverridesPanelContent::~OverridesPanelContent()
{
    viewport.setViewedComponent(nullptr, false);
}

void OverridesPanelContent::resized()
{
    juce::Component* components[] = { tree.get(), &resizerBar, &viewport };
    layout.layOutComponents(components, 3, 0, 0, getWidth(), getHeight(), false, true);
}
} // namespace pz::View::Presentation::Themes::ThemeEditor
