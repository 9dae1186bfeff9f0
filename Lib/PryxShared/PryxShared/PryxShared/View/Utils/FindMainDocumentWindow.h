#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace pz::View
{
// The first document window on the desktop, in the desktop's order (the main window), or null.
juce::DocumentWindow* FindMainDocumentWindow();
} // namespace pz::View
