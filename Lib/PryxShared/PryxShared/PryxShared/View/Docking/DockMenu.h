#pragma once

// The dock context menu of a docked view: move it to another edge, expand, collapse or close it.
// Message thread only.
#include "PryxShared/View/Docking/DockingTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace pz::View::Docking
{
class IDockingContainer;

enum DockMenuItemId : int
{
    DockMenuExpand = 10,
    DockMenuCollapse = 11,
    DockMenuClose = 13,
    DockMenuDockLeft = 101,
    DockMenuDockTop = 102,
    DockMenuDockRight = 103,
    DockMenuDockBottom = 104,
};

// A menu with the container each dock item acts on.
struct DockMenu
{
    juce::PopupMenu menu;
    std::map<int, juce::Component*> attachedContainers;
};

// The four dock items, each carrying the container, when the view sits under a docking container.
void AddDockMenuItems(DockMenu& menu, juce::Component* container, juce::Component* view);
// The whole menu for the view; empty when it is not docked anywhere.
DockMenu BuildDockContextMenu(juce::Component* view);
// Carries out a chosen item; an attached value that is not a docking container throws std::bad_cast.
void HandleDockMenuChoice(juce::Component* view, const DockMenu& menu, int chosenId);
// Shows the menu at the screen position, waits for the choice and carries it out.
void ShowDockContextMenu(juce::Component* view, juce::Point<int> screenPosition);

// A 16 x 16 chevron pointing where the view opens (collapsed) or closes (expanded); none for Fill.
std::unique_ptr<juce::Drawable> GetExpandCollapseIcon(DockPosition position, bool collapsed);
// The direction of that chevron as a unit step (x, y); (0, 0) when there is none.
juce::Point<int> GetExpandCollapseDirection(DockPosition position, bool collapsed);
} // namespace pz::View::Docking
