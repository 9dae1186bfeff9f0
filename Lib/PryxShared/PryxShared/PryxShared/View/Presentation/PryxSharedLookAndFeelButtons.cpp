// The shared look and feel's buttons: shared buttons, framework buttons and tick boxes.
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

namespace pz::View::Presentation
{
namespace
{
using Components::Button;

const char tickPicture[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="17" height="16" viewBox="0 0 17 16">
<path fill-rule="evenodd" clip-rule="evenodd" d="M13.9814 4.65766L7.20258 12.4224L2.55908 8.2433L3.89701 6.75671L7.03129 9.57756L12.4747 3.34235L13.9814 4.65766Z" fill="#000000"/></svg>)";

bool IsTextLikeShape(int shape)
{
    return shape == Button::ShapeTextOutline || shape == Button::ShapeRadio || shape == Button::ShapeTab;
}

juce::Colour ButtonColour(const Button& button, int id)
{
    return ResolveColour(&button, id);
}

juce::Font ButtonFont()
{
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
}

juce::TextLayout LayoutText(const juce::String& text, juce::Colour colour, int justification, float width)
{
    juce::AttributedString attributed;
    attributed.append(text, ButtonFont(), colour);
    attributed.setJustification(juce::Justification(justification));
    attributed.setWordWrap(juce::AttributedString::none);
    juce::TextLayout layout;
    layout.createLayout(attributed, juce::jmax(1.0f, width));
    return layout;
}
} // namespace

void PryxSharedLookAndFeel::DrawButtonBackground(juce::Graphics& g, Button& button, bool isMouseOver,
                                                 bool isButtonDown)
{
    if (FindStyleId(button))
        return;

    const int on = button.getToggleState() ? 1 : 0;
    const int shape = button.GetButtonShape();
    const int kind = button.GetIconKind();
    const bool enabled = button.isEnabled();
    const float width = static_cast<float>(button.getWidth());
    const float height = static_cast<float>(button.getHeight());

    auto fill = ButtonColour(button, (IsTextLikeShape(shape) ? Button::textColourId : Button::backgroundColourId) + on);
    const auto outline = ButtonColour(button, Button::outlineColourId + on);
    if (!enabled && fill.getAlpha() != 0)
        fill = WithAlphaScaled(fill, 0.6f);
    if (kind == Button::IconSwitch)
    {
        fill = ButtonColour(button, Button::backgroundOnColourId + (1 - on))
                   .withAlpha(static_cast<juce::uint8>(enabled ? 255 : 153));
        if (on == 0)
            fill = fill.withAlpha(static_cast<juce::uint8>(0xb2));
    }
    if (enabled && isMouseOver && kind != Button::IconDisclosure)
    {
        if (fill.getAlpha() != 0 || IsTextLikeShape(shape))
            fill = WithAlphaScaled(fill, 0.7f);
        else
            fill = WithAlphaScaled(ButtonColour(button, Button::textColourId), 0.15f);
    }
    if (enabled && isButtonDown)
        fill = Darkened(fill, 1.0f / 1.2f);
    if (kind >= Button::IconDisclosure && kind <= Button::IconExpandVertically)
        fill = juce::Colour();

    const float corner = kind == Button::IconSwitch ? height / 2.0f : button.cornerRadius;
    const juce::Rectangle<float> bounds(0.0f, 0.0f, width, height);
    switch (shape)
    {
        case Button::ShapeCornerMenu:
        {
            g.setColour(fill);
            g.fillRoundedRectangle(bounds, corner);
            if (isMouseOver)
            {
                const auto spot = button.GetCornerHotSpot().toFloat();
                juce::Path triangle;
                triangle.addTriangle(spot.getBottomLeft(), spot.getTopRight(), spot.getBottomRight());
                g.setColour(enabled ? juce::Colours::white : juce::Colour(0xff808080u));
                g.strokePath(triangle, juce::PathStrokeType(1.0f));
            }
            break;
        }
        case Button::ShapeTextOutline:
            g.setColour(fill);
            if (on != 0)
                g.fillRoundedRectangle(bounds, 2.0f);
            else
                g.drawRoundedRectangle(bounds, 2.0f, 1.0f);
            break;
        case Button::ShapeRadio:
        {
            const float side = juce::jmin(width, 16.0f);
            const float top = height / 2.0f - 8.0f;
            g.setColour(fill);
            if (on != 0)
                g.drawEllipse(2.5f, top + 2.5f, side - 5.0f, 11.0f, 5.0f);
            else
                g.drawEllipse(0.5f, top + 0.5f, side - 1.0f, 15.0f, 1.0f);
            break;
        }
        case Button::ShapeTab:
            if (isMouseOver)
            {
                g.setColour(WithAlphaScaled(fill, on != 0 ? 0.1f : 0.5f));
                g.fillRect(1.0f, 3.0f, juce::jmax(0.0f, width - 2.0f), juce::jmax(0.0f, height - 6.0f));
            }
            if (on != 0)
            {
                g.setColour(fill.withAlpha(static_cast<juce::uint8>(255)));
                g.fillRect(0.0f, 3.0f, juce::jmin(width, 1.0f), juce::jmax(0.0f, height - 6.0f));
            }
            break;
        default:
            g.setColour(fill);
            g.fillRoundedRectangle(bounds, corner);
            if (outline.getAlpha() != 0)
            {
                g.setColour(outline);
                g.drawRoundedRectangle(bounds.reduced(0.5f), corner, 1.0f);
            }
            break;
    }

    if (kind == Button::IconSwitch)
    {
        g.setColour(fill);
        g.fillRoundedRectangle(bounds, height / 2.0f);
        g.setColour(fill.withAlpha(static_cast<juce::uint8>(0x33)));
        g.drawRoundedRectangle(bounds.reduced(0.5f), height / 2.0f, 1.0f);
        const float d = height - 3.0f;
        const float x = on != 0 ? width - d - 1.5f : 1.5f;
        juce::Path thumb;
        thumb.addEllipse(x, 1.5f, d, d);
        juce::DropShadow(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x80)), 2, {}).drawForPath(g, thumb);
        g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(enabled ? 255 : 0x66)));
        g.fillPath(thumb);
    }
}

