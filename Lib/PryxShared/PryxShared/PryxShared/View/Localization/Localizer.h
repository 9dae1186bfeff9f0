#pragma once

// Where the online views take their display texts from: the program answers each text by number,
// and a number without a text gives the empty string.
#include <juce_core/juce_core.h>

namespace pz::View::Localization
{
class Localizer
{
public:
    virtual ~Localizer() = default;

    // The upload form.
    virtual juce::String GetUploadText(unsigned int id) const = 0;
    // The online project library and the revision editor.
    virtual juce::String GetLibraryText(unsigned int id) const = 0;
    // Shared button and label words.
    virtual juce::String GetCommonText(unsigned int id) const = 0;
};
} // namespace pz::View::Localization
