#pragma once

// The look and feel installed as the framework's default: the built-in typeface, the fixed
// colours and the shared drawing helpers. Message thread only.
#include "PryxShared/View/Presentation/LookAndFeel.h"

#include <stdexcept>

namespace pz::View::Presentation
{
class PryxSharedLookAndFeel : public LookAndFeel
{
public:
    PryxSharedLookAndFeel();
    ~PryxSharedLookAndFeel() override;

    void AddFixedColours(ColourTable& table) override;
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

    // A line at most one pixel high along the bottom edge, in theme colour 3.
    void DrawBottomSeparator(juce::Graphics& g, juce::Rectangle<float> area) const;

    // The family name of the built-in typeface.
    static juce::String GetBuiltInTypefaceName();
};

// The framework's default look and feel as the requested type; throws std::runtime_error when it is
// not one.
template <typename T = PryxSharedLookAndFeel>
T& GetLookAndFeel()
{
    if (auto* lookAndFeel = dynamic_cast<T*>(&juce::Desktop::getInstance().getDefaultLookAndFeel()))
        return *lookAndFeel;
    throw std::runtime_error("pz::View::Presentation::GetLookAndFeel(): Cannot cast default L&F to requested type.");
}
} // namespace pz::View::Presentation
