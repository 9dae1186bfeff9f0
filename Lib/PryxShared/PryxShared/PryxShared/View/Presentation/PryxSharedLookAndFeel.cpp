#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

#include "PryxShared/View/Presentation/EmbeddedFonts.h"

#include <array>

namespace pz::View::Presentation
{
namespace
{
// Shared by every instance: loaded by the first, released by the last.
struct BuiltInTypeface
{
    int instances = 0;
    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr bold;
};

BuiltInTypeface& GetBuiltInTypeface()
{
    static BuiltInTypeface typeface;
    return typeface;
}

// The named colours, also the first entries of the default palette.
constexpr std::array<uint32_t, 14> fixedColours { 0xff000000u, 0xffffffffu, 0xff808080u, 0xffff0000u, 0xff00ff00u,
                                                  0xff0000ffu, 0xff00ffffu, 0xffff00ffu, 0xffffff00u, 0xffffa500u,
                                                  0xff800080u, 0xffa52a2au, 0xffffc0cbu, 0xffee82eeu };
} // namespace

PryxSharedLookAndFeel::PryxSharedLookAndFeel()
{
    auto& shared = GetBuiltInTypeface();
    if (shared.instances++ == 0)
    {
        shared.regular = juce::Typeface::createSystemTypefaceFor(EmbeddedFonts::regular, EmbeddedFonts::regularSize);
        shared.bold = juce::Typeface::createSystemTypefaceFor(EmbeddedFonts::bold, EmbeddedFonts::boldSize);
    }
}

PryxSharedLookAndFeel::~PryxSharedLookAndFeel()
{
    auto& shared = GetBuiltInTypeface();
    if (--shared.instances == 0)
    {
        shared.regular = nullptr;
        shared.bold = nullptr;
    }
}

juce::String PryxSharedLookAndFeel::GetBuiltInTypefaceName()
{
    const auto& shared = GetBuiltInTypeface();
    return shared.regular != nullptr ? shared.regular->getName() : juce::String();
}

void PryxSharedLookAndFeel::AddFixedColours(ColourTable& table)
{
    table[100] = juce::Colour();
    table[101] = juce::Colour();
    for (size_t i = 0; i < fixedColours.size(); ++i)
        table[10016 + static_cast<int32_t>(i)] = juce::Colour(fixedColours[i]);
}

juce::Typeface::Ptr PryxSharedLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    const auto& shared = GetBuiltInTypeface();
    const auto& name = font.getTypefaceName();
    const bool builtIn = name == juce::Font::getDefaultSansSerifFontName()
                         || (shared.regular != nullptr && name == shared.regular->getName());
    if (builtIn)
    {
        const auto& face = font.isBold() && shared.bold != nullptr ? shared.bold : shared.regular;
        if (face != nullptr)
            return face;
    }
    return LookAndFeel::getTypefaceForFont(font);
}

void PryxSharedLookAndFeel::DrawBottomSeparator(juce::Graphics& g, juce::Rectangle<float> area) const
{
    const float t = juce::jmin(area.getHeight(), 1.0f);
    g.setColour(FindThemeColour(*this, 3));
    g.fillRect(area.getX(), area.getBottom() - t, area.getWidth(), t);
}
} // namespace pz::View::Presentation
