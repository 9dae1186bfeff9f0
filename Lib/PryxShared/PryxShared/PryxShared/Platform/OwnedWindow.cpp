#include "PryxShared/Platform/OwnedWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <memory>

namespace pz::Platform::OwnedWindow
{
namespace
{
using DisplayPtr = std::unique_ptr<Display, int (*)(Display*)>;

// Our own connection: JUCE's is private to it. Properties live on the server, so either works.
DisplayPtr OpenDisplay()
{
    return DisplayPtr(XOpenDisplay(nullptr), &XCloseDisplay);
}

Window ToWindow(void* handle)
{
    return static_cast<Window>(reinterpret_cast<std::uintptr_t>(handle));
}
} // namespace

bool SetOwner(void* window, void* owner)
{
    if (window == nullptr || owner == nullptr)
        return false;
    auto display = OpenDisplay();
    if (display == nullptr)
        return false;

    const auto xWindow = ToWindow(window);
    const auto xOwner = ToWindow(owner);
    XSetTransientForHint(display.get(), xWindow, xOwner);

    const Atom windowType = XInternAtom(display.get(), "_NET_WM_WINDOW_TYPE", False);
    const Atom dialogType = XInternAtom(display.get(), "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display.get(), xWindow, windowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialogType), 1);
    XSync(display.get(), False);
    return true;
}

void* GetOwner(void* window)
{
    auto display = OpenDisplay();
    Window owner = 0;
    if (window == nullptr || display == nullptr || XGetTransientForHint(display.get(), ToWindow(window), &owner) == 0)
        return nullptr;
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(owner));
}

bool IsDialogWindowType(void* window)
{
    auto display = OpenDisplay();
    if (window == nullptr || display == nullptr)
        return false;
    const Atom windowType = XInternAtom(display.get(), "_NET_WM_WINDOW_TYPE", False);
    const Atom dialogType = XInternAtom(display.get(), "_NET_WM_WINDOW_TYPE_DIALOG", False);
    Atom actualType = 0;
    int actualFormat = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const auto status = XGetWindowProperty(display.get(), ToWindow(window), windowType, 0, 1, False, XA_ATOM,
                                           &actualType, &actualFormat, &count, &remaining, &data);
    const bool isDialog = status == Success && actualFormat == 32 && count == 1 && data != nullptr
                       && *reinterpret_cast<const Atom*>(data) == dialogType;
    if (data != nullptr)
        XFree(data);
    return isDialog;
}
} // namespace pz::Platform::OwnedWindow
