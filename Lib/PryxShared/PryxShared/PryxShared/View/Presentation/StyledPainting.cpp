// The styled painters of the base look and feel: border, shape, icon, indicator and text of a
// rectangle drawn from a resolved style.
#include "PryxShared/View/Presentation/LookAndFeel.h"

#include <cmath>

namespace pz::View::Presentation
{
namespace
{
constexpr int32_t defaultTextStyle = 4;
constexpr int32_t defaultJustification = juce::Justification::centred;
constexpr float defaultMargin = 5.0f;
constexpr float iconGap = 5.0f;

const char chevronSvg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
    R"(<rect width="16" height="16" fill="#000000" fill-opacity="0"/>)"
    R"(<path d="M14.3535 5.85349L8 12.207L1.64648 5.85349L2.35352 5.14645L8 10.7929L13.6465 5.14645L14.3535 5.85349Z" fill="#000000"/>)"
    R"(</svg>)";
const char downArrowSvg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
    R"(<rect width="16" height="16" fill="#000000" fill-opacity="0"/>)"
    R"(<path d="M8.5 12.793L12.6465 8.64648L13.3535 9.35352L8 14.707L2.64648 9.35352L3.35352 8.64648L7.5 12.793V1.5H8.5V12.793Z" fill="#000000"/>)"
    R"(</svg>)";

int32_t DefaultIndicatorKind(int32_t controlKind)
{
    switch (controlKind)
    {
        case 3:
        case 10: return 1;
        case 5: return 3;
        default: return 0;
    }
}

float Scaled(const Utils::IDpi& dpi, float length)
{
    return static_cast<float>(dpi.ScaleLength(length));
}

juce::Rectangle<float> Subtract(const StyleBorder& border, juce::Rectangle<float> area)
{
    return { area.getX() + border.getLeft(), area.getY() + border.getTop(),
             juce::jmax(0.0f, area.getWidth() - border.getLeftAndRight()),
             juce::jmax(0.0f, area.getHeight() - border.getTopAndBottom()) };
}

// Bounds minus margins (5 when unset) and, while the border shows, its widths.
juce::Rectangle<float> ContentArea(const Utils::IDpi& dpi, const StyleProperties& style, juce::Rectangle<float> bounds,
                                   juce::Colour borderColour)
{
    auto area = Subtract(dpi.ScaleBorder(style.margins.value_or(StyleBorder(defaultMargin))), bounds);
    if (!borderColour.isTransparent())
        area = Subtract(dpi.ScaleBorder(style.borderWidths), area);
    return area;
}

void DrawIcon(juce::Graphics& g, juce::Drawable& icon, juce::Rectangle<float> square, juce::Colour colour)
{
    SetCurrentColour(icon, colour);
    icon.drawWithin(g, square, juce::RectanglePlacement::stretchToFit, 1.0f);
}
} // namespace

void LookAndFeel::DrawStyledBorder(juce::Graphics& g, const Utils::IDpi& dpi, juce::Rectangle<float> bounds,
                                   std::optional<int32_t> shape, std::optional<StyleBorder> borderWidths,
                                   juce::Colour colour)
{
    if (!borderWidths || borderWidths->isEmpty() || colour.isTransparent())
        return;
    const auto widths = dpi.ScaleBorder(*borderWidths);
    auto r = bounds.reduced(1.0f);
    g.setColour(colour);
    const int32_t kind = shape.value_or(RoundedRectangle);
    if (kind == Circle)
        return;
    if (kind == Pill)
    {
        juce::Path outline;
        outline.addRoundedRectangle(r, r.getHeight() * 0.5f);
        g.strokePath(outline, juce::PathStrokeType(widths.getLeft()));
        return;
    }
    const bool allPositive = widths.getTop() > 0 && widths.getLeft() > 0 && widths.getBottom() > 0 && widths.getRight() > 0;
    if (allPositive)
    {
        g.drawRoundedRectangle(r, Scaled(dpi, 2.0f), widths.getLeft());
        return;
    }
    if (widths.getTop() > 0)
        g.fillRect(r.getX(), r.getY(), r.getWidth(), widths.getTop());
    if (widths.getLeft() > 0)
        g.fillRect(r.getX(), r.getY(), widths.getLeft(), r.getHeight());
    if (widths.getBottom() > 0)
    {
        const float b = juce::jmin(widths.getBottom(), r.getHeight());
        g.fillRect(r.getX(), r.getBottom() - b, r.getWidth(), b);
        r.setHeight(r.getHeight() - b);
    }
    if (widths.getRight() > 0)
    {
        const float w = juce::jmin(widths.getRight(), r.getWidth());
        g.fillRect(r.getRight() - w, r.getY(), w, r.getHeight());
    }
}

void LookAndFeel::FillStyledShape(juce::Graphics& g, const Utils::IDpi& dpi, juce::Rectangle<float> area,
                                  std::optional<int32_t> shape, int32_t connectedEdges, juce::Colour colour)
{
    if (colour.isTransparent())
        return;
    g.setColour(colour);
    if ((connectedEdges & ConnectedAll) == ConnectedAll)
    {
        g.fillRect(area);
        return;
    }
    const int32_t kind = shape.value_or(RoundedRectangle);
    if (kind == Circle)
    {
        const float d = juce::jmin(area.getWidth(), area.getHeight());
        g.fillEllipse(juce::Rectangle<float>(d, d).withCentre(area.getCentre()));
        return;
    }
    const float corner = kind == Pill ? area.getHeight() * 0.5f : Scaled(dpi, 2.5f);
    const bool left = (connectedEdges & ConnectedLeft) != 0;
    const bool right = (connectedEdges & ConnectedRight) != 0;
    const bool top = (connectedEdges & ConnectedTop) != 0;
    const bool bottom = (connectedEdges & ConnectedBottom) != 0;
    juce::Path path;
    path.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, corner,
                             !(left || top), !(right || top), !(left || bottom), !(right || bottom));
    g.fillPath(path);
}

