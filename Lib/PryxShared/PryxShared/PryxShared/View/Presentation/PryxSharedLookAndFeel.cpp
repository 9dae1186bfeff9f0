#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

#include "PryxShared/View/Components/Slider.h"
#include "PryxShared/View/Presentation/Cursors.h"
#include "PryxShared/View/Presentation/EmbeddedFonts.h"

#include <array>
#include <cmath>
#include <cstring>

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
    std::shared_ptr<juce::Font> defaultFont;
};

BuiltInTypeface& GetBuiltInTypeface()
{
    static BuiltInTypeface typeface;
    return typeface;
}

constexpr float defaultFontHeight = 12.0f;

// The named colours, also the first entries of the default palette.
constexpr std::array<uint32_t, 14> fixedColours { 0xff000000u, 0xffffffffu, 0xff808080u, 0xffff0000u, 0xff00ff00u,
                                                  0xff0000ffu, 0xff00ffffu, 0xffff00ffu, 0xffffff00u, 0xffffa500u,
                                                  0xff800080u, 0xffa52a2au, 0xffffc0cbu, 0xffee82eeu };

juce::uint8 ClampByte(float value)
{
    return static_cast<juce::uint8>(juce::jlimit(0.0f, 255.0f, value));
}
} // namespace

juce::Colour Lightened(juce::Colour colour, float amount)
{
    const auto lift = [amount](juce::uint8 c) {
        return ClampByte(255.0f - (255.0f - static_cast<float>(c)) * (1.0f - amount));
    };
    return juce::Colour(lift(colour.getRed()), lift(colour.getGreen()), lift(colour.getBlue()), colour.getAlpha());
}

juce::Colour Darkened(juce::Colour colour, float factor)
{
    const auto scale = [factor](juce::uint8 c) { return ClampByte(static_cast<float>(c) * factor); };
    return juce::Colour(scale(colour.getRed()), scale(colour.getGreen()), scale(colour.getBlue()), colour.getAlpha());
}

juce::Colour WithAlphaScaled(juce::Colour colour, float factor)
{
    return colour.withAlpha(ClampByte(static_cast<float>(colour.getAlpha()) * factor));
}

PryxSharedLookAndFeel::PryxSharedLookAndFeel()
{
    auto& shared = GetBuiltInTypeface();
    if (shared.instances++ == 0)
    {
        shared.regular = juce::Typeface::createSystemTypefaceFor(EmbeddedFonts::regular, EmbeddedFonts::regularSize);
        shared.bold = juce::Typeface::createSystemTypefaceFor(EmbeddedFonts::bold, EmbeddedFonts::boldSize);
        if (shared.defaultFont == nullptr || shared.defaultFont->getTypefaceName() != shared.regular->getName())
        {
            juce::Font font(shared.regular);
            font.setHeight(defaultFontHeight);
            shared.defaultFont = std::make_shared<juce::Font>(font);
        }
    }
}

PryxSharedLookAndFeel::~PryxSharedLookAndFeel()
{
    cursors.clear();
    auto& shared = GetBuiltInTypeface();
    if (--shared.instances == 0)
    {
        shared.defaultFont = nullptr;
        shared.regular = nullptr;
        shared.bold = nullptr;
    }
}

juce::String PryxSharedLookAndFeel::GetBuiltInTypefaceName()
{
    const auto& shared = GetBuiltInTypeface();
    return shared.regular != nullptr ? shared.regular->getName() : juce::String();
}

const juce::Font& PryxSharedLookAndFeel::GetDefaultFont()
{
    return *GetBuiltInTypeface().defaultFont;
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

const juce::MouseCursor& PryxSharedLookAndFeel::GetCursor(int32_t kind)
{
    if (const auto found = cursors.find(kind); found != cursors.end())
        return found->second;
    return cursors.emplace(kind, Cursors::Make(kind)).first->second;
}

void PryxSharedLookAndFeel::DrawBottomSeparator(juce::Graphics& g, juce::Rectangle<float> area) const
{
    const float t = juce::jmin(area.getHeight(), 1.0f);
    g.setColour(FindThemeColour(*this, 3));
    g.fillRect(area.getX(), area.getBottom() - t, area.getWidth(), t);
}

juce::TextLayout PryxSharedLookAndFeel::LayoutTooltipText(const juce::String& text, juce::Colour colour)
{
    juce::AttributedString attributed;
    attributed.append(text, GetDefaultFont(), colour);
    juce::TextLayout layout;
    layout.createLayout(attributed, 400.0f);
    return layout;
}

void PryxSharedLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& scrollBar, int x, int y, int width,
                                          int height, bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                          bool isMouseOver, bool isMouseDown)
{
    const auto thumb = isScrollbarVertical ? juce::Rectangle<float>(static_cast<float>(x - 1),
                                                                    static_cast<float>(thumbStartPosition),
                                                                    static_cast<float>(width),
                                                                    static_cast<float>(thumbSize))
                                           : juce::Rectangle<float>(static_cast<float>(thumbStartPosition),
                                                                    static_cast<float>(y - 1),
                                                                    static_cast<float>(thumbSize),
                                                                    static_cast<float>(height));
    const auto colour = scrollBar.findColour(juce::ScrollBar::thumbColourId);
    juce::uint8 thumbAlpha = 0x80;
    if (isMouseOver || isMouseDown)
    {
        g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x40)));
        g.fillRect(scrollBar.getLocalBounds());
        thumbAlpha = 0xcc;
    }
    const auto pill = juce::Rectangle<float>(thumb.getX() + 2.0f, thumb.getY() + 2.0f,
                                             juce::jmax(0.0f, thumb.getWidth() - 4.0f),
                                             juce::jmax(0.0f, thumb.getHeight() - 4.0f));
    const float corner = (isScrollbarVertical ? pill.getWidth() : pill.getHeight()) / 2.0f;
    g.setColour(colour.withAlpha(thumbAlpha));
    g.fillRoundedRectangle(pill, corner);
}

