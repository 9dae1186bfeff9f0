#include "PryxShared/View/Docking/DockingController.h"

#include "PryxShared/View/Docking/DockingContainer.h"
#include "PryxShared/View/Docking/DockingContainerWindow.h"

#include <algorithm>
#include <stdexcept>

namespace pz::View::Docking::DockingController
{
namespace
{
juce::WeakReference<DockingContainer>& AppContainer()
{
    static juce::WeakReference<DockingContainer> container;
    return container;
}

std::vector<std::unique_ptr<DockingContainerWindow>>& Windows()
{
    static std::vector<std::unique_ptr<DockingContainerWindow>> windows;
    return windows;
}
} // namespace

IDockingContainer& GetAppDockingContainer()
{
    if (auto* container = AppContainer().get())
        return *container;
    throw std::runtime_error("DockingController::GetAppDockingContainer(): App docking container is null.");
}

void SetAppDockingContainer(IDockingContainer* container)
{
    if (AppContainer().get() != nullptr)
        return;
    if (auto* dockingContainer = dynamic_cast<DockingContainer*>(container))
        AppContainer() = dockingContainer;
}

DockingContainerWindow& CreateFloatingWindow(juce::Component* view, juce::Rectangle<int> screenBounds,
                                             DockOrigin origin)
{
    juce::String title;
    if (auto* dockable = dynamic_cast<IDockableComponent*>(view))
        title = dockable->GetTitle();
    if (title.isEmpty())
        title = "Window " + juce::String(Windows().size() + 1);
    auto window = std::make_unique<DockingContainerWindow>(title, view, screenBounds.getX(), screenBounds.getY(),
                                                           std::move(origin));
    return *Windows().emplace_back(std::move(window));
}

void CloseFloatingWindow(DockingContainerWindow* window)
{
    auto& windows = Windows();
    auto found = std::find_if(windows.begin(), windows.end(), [window](const auto& w) { return w.get() == window; });
    if (found == windows.end())
        return;
    // Out of the list before it goes, so nothing it does while closing finds it there.
    auto closing = std::move(*found);
    windows.erase(found);
}

void PostCloseFloatingWindow(DockingContainerWindow* window)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->hasStopMessageBeenSent())
        return;
    juce::Component::SafePointer<DockingContainerWindow> safeWindow(window);
    juce::MessageManager::callAsync([safeWindow] {
        if (auto* w = safeWindow.getComponent())
            CloseFloatingWindow(w);
    });
}

void CloseAllFloatingWindows()
{
    auto windows = std::move(Windows());
    Windows().clear();
    windows.clear();
}

const std::vector<std::unique_ptr<DockingContainerWindow>>& GetFloatingWindows()
{
    return Windows();
}
} // namespace pz::View::Docking::DockingController