float LookAndFeel::GetIconSize(const Utils::IDpi& dpi, juce::Rectangle<float> area)
{
    const float m = juce::jmin(area.getWidth(), area.getHeight());
    const float upper = Scaled(dpi, 20.0f);
    const float lower = Scaled(dpi, 14.0f);
    if (m > upper)
        return m * 0.55f;
    if (m < lower)
        return m * 0.9f;
    return m * (0.9f - (m - lower) / (upper - lower) * 0.35f);
}

LookAndFeel::TextRuns LookAndFeel::SplitText(const juce::Font& font, const juce::String& text,
                                             const juce::String& secondaryText, juce::Rectangle<float> area,
                                             int32_t justification)
{
    TextRuns runs;
    if (text.isEmpty())
    {
        runs.secondary = area;
        return runs;
    }
    runs.primaryText = secondaryText.isNotEmpty() ? text + "  " : text;
    const float w1 = juce::jmin(font.getStringWidthFloat(runs.primaryText), area.getWidth());
    const float w2 = secondaryText.isNotEmpty() ? juce::jmin(area.getWidth() - w1, font.getStringWidthFloat(secondaryText))
                                                : 0.0f;
    float x = area.getX();
    if ((justification & juce::Justification::right) != 0)
        x = area.getRight() - (w1 + w2);
    else if ((justification & juce::Justification::horizontallyCentred) != 0)
        x = area.getX() + (area.getWidth() - (w1 + w2)) * 0.5f;
    runs.primary = { x, area.getY(), w1, area.getHeight() };
    runs.secondary = { x + w1, area.getY(), w2, area.getHeight() };
    return runs;
}

