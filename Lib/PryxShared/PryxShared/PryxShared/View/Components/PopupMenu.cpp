#include "PryxShared/View/Components/PopupMenu.h"

namespace pz::View
{
namespace Components
{
TitlePopupMenuItem::TitlePopupMenuItem(const juce::String& title) : juce::PopupMenu::CustomComponent(false)
{
    setName(title);
}

void TitlePopupMenuItem::paint(juce::Graphics& g)
{
    getLookAndFeel().drawPopupMenuSectionHeader(g, getLocalBounds(), getName());
}

void TitlePopupMenuItem::getIdealSize(int& idealWidth, int& idealHeight)
{
    getLookAndFeel().getIdealPopupMenuItemSize(getName(), false, -1, idealWidth, idealHeight);
    idealHeight += 4;
}
} // namespace Components

void AddMenuTitle(juce::PopupMenu& menu, const std::wstring& text)
{
    const juce::String title(text.c_str());
    juce::PopupMenu::Item item(title);
    item.itemID = 0;
    item.isEnabled = true;
    // JUCE 7 draws a section-header item with its own header component in place of ours, so the
    // title stays an inert custom item: id 0 and not triggered automatically, it cannot be chosen.
    item.customComponent = new Components::TitlePopupMenuItem(title);
    menu.addItem(std::move(item));
}

void AddMenuSectionHeader(juce::PopupMenu& menu, const std::wstring& text)
{
    juce::PopupMenu::Item item(juce::String(text.c_str()));
    item.itemID = 0;
    item.isEnabled = true;
    item.isSeparator = true;
    menu.addItem(std::move(item));
}

void AddMenuItem(juce::PopupMenu& menu, int itemId, const std::wstring& text, const std::wstring& shortcutText,
                 bool enabled, bool ticked, const std::shared_ptr<juce::Drawable>& icon)
{
    juce::PopupMenu::Item item(juce::String(text.c_str()));
    item.itemID = itemId;
    item.shortcutKeyDescription = juce::String(shortcutText.c_str());
    item.isEnabled = enabled;
    item.isTicked = ticked;
    if (icon != nullptr)
        item.image = icon->createCopy();
    menu.addItem(std::move(item));
}

void AddMenuCustomItem(juce::PopupMenu& menu, int itemId, std::unique_ptr<juce::PopupMenu::CustomComponent> component)
{
    if (component == nullptr)
        return;
    const auto title = component->getName();
    menu.addCustomItem(itemId, std::move(component), nullptr, title);
}

void AddMenuSeparator(juce::PopupMenu& menu)
{
    menu.addSeparator();
}
} // namespace pz::View
