#pragma once

// The program's English texts for the shared online views. One process-wide instance, made on
// first use; it holds no state, so any thread may ask it.
#include "PryxShared/View/Localization/Localizer.h"

namespace pryx::View::Localization
{
class PryxLocalizer final : public pz::View::Localization::Localizer
{
public:
    static PryxLocalizer& GetInstance();

    juce::String GetUploadText(unsigned int id) const override;
    juce::String GetLibraryText(unsigned int id) const override;
    juce::String GetCommonText(unsigned int id) const override;
};
} // namespace pryx::View::Localization
