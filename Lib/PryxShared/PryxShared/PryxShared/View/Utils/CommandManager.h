#pragma once

// The program's command manager as the shared views see it: the program registers it once it
// exists and removes it before it goes. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

namespace pz::View
{
void SetCommandManager(juce::ApplicationCommandManager* manager) noexcept;
// Null while no program has registered one (tests, tools).
juce::ApplicationCommandManager* GetCommandManager() noexcept;
} // namespace pz::View