juce::Path PryxSharedLookAndFeel::getTickShape(float height)
{
    juce::Path tick;
    tick.startNewSubPath(20.285f, 2.0f);
    tick.lineTo(9.0f, 13.567f);
    tick.lineTo(3.714f, 8.556f);
    tick.lineTo(0.0f, 12.272f);
    tick.lineTo(9.0f, 21.0f);
    tick.lineTo(24.0f, 5.715f);
    tick.closeSubPath();
    tick.applyTransform(tick.getTransformToScaleToFit(0.0f, 0.0f, 2.0f * height, height, true));
    return tick;
}

void PryxSharedLookAndFeel::playAlertSound()
{
    // Message boxes that must stay silent raise the framework's suppression count; JUCE 7 keeps
    // none, so the beep always plays.
    juce::LookAndFeel_V4::playAlertSound();
}

void PryxSharedLookAndFeel::DrawKnob(juce::Graphics& g, juce::Rectangle<int> bounds, float sliderPos,
                                     float rotaryStartAngle, float rotaryEndAngle, bool centredArc,
                                     juce::Slider* slider)
{
    const auto area = bounds.toFloat();
    const float r = juce::jmin(area.getWidth() / 2.0f, area.getHeight() / 2.0f);
    const float cx = area.getX() + area.getWidth() / 2.0f;
    const float cy = area.getY() + area.getHeight() / 2.0f;
    const float angle = rotaryStartAngle + (rotaryEndAngle - rotaryStartAngle) * sliderPos;

    float arcFrom = rotaryStartAngle;
    float arcTo = angle;
    if (centredArc)
    {
        const float middle = rotaryStartAngle + (rotaryEndAngle - rotaryStartAngle) / 2.0f;
        arcFrom = sliderPos <= 0.5f ? angle : middle;
        arcTo = sliderPos <= 0.5f ? middle : angle;
    }

    const auto arcColour = slider != nullptr ? slider->findColour(juce::Slider::rotarySliderFillColourId)
                                             : findColour(juce::Slider::rotarySliderFillColourId);
    const auto body = FindThemeColour(*this, 2029);
    const float diameter = juce::jmax(0.0f, 2.0f * r - 1.0f);
    const juce::Rectangle<float> disc(cx - r + 0.5f, cy - r + 0.5f, diameter, diameter);
    g.setColour(body.withAlpha(static_cast<juce::uint8>(0x1a)));
    g.fillEllipse(disc);
    g.setColour(body.withAlpha(static_cast<juce::uint8>(0x40)));
    g.drawEllipse(disc, 1.0f);

    juce::Path arc;
    arc.addCentredArc(cx, cy, r - 0.75f, r - 0.75f, 0.0f, arcFrom, arcTo, true);
    g.setColour(arcColour);
    g.strokePath(arc, juce::PathStrokeType(1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    juce::Path pointer;
    pointer.addRectangle(-0.75f, -r, 1.5f, r / 2.0f);
    pointer.applyTransform(juce::AffineTransform::rotation(angle).translated(cx, cy));
    g.setColour(Lightened(FindThemeColour(*this, 4), 1.0f / 3.0f));
    g.fillPath(pointer);
}

void PryxSharedLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    constexpr float degreesPerRadian = 57.295776f;
    auto* shared = dynamic_cast<Components::Slider*>(&slider);
    if (const auto styleId = FindStyleId(slider))
    {
        DrawStyledKnob(g, Utils::IDpi::GetDefault(), styleId, GetInteractionState(slider),
                       juce::Rectangle<int>(x, y, width, height).toFloat(), sliderPos,
                       shared != nullptr && shared->IsCentredArc(), rotaryStartAngle * degreesPerRadian,
                       rotaryEndAngle * degreesPerRadian, false);
        return;
    }
    if (shared != nullptr)
    {
        DrawKnob(g, { x, y, width, height }, sliderPos, rotaryStartAngle, rotaryEndAngle, shared->IsCentredArc(),
                 &slider);
        return;
    }
    juce::LookAndFeel_V4::drawRotarySlider(g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle,
                                           slider);
}

void PryxSharedLookAndFeel::fillTextEditorBackground(juce::Graphics& g, int width, int height,
                                                     juce::TextEditor& editor)
{
    g.setColour(editor.findColour(juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 4.0f);
}

void PryxSharedLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (dynamic_cast<juce::AlertWindow*>(editor.getParentComponent()) != nullptr)
        return;
    g.setColour(editor.findColour(juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 4.0f, 1.0f);
}

void PryxSharedLookAndFeel::drawFileBrowserRow(juce::Graphics& g, int width, int height, const juce::File&,
                                               const juce::String& filename, juce::Image*,
                                               const juce::String& fileSizeDescription,
                                               const juce::String& fileTimeDescription, bool isDirectory,
                                               bool isItemSelected, int,
                                               juce::DirectoryContentsDisplayComponent& component)
{
    auto name = filename;
    for (const auto* ending : { ".artmap", ".lua" })
        if (name.endsWithIgnoreCase(ending) && name.endsWith(ending))
        {
            name = name.dropLastCharacters(static_cast<int>(std::strlen(ending)));
            break;
        }

    auto* tree = dynamic_cast<juce::FileTreeComponent*>(&component);
    const auto colourOf = [this, tree](int id) {
        if (tree != nullptr)
            return tree->isColourSpecified(id) || tree->getLookAndFeel().isColourSpecified(id) ? tree->findColour(id)
                                                                                                 : juce::Colour();
        return FindSpecifiedColour(*this, id);
    };
    if (isItemSelected)
    {
        g.setColour(tree != nullptr ? tree->findColour(2032) : FindThemeColour(*this, 2032));
        g.fillRect(0, 0, width, height);
    }
    g.setColour(colourOf(isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                        : juce::DirectoryContentsDisplayComponent::textColourId));
    g.setFont(GetDefaultFont());
    if (width < 451 || isDirectory)
    {
        g.drawText(name, 0, 0, width, height, juce::Justification::centredLeft, false);
        return;
    }
    const int x7 = juce::roundToInt(0.7 * width);
    const int x8 = juce::roundToInt(0.8 * width);
    g.drawText(name, 0, 0, x7, height, juce::Justification::centredLeft, false);
    g.drawText(fileSizeDescription, x7, 0, x8 - x7 - 8, height, juce::Justification::centredRight, false);
    g.drawText(fileTimeDescription, x8, 0, width - x8 - 8, height, juce::Justification::centredRight, false);
}

void PryxSharedLookAndFeel::drawTreeviewPlusMinusBox(juce::Graphics& g, const juce::Rectangle<float>& area,
                                                     juce::Colour backgroundColour, bool isOpen, bool isMouseOver)
{
    juce::LookAndFeel_V3::drawTreeviewPlusMinusBox(g, area, backgroundColour, isOpen, isMouseOver);
}

juce::BorderSize<int> PryxSharedLookAndFeel::getLabelBorderSize(juce::Label& label)
{
    auto border = label.getBorderSize();
    border.setTop(border.getTop() - 2);
    return border;
}

void PryxSharedLookAndFeel::drawResizableWindowBorder(juce::Graphics& g, int w, int h, const juce::BorderSize<int>&,
                                                      juce::ResizableWindow&)
{
    g.setColour(juce::Colour(0xff00ffffu));
    g.drawRect(0, 0, w, h, 1);
}

juce::Rectangle<int> PryxSharedLookAndFeel::getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                                             juce::Rectangle<int> parentArea)
{
    const auto layout = LayoutTooltipText(tipText, juce::Colours::black);
    const int w = static_cast<int>(layout.getWidth()) + 20;
    const int h = static_cast<int>(layout.getHeight()) + 10;
    const int x = juce::jlimit(parentArea.getX(), parentArea.getX() + juce::jmax(0, parentArea.getWidth() - w),
                               screenPos.x);
    const int y = juce::jlimit(parentArea.getY(), parentArea.getY() + juce::jmax(0, parentArea.getHeight() - h),
                               screenPos.y + 15);
    return { x, y, juce::jmin(w, parentArea.getWidth()), juce::jmin(h, parentArea.getHeight()) };
}

void PryxSharedLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll(findColour(juce::TooltipWindow::backgroundColourId));
    g.setColour(findColour(juce::TooltipWindow::outlineColourId));
    g.drawRect(0, 0, width, height, 1);
    LayoutTooltipText(text, findColour(juce::TooltipWindow::textColourId))
        .draw(g, juce::Rectangle<float>(10.0f, 5.0f, static_cast<float>(juce::jmax(0, width - 20)),
                                        static_cast<float>(juce::jmax(0, height - 10))));
}

