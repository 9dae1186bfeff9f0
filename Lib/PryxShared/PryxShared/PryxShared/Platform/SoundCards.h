#pragma once

// The sound cards the system has now, as one text that changes whenever a card comes or goes.
// The audio device types on this system report no device-list changes, so the device manager
// polls this instead.
#include <juce_core/juce_core.h>

namespace pz::Platform::SoundCards
{
// Empty when the system lists no cards (or cannot say).
juce::String ReadCardList();
} // namespace pz::Platform::SoundCards
