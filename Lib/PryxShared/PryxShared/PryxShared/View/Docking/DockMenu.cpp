#include "PryxShared/View/Docking/DockMenu.h"

#include "PryxShared/View/Docking/IDockableComponent.h"
#include "PryxShared/View/Docking/IDockingContainer.h"
#include "PryxShared/View/Presentation/ImageCache.h"

#include <cstring>

#include <typeinfo>

namespace pz::View::Docking
{
namespace
{
// Chevrons in a 16 x 16 box, by the direction they point. The image cache keys on these addresses.
const char kChevronLeft[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16"><path d="M10 3 L5 8 L10 13" fill="none" stroke="#C8C8C8" stroke-width="1.6"/></svg>)";
const char kChevronRight[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16"><path d="M6 3 L11 8 L6 13" fill="none" stroke="#C8C8C8" stroke-width="1.6"/></svg>)";
const char kChevronUp[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16"><path d="M3 10 L8 5 L13 10" fill="none" stroke="#C8C8C8" stroke-width="1.6"/></svg>)";
const char kChevronDown[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16"><path d="M3 6 L8 11 L13 6" fill="none" stroke="#C8C8C8" stroke-width="1.6"/></svg>)";
const char kCross[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16"><path d="M4 4 L12 12 M12 4 L4 12" fill="none" stroke="#C8C8C8" stroke-width="1.6"/></svg>)";

std::unique_ptr<juce::Drawable> LoadIcon(const char* svg)
{
    // Drawn in their own colours: no replacement.
    return Presentation::ImageCache::GetImage(svg, std::strlen(svg));
}

std::unique_ptr<juce::Drawable> ChevronFor(juce::Point<int> direction)
{
    if (direction.x < 0)
        return LoadIcon(kChevronLeft);
    if (direction.x > 0)
        return LoadIcon(kChevronRight);
    if (direction.y < 0)
        return LoadIcon(kChevronUp);
    if (direction.y > 0)
        return LoadIcon(kChevronDown);
    return nullptr;
}
} // namespace

juce::Point<int> GetExpandCollapseDirection(DockPosition position, bool collapsed)
{
    const int sign = collapsed ? 1 : -1;
    switch (position)
    {
    case DockPosition::Left: return { sign, 0 };
    case DockPosition::Right: return { -sign, 0 };
    case DockPosition::Top: return { 0, sign };
    case DockPosition::Bottom: return { 0, -sign };
    default: return {};
    }
}

std::unique_ptr<juce::Drawable> GetExpandCollapseIcon(DockPosition position, bool collapsed)
{
    return ChevronFor(GetExpandCollapseDirection(position, collapsed));
}

void AddDockMenuItems(DockMenu& menu, juce::Component* container, juce::Component* view)
{
    if (FindParentDockingContainer(view) == nullptr)
        return;
    auto* dockable = dynamic_cast<IDockableComponent*>(view);
    auto* target = dynamic_cast<IDockingContainer*>(container);
    struct Item
    {
        int id;
        const char* text;
        DockPosition position;
        const char* icon;
        bool (IDockingContainer::*canDock)(const juce::Component*) const;
    };
    const Item items[] = {
        { DockMenuDockLeft, "Dock Left", DockPosition::Left, kChevronLeft, &IDockingContainer::CanDockLeft },
        { DockMenuDockTop, "Dock Top", DockPosition::Top, kChevronUp, &IDockingContainer::CanDockTop },
        { DockMenuDockRight, "Dock Right", DockPosition::Right, kChevronRight, &IDockingContainer::CanDockRight },
        { DockMenuDockBottom, "Dock Bottom", DockPosition::Bottom, kChevronDown, &IDockingContainer::CanDockBottom },
    };
    for (const auto& item : items)
    {
        bool enabled = true;
        if (dockable != nullptr)
            enabled = dockable->CanDockAt(item.position) && target != nullptr && (target->*item.canDock)(view);
        juce::PopupMenu::Item entry(item.text);
        entry.setID(item.id).setEnabled(enabled).setImage(LoadIcon(item.icon));
        menu.menu.addItem(std::move(entry));
        menu.attachedContainers[item.id] = container;
    }
}

DockMenu BuildDockContextMenu(juce::Component* view)
{
    DockMenu menu;
    auto* container = FindParentDockingContainer(view);
    if (container == nullptr)
        return menu;
    const auto position = container->GetDockPosition(view);
    AddDockMenuItems(menu, dynamic_cast<juce::Component*>(container), view);
    auto* dockable = dynamic_cast<IDockableComponent*>(view);
    if (dockable != nullptr && dockable->CanCollapse())
    {
        menu.menu.addSeparator();
        const bool shown = view->isVisible();
        juce::PopupMenu::Item expand("Expand");
        expand.setID(DockMenuExpand).setEnabled(!shown).setImage(GetExpandCollapseIcon(position, true));
        menu.menu.addItem(std::move(expand));
        juce::PopupMenu::Item collapse("Collapse");
        collapse.setID(DockMenuCollapse).setEnabled(shown).setImage(GetExpandCollapseIcon(position, false));
        menu.menu.addItem(std::move(collapse));
    }
    if (dockable != nullptr && dockable->CanClose())
    {
        menu.menu.addSeparator();
        juce::PopupMenu::Item close("Close");
        close.setID(DockMenuClose).setImage(LoadIcon(kCross));
        menu.menu.addItem(std::move(close));
    }
    return menu;
}

void HandleDockMenuChoice(juce::Component* view, const DockMenu& menu, int chosenId)
{
    if (chosenId <= 0)
        return;
    auto* container = FindParentDockingContainer(view);
    switch (chosenId % 100)
    {
    case DockMenuExpand:
        if (container != nullptr)
            container->Expand(view);
        break;
    case DockMenuCollapse:
        if (container != nullptr)
            container->Collapse(view);
        break;
    case DockMenuClose:
        if (container != nullptr)
            container->SetComponentVisible(view, false);
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    {
        const auto found = menu.attachedContainers.find(chosenId);
        if (found == menu.attachedContainers.end() || found->second == nullptr)
            throw std::bad_cast();
        dynamic_cast<IDockingContainer&>(*found->second)
            .AddDockableComponent(view, static_cast<DockPosition>(chosenId % 100));
        break;
    }
    default:
        break;
    }
}

void ShowDockContextMenu(juce::Component* view, juce::Point<int> screenPosition)
{
    if (FindParentDockingContainer(view) == nullptr)
        return;
    juce::Component::SafePointer<juce::Component> safeView(view);
    auto menu = BuildDockContextMenu(view);
    const int chosen = menu.menu.showMenu(
        juce::PopupMenu::Options().withTargetScreenArea(juce::Rectangle<int>(screenPosition.x, screenPosition.y, 1, 1)));
    // The view may have gone while the menu was up.
    if (safeView != nullptr)
        HandleDockMenuChoice(safeView.getComponent(), menu, chosen);
}
} // namespace pz::View::Docking