void LookAndFeel::DrawTextRun(juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                              juce::Rectangle<float> area, int32_t justification, int32_t textMode)
{
    if (text.isEmpty() || area.isEmpty())
        return;
    const juce::Justification just(justification);
    g.setColour(colour);
    g.setFont(font);
    switch (textMode)
    {
        case 1:
        {
            juce::GlyphArrangement glyphs;
            glyphs.addJustifiedText(font, text, area.getX(), area.getY() + font.getAscent(), area.getWidth(), just);
            glyphs.justifyGlyphs(0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(), just);
            glyphs.draw(g);
            break;
        }
        case 2:
        {
            juce::AttributedString attributed;
            attributed.append(text, font, colour);
            attributed.setJustification(just);
            juce::TextLayout layout;
            layout.createLayout(attributed, area.getWidth());
            layout.draw(g, area);
            break;
        }
        case 3:
        {
            const int lines = juce::jmax(1, static_cast<int>(std::floor(area.getHeight() / font.getHeight())));
            g.drawFittedText(text, area.toNearestInt(), just, lines, 1.0f);
            break;
        }
        default: g.drawText(text, area, just, false); break;
    }
}

void LookAndFeel::DrawItemText(juce::Graphics& g, const Utils::IDpi& dpi, const juce::String& text,
                               const juce::String& secondaryText, juce::Rectangle<float> area, int32_t textStyle,
                               int32_t justification, juce::Colour textColour, std::optional<int32_t> textMode,
                               std::optional<bool> multiLine, std::optional<juce::Colour> secondaryColour,
                               int64_t extra)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;
    const auto& font = GetFontForTextStyle(dpi, textStyle);
    const int32_t mode = textMode ? *textMode : (multiLine.value_or(false) ? 1 : 0);
    const auto runs = SplitText(font, text, secondaryText, area, justification);
    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(area.getSmallestIntegerContainer());
    DrawTextRun(g, runs.primaryText, font, textColour, runs.primary, justification, mode);
    DrawTextRun(g, secondaryText, font, secondaryColour.value_or(textColour), runs.secondary, justification, mode);
}

void LookAndFeel::DrawBox(juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& text,
                          const juce::String& secondaryText, juce::Rectangle<float> bounds, StyleBorder borderWidths,
                          int32_t justification, int32_t textStyle, juce::Colour borderColour,
                          juce::Colour backgroundColour, juce::Colour foregroundColour, StyleBorder margins,
                          std::optional<bool> multiLine)
{
    if (!g.clipRegionIntersects(bounds.getSmallestIntegerContainer()))
        return;
    const auto inner = Subtract(dpi.ScaleBorder(borderWidths), bounds);
    DrawStyledBorder(g, dpi, bounds, std::nullopt, borderWidths, borderColour);
    if (!backgroundColour.isTransparent())
    {
        g.setColour(backgroundColour);
        g.fillRoundedRectangle(inner, Scaled(dpi, 2.5f));
    }
    const float left = Scaled(dpi, margins.getLeft());
    auto textArea = inner.reduced(left, 0.0f);
    if (icon != nullptr)
    {
        const float size = 0.55f * juce::jmin(inner.getWidth(), inner.getHeight());
        auto square = juce::Rectangle<float>(size, size).withCentre(inner.getCentre());
        if (text.isNotEmpty() || secondaryText.isNotEmpty())
            square.setX(inner.getX() + left);
        DrawIcon(g, *icon, square, foregroundColour);
        textArea = textArea.withLeft(juce::jmin(textArea.getRight(), square.getRight() + left));
    }
    if (text.isNotEmpty() || secondaryText.isNotEmpty())
        DrawItemText(g, dpi, text, secondaryText, textArea, textStyle, justification, foregroundColour, std::nullopt,
                     multiLine, std::nullopt, 0);
}

