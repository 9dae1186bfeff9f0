#pragma once

// The program's context menus: framework popup menus filled through helpers that take the
// program's wide texts and shared drawables. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace pz::View
{
namespace Components
{
class PopupMenu : public juce::PopupMenu
{
public:
    PopupMenu() = default;
};

// A menu's title row: its name drawn as a section header, never chosen.
class TitlePopupMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    explicit TitlePopupMenuItem(const juce::String& title);

    void paint(juce::Graphics& g) override;
    // A plain item's height for the title, plus 4 pixels.
    void getIdealSize(int& idealWidth, int& idealHeight) override;
};
} // namespace Components

void AddMenuTitle(juce::PopupMenu& menu, const std::wstring& text);
// A separator that carries a text; it is not counted as an item.
void AddMenuSectionHeader(juce::PopupMenu& menu, const std::wstring& text);
// The shortcut text is display only. The menu draws its own copy of the icon.
void AddMenuItem(juce::PopupMenu& menu, int itemId, const std::wstring& text, const std::wstring& shortcutText,
                 bool enabled, bool ticked, const std::shared_ptr<juce::Drawable>& icon);
// The item's title is the component's name.
void AddMenuCustomItem(juce::PopupMenu& menu, int itemId,
                       std::unique_ptr<juce::PopupMenu::CustomComponent> component);
// Adds nothing to an empty menu or after another separator.
void AddMenuSeparator(juce::PopupMenu& menu);
} // namespace pz::View