void PryxSharedLookAndFeel::drawTabButton(juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver,
                                          bool isMouseDown)
{
    const bool front = button.isFrontTab();
    auto colour = findColour(front ? juce::TabbedButtonBar::frontTextColourId : juce::TabbedButtonBar::tabTextColourId);
    if (!front && isMouseOver)
        colour = WithAlphaScaled(colour, 0.8f);
    if (isMouseDown)
        colour = WithAlphaScaled(colour, 0.8f);
    const juce::Font font(juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
    g.setColour(colour);
    g.setFont(font);
    const auto text = button.getButtonText();
    g.drawText(text, 0, 0, button.getWidth(), button.getHeight(), juce::Justification::centred, false);
    if (front)
    {
        const float width = static_cast<float>(button.getWidth());
        const float underline = text.isEmpty() ? width : juce::jmin(0.8f * width, font.getStringWidthFloat(text));
        const float h = static_cast<float>(button.getHeight());
        g.fillRect((width - underline) / 2.0f, h - juce::jmin(h, 1.0f), underline, 1.0f);
    }
}

void PryxSharedLookAndFeel::drawTabbedButtonBarBackground(juce::TabbedButtonBar& bar, juce::Graphics& g)
{
    const auto bounds = bar.getBounds().toFloat();
    const float t = juce::jmin(bounds.getHeight(), 1.0f);
    DrawBottomSeparator(g, { bounds.getX(), bounds.getBottom() - t, bounds.getWidth(), t });
}

void PryxSharedLookAndFeel::drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header,
                                                  const juce::String& columnName, int, int width, int height,
                                                  bool isMouseOver, bool isMouseDown, int columnFlags)
{
    const auto highlight = header.findColour(juce::TableHeaderComponent::highlightColourId);
    if (isMouseDown)
        g.fillAll(highlight);
    else if (isMouseOver)
        g.fillAll(WithAlphaScaled(highlight, 0.625f));

    float textWidth = static_cast<float>(juce::jmax(0, width - 8));
    const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
    const bool backwards = (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0;
    if (forwards || backwards)
    {
        const float m = juce::jmin(textWidth, static_cast<float>(height) / 2.0f);
        juce::Path triangle;
        triangle.addTriangle(0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);
        g.setColour(juce::Colour(0x99ffffffu));
        g.fillPath(triangle, triangle.getTransformToScaleToFit(textWidth - m + 6.0f, 2.0f, m - 4.0f,
                                                               static_cast<float>(height) - 4.0f, true));
        textWidth -= m;
    }
    g.setColour(header.findColour(juce::TableHeaderComponent::textColourId));
    g.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain));
    g.drawText(columnName, juce::Rectangle<float>(4.0f, 0.0f, textWidth, static_cast<float>(height)),
               juce::Justification::centredLeft, false);
}

