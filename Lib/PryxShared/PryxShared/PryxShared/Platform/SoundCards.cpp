#include "PryxShared/Platform/SoundCards.h"

namespace pz::Platform::SoundCards
{
juce::String ReadCardList()
{
    const juce::File cards("/proc/asound/cards");
    if (! cards.existsAsFile())
        return {};
    const juce::String text = cards.loadFileAsString().trim();
    // The kernel says so in words when there is none.
    return text.startsWith("---") ? juce::String() : text;
}
} // namespace pz::Platform::SoundCards
