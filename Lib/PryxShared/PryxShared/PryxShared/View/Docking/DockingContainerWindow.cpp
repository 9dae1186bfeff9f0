#include "PryxShared/View/Docking/DockingContainerWindow.h"

#include "PryxShared/View/Components/Dialog.h"
#include "PryxShared/View/Docking/DockingContainer.h"

namespace pz::View::Docking
{
DockingContainerWindow::DockingContainerWindow(const juce::String& title, juce::Component* view, int x, int y,
                                               DockingController::DockOrigin dockOrigin)
    : PryxComponentT<juce::DocumentWindow>(title, juce::Colour(0xFF000000u), juce::DocumentWindow::closeButton,
                                           false),
      origin(std::move(dockOrigin))
{
    setUsingNativeTitleBar(true);
    setResizable(true, false);
    setTopLeftPosition(x, y);

    auto& app = dynamic_cast<juce::Component&>(DockingController::GetAppDockingContainer());
    void* nativeParent = nullptr;
    if (auto* peer = app.getPeer())
        nativeParent = peer->getNativeHandle();
    Dialog::AddToDesktop(*this, getDesktopWindowStyleFlags(), nativeParent);

    container = new DockingContainer();
    setContentOwned(container, true);
    const auto border = getContentComponentBorder();
    const int viewWidth = view != nullptr ? view->getWidth() : 0;
    const int viewHeight = view != nullptr ? view->getHeight() : 0;
    setSize(border.getLeft() + viewWidth + border.getRight() + kSplitterThickness,
            border.getTop() + viewHeight + border.getBottom() + kTitleBarThickness);

    container->AddDockableComponent(view, DockPosition::Fill);
    setVisible(true);
    toFront(true);
    StartListening(container);
}

DockingContainerWindow::~DockingContainerWindow()
{
    StopListening(container);
    clearContentComponent();
}

int DockingContainerWindow::getDesktopWindowStyleFlags() const
{
    return (PryxComponentT<juce::DocumentWindow>::getDesktopWindowStyleFlags()
            & ~(juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasDropShadow))
         | OwnedWindowStyleFlag;
}

void DockingContainerWindow::closeButtonPressed()
{
    if (container == nullptr)
        return;
    auto* home = origin.container.get();
    if (home != nullptr && origin.position != DockPosition::None && !container->GetEntries().empty())
    {
        // Docking it there takes it out of this container, which then closes the window.
        auto view = container->GetEntries().front().component;
        home->AddDockableComponent(view.get(), origin.position);
    }
    if (!container->IsEmpty())
        container->RemoveAll();
}

void DockingContainerWindow::onNotification(const pz::Utils::Notification<DockingNotificationHint>& notification)
{
    if (notification.hint != DockingNotificationHint::LayoutChanged)
        return;
    if (container == nullptr || container->IsEmpty())
        DockingController::PostCloseFloatingWindow(this);
}
} // namespace pz::View::Docking