void PryxSharedLookAndFeel::drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                                     juce::Image& cachedImage)
{
    if (cachedImage.isNull())
    {
        cachedImage = juce::Image(juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics shadowContext(cachedImage);
        juce::DropShadow(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0xb2)), 8, { 0, 2 })
            .drawForPath(shadowContext, path);
    }
    const auto& properties = box.getProperties();
    const auto background = properties.contains("custom_bg")
                                ? juce::Colour::fromString(properties["custom_bg"].toString())
                                : FindSpecifiedColour(*this, 0);
    const auto outline = properties.contains("custom_outline")
                             ? juce::Colour::fromString(properties["custom_outline"].toString())
                             : FindSpecifiedColour(*this, 3);
    g.setOpacity(1.0f);
    g.drawImageAt(cachedImage, 0, 0);
    g.setColour(background);
    g.fillPath(path);
    if (!path.isEmpty() && !g.getClipBounds().isEmpty())
    {
        g.setColour(outline);
        g.strokePath(path, juce::PathStrokeType(2.0f));
    }
}

void PryxSharedLookAndFeel::drawStretchableLayoutResizerBar(juce::Graphics& g, int, int, bool, bool isMouseOver,
                                                            bool isMouseDragging)
{
    auto colour = FindThemeColour(*this, 2013);
    if (isMouseOver || isMouseDragging)
        colour = Lightened(colour, 1.0f / 6.0f);
    g.fillAll(colour);
}

void PryxSharedLookAndFeel::DrawPanelBackground(juce::Graphics& g, Components::Panel& panel)
{
    g.setColour(ResolveColour(&panel, 0x30000100));
    g.fillRect(panel.getLocalBounds());
}
} // namespace pz::View::Presentation