void LookAndFeel::DrawStyledBox(juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& text,
                                const juce::String& secondaryText, juce::Rectangle<float> bounds,
                                const StyleProperties& style, int32_t secondaryTextColourId, int32_t iconColourId,
                                int64_t extra, int32_t foregroundColourId, int32_t state)
{
    const auto border = ResolveColour(nullptr, style.borderColour);
    const auto background = GetStateAdjustedColour(nullptr, style.backgroundColour, state, {});
    const auto foregroundId = foregroundColourId == NoColourId ? style.foregroundColour : std::optional(foregroundColourId);
    const auto foreground = GetStateAdjustedColour(nullptr, foregroundId, state, background);
    if (!g.clipRegionIntersects(bounds.getSmallestIntegerContainer()))
        return;

    const auto inner = Subtract(dpi.ScaleBorder(style.borderWidths), bounds);
    DrawStyledBorder(g, dpi, bounds, style.shape, style.borderWidths, border);
    if (!background.isTransparent())
    {
        g.setColour(background);
        g.fillRoundedRectangle(inner, 2.5f);
    }
    const float gap = style.margins ? Scaled(dpi, style.margins->getLeft()) : Scaled(dpi, 2.0f);
    float iconSize = 0.0f;
    if (icon != nullptr)
    {
        iconSize = 0.55f * juce::jmin(inner.getWidth(), inner.getHeight());
        const auto iconColour = iconColourId == NoColourId ? foreground
                                                           : GetStateAdjustedColour(nullptr, iconColourId, state, background);
        DrawIcon(g, *icon, { inner.getX() + gap, inner.getCentreY() - iconSize * 0.5f, iconSize, iconSize }, iconColour);
    }
    if (text.isEmpty() && secondaryText.isEmpty())
        return;
    const float x = icon != nullptr ? inner.getX() + gap + iconSize : inner.getX();
    const float w = icon != nullptr ? inner.getRight() - x : inner.getWidth();
    const juce::Rectangle<float> area { x + gap, inner.getY(), juce::jmax(0.0f, w - 2.0f * gap), inner.getHeight() };
    std::optional<juce::Colour> secondary;
    if (secondaryTextColourId != NoColourId)
        secondary = GetStateAdjustedColour(nullptr, secondaryTextColourId, state, background);
    DrawItemText(g, dpi, text, secondaryText, area, style.textStyle.value_or(defaultTextStyle),
                 style.justification.value_or(defaultJustification), foreground, style.textMode, style.multiLine,
                 secondary, extra);
}

void LookAndFeel::DrawStyledBox(juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& text,
                                const juce::String& secondaryText, juce::Rectangle<float> bounds,
                                const StyleProperties& style, int32_t state)
{
    DrawStyledBox(g, dpi, icon, text, secondaryText, bounds, style, NoColourId, NoColourId, 0, NoColourId, state);
}

void LookAndFeel::DrawStyledBox(juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& text,
                                juce::Rectangle<float> bounds, const StyleProperties& style, int32_t state)
{
    DrawStyledBox(g, dpi, icon, juce::String(), text, bounds, style, state);
}

void LookAndFeel::DrawStyledBox(juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& text,
                                juce::Rectangle<float> bounds, const StyleProperties& style)
{
    DrawStyledBox(g, dpi, icon, text, bounds, style, 1);
}

void LookAndFeel::DrawStyledBox(juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& text,
                                juce::Rectangle<float> bounds, std::optional<int32_t> styleId)
{
    DrawStyledBox(g, dpi, icon, text, bounds, GetStyle(styleId, 1));
}

void LookAndFeel::DrawStyledItem(juce::Graphics& g, const Utils::IDpi& dpi, const IStyledItem& item,
                                 juce::Rectangle<float> bounds)
{
    const int32_t state = item.GetState();
    DrawStyledBox(g, dpi, item.GetIcon(), item.GetFirstText().value_or(juce::String()), item.GetText(), bounds,
                  GetStyle(item.GetStyleId(), state), state);
}

