#pragma once

// Owned top-level windows. JUCE 7 on X11 embeds a window that is given a native parent and never
// sets WM_TRANSIENT_FOR, so a dialog is added to the desktop without a parent and then marked as a
// dialog owned by its parent here: the window manager keeps it above the parent and out of the task
// bar. Message thread only.
namespace pz::Platform::OwnedWindow
{
// Both are native handles (X window ids) of windows on the display the program uses. Sets
// WM_TRANSIENT_FOR to the owner and _NET_WM_WINDOW_TYPE to _NET_WM_WINDOW_TYPE_DIALOG; false when
// there is no display or a handle is null.
bool SetOwner(void* window, void* owner);

// What the window manager reads back: the WM_TRANSIENT_FOR window (null when unset) and whether the
// window type is _NET_WM_WINDOW_TYPE_DIALOG.
void* GetOwner(void* window);
bool IsDialogWindowType(void* window);
} // namespace pz::Platform::OwnedWindow
