#include "PryxShared/View/Components/Window.h"

#include "PryxShared/View/Components/Dialog.h"
#include "PryxShared/View/Utils/FindMainDocumentWindow.h"

namespace pz::View
{
namespace
{
void FocusMainWindow()
{
    if (auto* main = FindMainDocumentWindow())
        main->grabKeyboardFocus();
}
} // namespace

Window::Window(const juce::String& title, juce::Colour background, int titleBarButtons)
    : PryxComponentT<juce::DocumentWindow>(title, background, titleBarButtons, false)
{
    setUsingNativeTitleBar(true);
}

bool Window::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !mods.isShiftDown() && !mods.isCtrlDown()
        && !mods.isAltDown() && juce::Component::getCurrentlyModalComponent() == this)
    {
        closeButtonPressed();
        return true;
    }
    return false;
}

int Window::getDesktopWindowStyleFlags() const
{
    return (PryxComponentT<juce::DocumentWindow>::getDesktopWindowStyleFlags()
            & ~juce::ComponentPeer::windowAppearsOnTaskbar)
         | OwnedWindowStyleFlag;
}

void Window::closeButtonPressed()
{
    setVisible(false);
    FocusMainWindow();
}

int32_t Window::RunModal(Window& window, void* nativeParent, juce::Component* centreAround, Completion completion,
                         bool takeFocus)
{
    if (nativeParent == nullptr)
        return 0;
    const auto flags = window.getDesktopWindowStyleFlags();
    Dialog::AddToDesktop(window, flags, nativeParent);
    if (centreAround != nullptr || (flags & OwnedWindowStyleFlag) == 0)
        window.centreAroundComponent(centreAround, window.getWidth(), window.getHeight());

    juce::Component::SafePointer<Window> safeWindow(&window);
    window.enterModalState(takeFocus,
                           juce::ModalCallbackFunction::create([safeWindow, done = std::move(completion)](int result) {
                               if (auto* w = safeWindow.getComponent())
                               {
                                   w->setVisible(false);
                                   w->removeFromDesktop();
                               }
                               FocusMainWindow();
                               if (done)
                                   done(result);
                           }),
                           false);
    return window.runModalLoop();
}

int32_t Window::RunModal(Window& window, void* nativeParent, Completion completion)
{
    return RunModal(window, nativeParent, nullptr, std::move(completion), true);
}

int32_t Window::RunModal(Window& window, juce::ComponentPeer& parent, Completion completion, bool takeFocus)
{
    return RunModal(window, parent.getNativeHandle(), &parent.getComponent(), std::move(completion), takeFocus);
}
} // namespace pz::View