void PryxSharedLookAndFeel::DrawButtonContent(juce::Graphics& g, Button& button, juce::Drawable* icon,
                                              const juce::String& text)
{
    const int on = button.getToggleState() ? 1 : 0;
    if (const auto styleId = FindStyleId(button))
    {
        PaintStyledControl(g, Utils::IDpi::GetDefault(), &button, 2, button.getLocalBounds().toFloat(), {}, icon,
                           button.getTitle(), text, styleId, GetToggleState(button), 0);
        return;
    }

    const bool enabled = button.isEnabled();
    const int shape = button.GetButtonShape();
    const int kind = button.GetIconKind();
    const float width = static_cast<float>(button.getWidth());
    const float height = static_cast<float>(button.getHeight());

    auto textColour = ButtonColour(button, Button::textColourId + on);
    const auto fill = ButtonColour(button, Button::backgroundColourId + on);
    if (fill.getAlpha() != 0 && fill == textColour)
        textColour = textColour.contrasting(1.0f);
    const auto textOverride = ButtonColour(button, Button::textOverrideColourId + on);
    auto drawnTextColour = textOverride.isTransparent() ? textColour : textOverride;
    if (!enabled)
        drawnTextColour = WithAlphaScaled(drawnTextColour, 0.6f);

    const float textX = IsTextLikeShape(shape) && shape != Button::ShapeTab ? juce::jmin(width, 20.0f) : 0.0f;
    juce::Rectangle<float> textArea(textX, 0.0f, width - textX, height);
    int justification = button.textJustification;

    const float inset = button.iconInset.value_or(juce::jmin(width, height) * button.relativeIconInset);
    const bool hasIcon = icon != nullptr && button.drawImage;
    const bool hasText = text.isNotEmpty();

    juce::Rectangle<float> iconArea;
    bool showText = hasText;
    const auto iconOnlyArea = [&] {
        auto area = juce::Rectangle<float>(0.0f, 0.0f, width, height).reduced(inset);
        if (button.iconFixedSize)
        {
            const float side = juce::jmin(button.iconSize, area.getWidth(), area.getHeight());
            area = area.withSizeKeepingCentre(juce::jmax(side, 0.0f), juce::jmax(side, 0.0f));
        }
        return area;
    };

    if (hasIcon && !hasText)
    {
        iconArea = iconOnlyArea();
    }
    else if (hasIcon && width < height && button.keepHorizontalLayout == 0)
    {
        const auto layout = LayoutText(text, drawnTextColour, justification, textArea.getWidth());
        const float textHeight = juce::jmin(textArea.getHeight(), layout.getHeight());
        iconArea = textArea.withTrimmedBottom(textHeight).reduced(inset);
        textArea = textArea.withTop(textArea.getBottom() - textHeight);
    }
    else if (hasIcon)
    {
        const float t = ButtonFont().getStringWidthFloat(text);
        const float i = button.iconFixedSize ? button.iconSize : height;
        const float group = t + 4.0f + i;
        if (t + i > 0.9f * width || group > 0.9f * width)
        {
            iconArea = iconOnlyArea();
            showText = false;
        }
        else
        {
            const float groupX = (width - group) / 2.0f;
            const float iconX = button.iconPlacement == 2 ? groupX : groupX + t + 4.0f;
            iconArea = juce::Rectangle<float>(iconX, (height - i) / 2.0f, i, i);
            if (!button.iconFixedSize)
                iconArea = iconArea.reduced(inset);
            if (button.iconPlacement == 2)
            {
                textArea = textArea.withLeft(groupX + i + 4.0f);
                justification = juce::Justification::centredLeft;
            }
            else
            {
                textArea = textArea.withRight(groupX + t);
                justification = juce::Justification::centredRight;
            }
        }
    }
    else if (justification != juce::Justification::centred)
    {
        textArea = textArea.reduced(8.0f, 0.0f);
    }

    if (hasIcon && !iconArea.isEmpty())
    {
        juce::Graphics::ScopedSaveState saved(g);
        juce::Path clip;
        clip.addRoundedRectangle(0.0f, 0.0f, width, height, button.cornerRadius);
        g.reduceClipRegion(clip);
        const auto iconColour = ButtonColour(button, Button::iconColourId + on);
        SetCurrentColour(*icon, iconColour.isTransparent() ? textColour : iconColour);
        float opacity = enabled ? 1.0f : 0.4f;
        if (kind == Button::IconDisclosure || kind == Button::IconChevronLeftRight
            || kind == Button::IconExpandSideways || kind == Button::IconExpandVertically)
            opacity = button.isDown() ? 0.5f : (button.isOver() ? 1.0f : 0.6f);
        icon->drawWithin(g, iconArea, juce::RectanglePlacement::centred, opacity);
    }

    if (showText && hasText)
    {
        const auto layout = LayoutText(text, drawnTextColour, justification, textArea.getWidth());
        layout.draw(g, textArea);
        if (kind == Button::IconUnderlinedText && on != 0)
        {
            const float textWidth = juce::jmin(layout.getWidth(), textArea.getWidth());
            float lineX = textArea.getX();
            if (juce::Justification(justification).testFlags(juce::Justification::horizontallyCentred))
                lineX = textArea.getCentreX() - textWidth / 2.0f;
            else if (juce::Justification(justification).testFlags(juce::Justification::right))
                lineX = textArea.getRight() - textWidth;
            g.setColour(enabled ? textColour : WithAlphaScaled(textColour, 0.6f));
            const float lineHeight = juce::jmin(1.0f, textArea.getHeight());
            g.fillRect(lineX, textArea.getBottom() - lineHeight, textWidth, lineHeight);
        }
    }
}

void PryxSharedLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                 const juce::Colour& backgroundColour,
                                                 bool shouldDrawButtonAsHighlighted, bool)
{
    g.setColour(shouldDrawButtonAsHighlighted ? Lightened(backgroundColour, 0.2f) : backgroundColour);
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(button.getWidth()), static_cast<float>(button.getHeight()),
                           2.0f);
}

juce::Font PryxSharedLookAndFeel::getTextButtonFont(juce::TextButton&, int)
{
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
}

void PryxSharedLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = button.getLocalBounds().toFloat();
    if (button.getRadioGroupId() != 0)
        DrawRadioButtonButton(g, Utils::IDpi::GetDefault(), button, bounds);
    else
        DrawCheckBoxButton(g, Utils::IDpi::GetDefault(), button, bounds);
}

void PryxSharedLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w,
                                        float h, bool ticked, bool, bool, bool)
{
    const bool enabled = component.isEnabled();
    auto box = component.findColour(juce::ToggleButton::tickDisabledColourId);
    auto tick = component.findColour(enabled ? juce::ToggleButton::tickColourId
                                             : juce::ToggleButton::tickDisabledColourId);
    if (const auto styleId = FindStyleId(component))
    {
        const auto& style = GetStyle(styleId, GetInteractionState(component));
        box = ResolveColour(&component, style.borderColour);
        tick = ResolveColour(&component, style.foregroundColour);
        if (!enabled)
            tick = tick.withAlpha(static_cast<juce::uint8>(0x80));
    }
    g.setColour(box);
    g.drawRect(x, y, w, h, 1.0f);
    if (!ticked)
        return;
    if (auto picture = ImageCache::GetSvgImage(tickPicture, sizeof(tickPicture) - 1))
    {
        picture->replaceColour(juce::Colours::white, tick);
        picture->replaceColour(juce::Colours::black, tick);
        picture->drawWithin(g, { x + 3.0f, y + 3.0f, juce::jmax(0.0f, w - 6.0f), juce::jmax(0.0f, h - 6.0f) },
                            juce::RectanglePlacement::stretchToFit, 1.0f);
    }
}
} // namespace pz::View::Presentation
