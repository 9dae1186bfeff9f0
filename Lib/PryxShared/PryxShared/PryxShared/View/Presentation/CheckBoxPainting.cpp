// Check boxes and radio buttons of the base look and feel: a 16 x 16 state picture drawn in the
// style's foreground colour, followed by the control's texts.
#include "PryxShared/View/Presentation/LookAndFeel.h"

namespace pz::View::Presentation
{
namespace
{
constexpr int32_t checkBoxKind = 8;
constexpr int32_t radioButtonKind = 2;
constexpr int32_t defaultCheckBoxStyle = 1003;
constexpr int32_t defaultRadioButtonStyle = 1004;

#define PRYX_PICTURE_OPEN                                                                                           \
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"                        \
    R"(<rect width="16" height="16" fill="#000000" fill-opacity="0"/>)"
#define PRYX_ROUNDED_SQUARE                                                                                         \
    R"(<path d="M3.5 1H12.5C13.8807 1 15 2.11929 15 3.5V12.5C15 13.8807 13.8807 15 12.5 15H3.5C2.11929 15 1 13.8807 1 12.5V3.5C1 2.11929 2.11929 1 3.5 1Z" fill="none" stroke="#000000"/>)"
#define PRYX_CIRCLE R"(<rect x="0.5" y="0.5" width="15" height="15" rx="7.5" fill="none" stroke="#000000"/>)"

const char boxOffSvg[] = PRYX_PICTURE_OPEN PRYX_ROUNDED_SQUARE "</svg>";
const char boxOnSvg[] =
    PRYX_PICTURE_OPEN PRYX_ROUNDED_SQUARE
    R"(<path d="M13.6152 4.40411L7.05273 11.4041L6.69922 11.7811L2.39648 7.47833L3.10352 6.7713L6.6748 10.3426L12.8848 3.72052L13.6152 4.40411Z" fill="#000000"/>)"
    "</svg>";
const char boxMixedSvg[] = PRYX_PICTURE_OPEN PRYX_ROUNDED_SQUARE
    R"(<path d="M3.20361 7.99982L12.7808 8.0002" fill="none" stroke="#000000"/>)"
    "</svg>";
const char radioOffSvg[] = PRYX_PICTURE_OPEN PRYX_CIRCLE "</svg>";
const char radioOnSvg[] = PRYX_PICTURE_OPEN PRYX_CIRCLE R"(<circle cx="8" cy="8" r="3" fill="#000000"/>)"
                                                        "</svg>";

#undef PRYX_PICTURE_OPEN
#undef PRYX_ROUNDED_SQUARE
#undef PRYX_CIRCLE

template <size_t N>
std::shared_ptr<juce::Drawable> Picture(const char (&svg)[N], juce::Colour colour)
{
    return ImageCache::GetSvgImage(svg, N - 1, colour);
}
} // namespace

// Shared by check boxes and radio buttons; pickPicture chooses by the state word.
template <typename PickPicture>
static void DrawToggleControl(LookAndFeel& lookAndFeel, juce::Graphics& g, const Utils::IDpi& dpi,
                              juce::Rectangle<float> bounds, const juce::String& text,
                              const juce::String& secondaryText, std::optional<int32_t> styleId, int32_t state,
                              int32_t controlKind, PickPicture&& pickPicture)
{
    const auto& style = lookAndFeel.GetStyle(styleId, state);
    const auto background = GetStateAdjustedColour(nullptr, style.backgroundColour, state, {});
    const auto border = ResolveColour(nullptr, style.borderColour);
    // A transparent foreground takes the background's place while the control reacts to the mouse.
    const auto foreground = GetStateAdjustedColour(nullptr, style.foregroundColour, state, background);

    LookAndFeel::FillStyledShape(g, dpi, bounds, style.shape, style.connectedEdges.value_or(0), background);
    LookAndFeel::DrawStyledBorder(g, dpi, bounds, style.shape, style.borderWidths, border);
    const auto picture = pickPicture(foreground);
    lookAndFeel.PaintStyledContent(g, dpi, nullptr, controlKind, bounds, {}, picture.get(), text, secondaryText,
                                   styleId, state, 0);
}

void LookAndFeel::DrawCheckBox(juce::Graphics& g, const Utils::IDpi& dpi, juce::Rectangle<float> bounds,
                               const juce::String& text, const juce::String& secondaryText,
                               std::optional<int32_t> styleId, int32_t state)
{
    DrawToggleControl(*this, g, dpi, bounds, text, secondaryText, styleId, state, checkBoxKind, [state](juce::Colour c) {
        if ((state & 4) != 0)
            return Picture(boxMixedSvg, c);
        return (state & 2) != 0 ? Picture(boxOnSvg, c) : Picture(boxOffSvg, c);
    });
}

void LookAndFeel::DrawRadioButton(juce::Graphics& g, const Utils::IDpi& dpi, juce::Rectangle<float> bounds,
                                  const juce::String& text, const juce::String& secondaryText,
                                  std::optional<int32_t> styleId, int32_t state)
{
    DrawToggleControl(*this, g, dpi, bounds, text, secondaryText, styleId, state, radioButtonKind,
                      [state](juce::Colour c) {
                          return (state & 2) != 0 ? Picture(radioOnSvg, c) : Picture(radioOffSvg, c);
                      });
}

void LookAndFeel::DrawCheckBoxButton(juce::Graphics& g, const Utils::IDpi& dpi, juce::Button& button,
                                     juce::Rectangle<float> bounds)
{
    DrawCheckBox(g, dpi, bounds, {}, button.getButtonText(), FindStyleId(button).value_or(defaultCheckBoxStyle),
                 GetToggleState(button));
}

void LookAndFeel::DrawRadioButtonButton(juce::Graphics& g, const Utils::IDpi& dpi, juce::Button& button,
                                        juce::Rectangle<float> bounds)
{
    DrawRadioButton(g, dpi, bounds, {}, button.getButtonText(), FindStyleId(button).value_or(defaultRadioButtonStyle),
                    GetToggleState(button));
}

void LookAndFeel::DrawCheckBoxItem(juce::Graphics& g, const Utils::IDpi& dpi, const IStyledItem& control,
                                   juce::Rectangle<float> bounds)
{
    DrawCheckBox(g, dpi, bounds, control.GetFirstText().value_or(juce::String()), control.GetText(),
                 control.GetStyleId(), control.GetState());
}

void LookAndFeel::DrawRadioButtonItem(juce::Graphics& g, const Utils::IDpi& dpi, const IStyledItem& item,
                                      juce::Rectangle<float> bounds)
{
    DrawRadioButton(g, dpi, bounds, item.GetFirstText().value_or(juce::String()), item.GetText(), item.GetStyleId(),
                    item.GetState());
}
} // namespace pz::View::Presentation
