#pragma once

// The theme editor window's component: a File/Edit/Options menu bar above the editor content. It
// edits the process-wide colour scheme live, saves and opens theme files, and keeps its dirty mark
// from the scheme's notifications. Its own look and feel keeps the editor's chrome fixed while the
// theme changes. At most one is open; GetCurrent finds it. Message thread only.
#include "PryxShared/Utils/Broadcaster.h"
#include "PryxShared/View/Components/PryxComponent.h"
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"
#include "PryxShared/View/Presentation/Themes/ColorScheme.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/IThemeEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace pz::View::Presentation::Themes::ThemeEditor
{
class ThemeEditorContent;

class ThemeEditor : public IThemeEditor,
                    public pz::View::PryxComponentT<juce::Component>,
                    public pz::Utils::UIListener<ThemeNotificationHint>
{
public:
    class MenuBarModel : public juce::MenuBarModel
    {
    public:
        explicit MenuBarModel(ThemeEditor& editor) : owner(editor) {}
        juce::StringArray getMenuBarNames() override;
        juce::PopupMenu getMenuForIndex(int topLevelMenuIndex, const juce::String& menuName) override;
        // Every item carries its own action.
        void menuItemSelected(int, int) override {}

    private:
        ThemeEditor& owner;
    };

    // PromptToSave answers.
    enum SaveAnswer
    {
        SaveFirst = 0,
        Discard = 1,
        CancelAction = 2,
    };

    static constexpr int MenuBarHeight = 25;

    ThemeEditor();
    ~ThemeEditor() override;

    // Opens the editor at 650 x 700 in a resizable modal dialog owned by the native window.
    static void Show(void* nativeParent);
    // The open editor, or null.
    static ThemeEditor* GetCurrent();

    void New() override;
    bool Open() override;
    bool Save() override;
    bool SaveAs() override;
    void ApplyChanges() override;
    void Revert() override;
    ColorScheme& GetColorScheme() override;
    RootThemeItem* GetRootItem() override;
    std::string GetItemPath(const ThemeItem& item) override;
    void ResetItem(ThemeItem& item) override;
    juce::LookAndFeel& GetEditorLookAndFeel() override;
    juce::UndoManager* GetUndoManager() override { return &undoManager; }

    int PromptToSave();
    void UpdateTitle();
    void SetDirty(bool isDirty);
    bool IsDirty() const noexcept { return dirty; }
    // "Quarlon Theme Editor - <name>" with "*" while dirty.
    juce::String GetTitleText();

    MenuBarModel& GetMenuBarModel() noexcept { return *menuBarModel; }
    juce::MenuBarComponent& GetMenuBar() noexcept { return menuBar; }
    ThemeEditorContent* GetContent() noexcept { return content.get(); }

    bool CanClose() override;
    juce::String onInit() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

protected:
    void onNotification(const pz::Utils::Notification<ThemeNotificationHint>& notification) override;

private:
    void ApplyOwnColours();
    void CloseWindow();

    PryxSharedLookAndFeel ownLookAndFeel;
    std::unique_ptr<MenuBarModel> menuBarModel;
    juce::MenuBarComponent menuBar;
    std::unique_ptr<ThemeEditorContent> content;
    juce::UndoManager undoManager;
    bool dirty = false;
};
} // namespace pz::View::Presentation::Themes::ThemeEditor
