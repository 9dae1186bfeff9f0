#pragma once

// The element part of the theme item tree beside the inspector: one row per group or colour with
// its swatch and name. Selection reaches the callback once per burst of changes, after the current
// message. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace pz::View::Presentation::Themes::ThemeEditor
{
class ThemeItem;

class ThemeEditorTreeViewItem : public juce::TreeViewItem
{
public:
    static constexpr int RowHeight = 22;

    explicit ThemeEditorTreeViewItem(ThemeItem& item);

    ThemeItem& GetThemeItem() const noexcept { return item; }

    bool mightContainSubItems() override { return getNumSubItems() > 0; }
    int getItemHeight() const override { return RowHeight; }
    void paintItem(juce::Graphics& g, int width, int height) override;
    void itemClicked(const juce::MouseEvent& e) override;
    void itemDoubleClicked(const juce::MouseEvent& e) override;
    void itemSelectionChanged(bool isNowSelected) override;
    juce::String getTooltip() override;
    void showContextMenu();

private:
    ThemeItem& item;
};

class ThemeEditorTreeView : public juce::Component, public juce::AsyncUpdater
{
public:
    using SelectionCallback = std::function<void(ThemeItem*)>;

    ThemeEditorTreeView();
    ~ThemeEditorTreeView() override;

    void SetSelectionCallback(SelectionCallback callback);
    bool HasSelectionCallback() const noexcept { return static_cast<bool>(selectionCallback); }
    ThemeItem* GetSelectedItem() const;
    void RebuildRows();
    void NotifySelectionChanged();

    juce::TreeView& GetTree() noexcept { return tree; }
    ThemeEditorTreeViewItem* GetRootRow() const noexcept { return rootRow.get(); }

    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void handleAsyncUpdate() override;

private:
    juce::TreeView tree;
    std::unique_ptr<ThemeEditorTreeViewItem> rootRow;
    SelectionCallback selectionCallback;
};
} // namespace pz::View::Presentation::Themes::ThemeEditor
