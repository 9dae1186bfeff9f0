#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeEditorTreeView.h"

#include "PryxShared/View/Presentation/Themes/ColorScheme.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/IThemeEditor.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItem.h"

namespace pz::View::Presentation::Themes::ThemeEditor
{
namespace
{
const juce::Colour selectedRowColour(0xFF3D3D3D);
const juce::Colour modifiedTextColour(0xFFFFFFFF);
const juce::Colour textColour(0xFFBDBDBD);
const juce::Colour treeBackground(0xFF171717);

UiElementGroupThemeItem* FindElementGroupBelowRoot()
{
    auto& root = ColorScheme::GetRootItem();
    if (auto* group = dynamic_cast<UiElementGroupThemeItem*>(&root))
        return group;
    for (auto& child : root.GetChildren())
        if (auto* group = ThemeItem::FindUiElementGroup(*child))
            return group;
    return nullptr;
}

ThemeEditorTreeView* FindContainer(juce::TreeViewItem& row)
{
    auto* view = row.getOwnerView();
    return view != nullptr ? view->findParentComponentOfClass<ThemeEditorTreeView>() : nullptr;
}
} // namespace

ThemeEditorTreeViewItem::ThemeEditorTreeViewItem(ThemeItem& themeItem) : item(themeItem)
{
    if (item.HasFlags(ThemeItem::InitiallySelectedFlag))
        setSelected(true, false, juce::dontSendNotification);
    setOpen(item.HasFlags(ThemeItem::InitiallyOpenFlag));
    for (auto& child : item.GetChildren())
        addSubItem(new ThemeEditorTreeViewItem(*child));
}

void ThemeEditorTreeViewItem::paintItem(juce::Graphics& g, int width, int height)
{
    if (isSelected())
    {
        g.setColour(selectedRowColour);
        g.fillRect(0, 0, width, height);
    }
    const int swatch = std::min(width, RowHeight);
    ThemeItem::PaintSwatch(g, item, juce::Rectangle<int>((swatch - 16) / 2, (height - 16) / 2, 16, 16).toFloat());
    g.setColour(item.IsModified() ? modifiedTextColour : textColour);
    g.drawText(juce::String::fromUTF8(item.GetName().c_str()), swatch, 0, width - swatch, height,
               juce::Justification::centredLeft, true);
}

void ThemeEditorTreeViewItem::itemClicked(const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        showContextMenu();
}

void ThemeEditorTreeViewItem::itemDoubleClicked(const juce::MouseEvent&)
{
    if (item.GetKind() != ThemeItem::Group)
        item.Highlight();
}

void ThemeEditorTreeViewItem::itemSelectionChanged(bool)
{
    if (auto* container = FindContainer(*this))
        container->NotifySelectionChanged();
}

juce::String ThemeEditorTreeViewItem::getTooltip()
{
    if (item.GetKind() != ThemeItem::Group)
        return juce::String(item.GetId()) + ": " + juce::String::fromUTF8(item.GetName().c_str());
    return juce::String::fromUTF8(item.GetDescription().c_str());
}

void ThemeEditorTreeViewItem::showContextMenu()
{
    juce::PopupMenu menu;
    item.addContextMenuItems(menu);
    auto* view = getOwnerView();
    menu.setLookAndFeel(view != nullptr ? &view->getLookAndFeel() : &juce::LookAndFeel::getDefaultLookAndFeel());
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea(
        juce::Rectangle<int>(1, 1).withPosition(juce::Desktop::getMousePosition())));
}

ThemeEditorTreeView::ThemeEditorTreeView()
{
    ColorScheme::GetInstance();
    if (auto* group = FindElementGroupBelowRoot())
        rootRow = std::make_unique<ThemeEditorTreeViewItem>(*group);

    tree.setDefaultOpenness(false);
    tree.setOpenCloseButtonsVisible(false);
    tree.setRootItemVisible(false);
    tree.setRootItem(rootRow.get());
    tree.setColour(juce::TreeView::backgroundColourId, treeBackground);
    tree.setColour(juce::TreeView::selectedItemBackgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible(tree);
    RebuildRows();
}

ThemeEditorTreeView::~ThemeEditorTreeView()
{
    cancelPendingUpdate();
    tree.setRootItem(nullptr);
}

void ThemeEditorTreeView::RebuildRows()
{
    if (rootRow == nullptr)
        return;
    rootRow->clearSubItems();
    // Groups kept for other uses are not listed at the top level; deeper levels list everything.
    for (auto& child : rootRow->GetThemeItem().GetChildren())
        if (!child->HasFlags(ThemeItem::HiddenGroupFlag))
            rootRow->addSubItem(new ThemeEditorTreeViewItem(*child));
}

void ThemeEditorTreeView::SetSelectionCallback(SelectionCallback callback)
{
    selectionCallback = std::move(callback);
    if (selectionCallback)
        triggerAsyncUpdate();
}

ThemeItem* ThemeEditorTreeView::GetSelectedItem() const
{
    auto* row = dynamic_cast<ThemeEditorTreeViewItem*>(tree.getSelectedItem(0));
    return row != nullptr ? &row->GetThemeItem() : nullptr;
}

void ThemeEditorTreeView::NotifySelectionChanged()
{
    if (selectionCallback)
        triggerAsyncUpdate();
}

void ThemeEditorTreeView::resized() { tree.setBounds(getLocalBounds()); }

bool ThemeEditorTreeView::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() != 'V' && key.getKeyCode() != 'v')
        return false;
    if (!key.getModifiers().isCtrlDown())
        return false;
    // The paste goes to the root group, which takes no colour: nothing changes.
    auto* editor = IThemeEditor::GetCurrent();
    ThemeItem* target = editor != nullptr ? static_cast<ThemeItem*>(editor->GetRootItem()) : nullptr;
    if (target == nullptr)
        return true;
    const auto argb = static_cast<juce::uint32>(juce::SystemClipboard::getTextFromClipboard().getHexValue32());
    if (target->SetColour(juce::Colour(argb), true))
    {
        target->BroadcastChanged();
        editor->ApplyChanges();
    }
    return true;
}

void ThemeEditorTreeView::handleAsyncUpdate()
{
    // No selected row: the inspector gets no item and shows nothing.
    if (selectionCallback)
        selectionCallback(GetSelectedItem());
}
} // namespace pz::View::Presentation::Themes::ThemeEditor
