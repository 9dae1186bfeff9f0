#pragma once

// A floating window holding one undocked view in a docking container of its own. It is owned by the
// app container's window and closes itself once its container is empty.
#include "PryxShared/Utils/Listener.h"
#include "PryxShared/View/Components/PryxComponent.h"
#include "PryxShared/View/Docking/DockingController.h"

namespace pz::View::Docking
{
class DockingContainerWindow : public PryxComponentT<juce::DocumentWindow>,
                               public juce::DragAndDropContainer,
                               public pz::Utils::UIListener<DockingNotificationHint>
{
public:
    DockingContainerWindow(const juce::String& title, juce::Component* view, int x, int y,
                           DockingController::DockOrigin origin = {});
    ~DockingContainerWindow() override;

    DockingContainer* GetContainer() const noexcept { return container; }
    int getDesktopWindowStyleFlags() const override;
    // Docks the view back where it came from; without that place the window just empties.
    void closeButtonPressed() override;

protected:
    void onNotification(const pz::Utils::Notification<DockingNotificationHint>& notification) override;

private:
    DockingContainer* container = nullptr; // owned as the window's content
    DockingController::DockOrigin origin;
};
} // namespace pz::View::Docking
