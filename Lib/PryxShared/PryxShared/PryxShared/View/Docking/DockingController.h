#pragma once

// The process-wide docking state: the application's main ("app") docking container, which floating
// windows attach to, and the open floating windows in creation order. Message thread only.
#include "PryxShared/View/Docking/DockingTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace pz::View::Docking
{
class DockingContainer;
class DockingContainerWindow;
class IDockingContainer;

namespace DockingController
{
// Where a floated view was docked, so that closing its window docks it back there.
struct DockOrigin
{
    juce::WeakReference<DockingContainer> container;
    DockPosition position = DockPosition::None;
};

// Throws std::runtime_error when no live container is registered.
IDockingContainer& GetAppDockingContainer();
// Keeps the first live container; anything that is not a DockingContainer is ignored.
void SetAppDockingContainer(IDockingContainer* container);

// A floating window for the view at the screen position of screenBounds; its title is the view's,
// or "Window n" for an untitled view.
DockingContainerWindow& CreateFloatingWindow(juce::Component* view, juce::Rectangle<int> screenBounds,
                                             DockOrigin origin = {});
// A window not in the list is ignored.
void CloseFloatingWindow(DockingContainerWindow* window);
// Runs CloseFloatingWindow from the message loop; dropped when the loop is not running.
void PostCloseFloatingWindow(DockingContainerWindow* window);
void CloseAllFloatingWindows();
const std::vector<std::unique_ptr<DockingContainerWindow>>& GetFloatingWindows();
} // namespace DockingController
} // namespace pz::View::Docking
