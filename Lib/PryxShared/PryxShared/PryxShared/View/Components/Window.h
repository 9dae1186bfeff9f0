#pragma once

// A secondary program window (a document window that is a program component). Escape closes it
// while it is the topmost modal component; closing hides it and gives the focus back to the main
// window. Message thread only.
#include "PryxShared/View/Components/PryxComponent.h"

#include <cstdint>
#include <functional>

namespace pz::View
{
class Window : public PryxComponentT<juce::DocumentWindow>
{
public:
    using Completion = std::function<void(int)>;

    Window(const juce::String& title, juce::Colour background, int titleBarButtons);

    bool keyPressed(const juce::KeyPress& key) override;
    int getDesktopWindowStyleFlags() const override;
    void closeButtonPressed() override;

    // Shows a window the caller owns as an owned window of nativeParent and waits until it is
    // dismissed; it is then hidden and off the desktop. Without a parent: 0, nothing shown.
    static int32_t RunModal(Window& window, void* nativeParent, juce::Component* centreAround, Completion completion,
                            bool takeFocus);
    static int32_t RunModal(Window& window, void* nativeParent, Completion completion);
    static int32_t RunModal(Window& window, juce::ComponentPeer& parent, Completion completion, bool takeFocus);
};
} // namespace pz::View