void LookAndFeel::DrawIndicator(juce::Graphics& g, const Utils::IDpi& dpi, int32_t kind, const StyleProperties& style,
                                juce::Rectangle<float> bounds, juce::Rectangle<float>& content, juce::Colour foreground)
{
    if (kind == 3)
    {
        const float a = Scaled(dpi, 3.0f);
        const float b = Scaled(dpi, 5.0f);
        const juce::Point<float> corner { bounds.getRight() - a, bounds.getBottom() - a };
        juce::Path triangle;
        triangle.addTriangle(corner, corner.translated(0.0f, -b), corner.translated(-b, 0.0f));
        const bool accent = style.accentColour && *style.accentColour != NoColourId;
        g.setColour(accent ? ResolveColour(nullptr, style.accentColour) : foreground);
        g.fillPath(triangle);
        return;
    }
    if (kind != 1 && kind != 2 && kind != 4)
        return;
    auto& picture = kind == 4 ? downArrow : chevron;
    if (picture == nullptr)
    {
        const auto& svg = kind == 4 ? downArrowSvg : chevronSvg;
        picture = ImageCache::GetImage(svg, sizeof(svg) - 1);
        if (picture == nullptr)
            return;
    }
    const float side = Scaled(dpi, kind == 1 ? 12.0f : kind == 2 ? 7.0f : 14.0f);
    const juce::Rectangle<float> square { content.getRight() - side, content.getCentreY() - side * 0.5f, side, side };
    DrawIcon(g, *picture, square, foreground);
    const float rightMargin = Scaled(dpi, style.margins ? style.margins->getRight() : defaultMargin);
    content.setRight(juce::jmax(content.getX(), square.getX() - rightMargin));
}

void LookAndFeel::PaintStyledControl(juce::Graphics& g, const Utils::IDpi& dpi, const juce::Component* component,
                                     int32_t controlKind, juce::Rectangle<float> bounds, juce::Colour referenceColour,
                                     juce::Drawable* icon, const juce::String& text, const juce::String& secondaryText,
                                     std::optional<int32_t> styleId, int32_t state, int32_t connectedEdges)
{
    if (styleId.value_or(0) < 2)
        return;
    const auto& style = GetStyle(styleId, state);
    const auto border = ResolveColour(component, style.borderColour);
    const auto background = GetStateAdjustedColour(component, style.backgroundColour, state, referenceColour);
    FillStyledShape(g, dpi, bounds, style.shape, connectedEdges, background);
    DrawStyledBorder(g, dpi, bounds, style.shape, style.borderWidths, border);
    PaintStyledContent(g, dpi, component, controlKind, bounds, referenceColour, icon, text, secondaryText, styleId,
                       state, connectedEdges);
}

