#pragma once

// What the theme editor's views and items need from the open editor. The editor registers itself
// with SetCurrent for its lifetime; items and colour cells find it through GetCurrent.
// Message thread only.
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace pz::View::Presentation::Themes
{
class ColorScheme;
}

namespace pz::View::Presentation::Themes::ThemeEditor
{
class ThemeItem;
class RootThemeItem;

class IThemeEditor
{
public:
    virtual ColorScheme& GetColorScheme() = 0;
    virtual RootThemeItem* GetRootItem() = 0;
    virtual void New() = 0;
    // True when a theme was loaded.
    virtual bool Open() = 0;
    // True when written.
    virtual bool Save() = 0;
    virtual bool SaveAs() = 0;
    // Rebuilds the scheme and pushes it into the application's shared look and feel.
    virtual void ApplyChanges() = 0;
    virtual void Revert() = 0;
    virtual std::string GetItemPath(const ThemeItem& item) = 0;
    // Resets the item and applies when anything changed.
    virtual void ResetItem(ThemeItem& item) = 0;
    // The editor's own chrome look, never the application's shared one.
    virtual juce::LookAndFeel& GetEditorLookAndFeel() = 0;
    virtual juce::UndoManager* GetUndoManager() = 0;

    // The open editor, or null.
    static IThemeEditor* GetCurrent() noexcept;
    // An editor calls this with itself when made and with null when destroyed.
    static void SetCurrent(IThemeEditor* editor) noexcept;

protected:
    ~IThemeEditor() = default;
};
} // namespace pz::View::Presentation::Themes::ThemeEditor