void LookAndFeel::PaintStyledContent(juce::Graphics& g, const Utils::IDpi& dpi, const juce::Component* component,
                                     int32_t controlKind, juce::Rectangle<float> bounds, juce::Colour referenceColour,
                                     juce::Drawable* icon, const juce::String& text, const juce::String& secondaryText,
                                     std::optional<int32_t> styleId, int32_t state, int32_t connectedEdges)
{
    const auto& style = GetStyle(styleId, state);
    const auto background = GetStateAdjustedColour(component, style.backgroundColour, state, referenceColour);
    const auto foreground = GetStateAdjustedColour(component, style.foregroundColour, state, background);
    auto content = ContentArea(dpi, style, bounds, ResolveColour(component, style.borderColour));

    DrawIndicator(g, dpi, style.indicatorKind.value_or(DefaultIndicatorKind(controlKind)), style, bounds, content,
                  foreground);

    const bool hasText = text.isNotEmpty() || secondaryText.isNotEmpty();
    const int32_t justification = style.justification.value_or(defaultJustification);
    const int32_t textStyle = style.textStyle.value_or(defaultTextStyle);
    auto textArea = content;
    if (icon != nullptr && style.iconVisible.value_or(true))
    {
        const float size = GetIconSize(dpi, content);
        const int32_t horizontal = justification & 0x47;
        auto square = juce::Rectangle<float>(size, size).withCentre(content.getCentre());
        bool draw = true;
        const float gap = Scaled(dpi, iconGap);
        if (!hasText)
        {
            if ((horizontal & juce::Justification::left) != 0)
                square.setX(content.getX());
            else if ((horizontal & juce::Justification::right) != 0)
                square.setX(content.getRight() - size);
        }
        else if (horizontal == juce::Justification::left)
        {
            square.setX(content.getX());
            textArea = content.withLeft(juce::jmin(content.getRight(), square.getRight() + gap));
        }
        else if (horizontal == juce::Justification::horizontallyCentred)
        {
            const auto& font = GetFontForTextStyle(dpi, textStyle);
            const float textWidth = font.getStringWidthFloat(text.isNotEmpty() ? text : secondaryText);
            const float start = content.getX() + (content.getWidth() - (size + gap + textWidth)) * 0.5f;
            square.setX(start);
            const float textX = start + size + gap;
            textArea = { textX, content.getY(), juce::jmax(0.0f, juce::jmin(content.getRight() - textX, textWidth + 1.0f)),
                         content.getHeight() };
        }
        else
        {
            draw = false;
        }
        if (draw)
            DrawIcon(g, *icon, square, foreground);
    }
    if (hasText)
        DrawItemText(g, dpi, text, secondaryText, textArea, textStyle, justification, foreground, style.textMode,
                     style.multiLine, std::nullopt, 0);
}

void LookAndFeel::PaintStyledItem(juce::Graphics& g, const Utils::IDpi& dpi, const IStyledItem& item)
{
    PaintStyledControl(g, dpi, nullptr, item.GetControlKind(), item.GetBounds(), item.GetReferenceColour(),
                       item.GetIcon(), item.GetFirstText().value_or(juce::String()), item.GetText(), item.GetStyleId(),
                       item.GetState(), item.GetConnectedEdges());
}

void LookAndFeel::PaintStyledLabel(juce::Graphics& g, const juce::Label& label, const Utils::IDpi& dpi)
{
    PaintStyledControl(g, dpi, nullptr, 1, label.getLocalBounds().toFloat(), {}, nullptr, label.getTitle(),
                       label.getText(), FindStyleId(label), GetInteractionState(label), 0);
}

juce::Rectangle<float> LookAndFeel::GetStyledTextBounds(const Utils::IDpi& dpi, int32_t controlKind,
                                                        juce::Rectangle<float> bounds, const juce::Component* component,
                                                        const juce::String& text, const juce::String& secondaryText,
                                                        std::optional<int32_t> styleId, int32_t state)
{
    if (styleId.value_or(0) < 2)
        return bounds;
    const auto& style = GetStyle(styleId, state);
    auto area = ContentArea(dpi, style, bounds, ResolveColour(component, style.borderColour));
    const int32_t kind = style.indicatorKind.value_or(DefaultIndicatorKind(controlKind));
    if (kind == 1 || kind == 2 || kind == 4)
    {
        const float side = Scaled(dpi, kind == 1 ? 12.0f : kind == 2 ? 7.0f : 14.0f);
        const float rightMargin = Scaled(dpi, style.margins ? style.margins->getRight() : defaultMargin);
        area.setRight(juce::jmax(area.getX(), area.getRight() - side - rightMargin));
    }
    const auto& font = GetFontForTextStyle(dpi, style.textStyle.value_or(defaultTextStyle));
    const auto runs = SplitText(font, text, secondaryText, area, style.justification.value_or(defaultJustification));
    const auto primary = text.isEmpty() ? runs.secondary : runs.primary;
    return primary.getWidth() > 0 ? primary : area;
}
} // namespace pz::View::Presentation
