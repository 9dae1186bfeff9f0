#include "PryxShared/View/Components/Label.h"

#include "PryxShared/View/Components/ComponentProperties.h"
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

#include <cmath>

namespace pz::View::Components
{
namespace
{
struct StyleLook
{
    std::optional<float> height; // empty: the font stays as it is
    bool bold = false;
    std::optional<int> justification;
    juce::uint32 background = 0;
    std::optional<juce::uint32> text; // empty: the look and feel's text colour
    float textAlpha = 1.0f;          // applied to the look and feel's text colour
    std::optional<juce::uint32> textColourId;
    bool clickThrough = false;
    bool contrastText = false;
};

constexpr int left = juce::Justification::centredLeft;
constexpr int centred = juce::Justification::centred;

// Indexed by label style 1 to 16.
const StyleLook& LookForStyle(int style)
{
    static const StyleLook looks[] = {
        { 11.25f, false, left, 0xff4d4d52u, std::nullopt, 1.0f, std::nullopt, true, true },
        { 12.0f, false, centred, 0x00000000u, std::nullopt, 0.5f, std::nullopt, false },
        { 12.0f, false, left, 0xff5aabf8u, 0xffffffffu, 1.0f, std::nullopt, false },
        { 12.0f, false, centred, 0x33ffd618u, 0xffffd618u, 1.0f, std::nullopt, false },
        { 12.0f, false, left, 0x00000000u, std::nullopt, 1.0f, std::nullopt, true },
        { 22.5f, false, left, 0x00000000u, 0xb2ffffffu, 1.0f, std::nullopt, true },
        { 12.0f, false, left, 0x00000000u, 0xb2ffffffu, 1.0f, std::nullopt, true },
        { 12.0f, true, left, 0x00000000u, 0xffffffffu, 1.0f, std::nullopt, true },
        { 12.0f, false, left, 0x00000000u, 0xb2ffffffu, 1.0f, std::nullopt, true },
        { 9.5f, false, left, 0x00000000u, 0x99ffffffu, 1.0f, std::nullopt, true },
        { 12.0f, false, centred, 0x3335e081u, 0xff35e081u, 1.0f, std::nullopt, false },
        { 9.5f, true, left, 0x00000000u, std::nullopt, 1.0f, 0x30000101u, true },
        { std::nullopt, false, left, 0x00000000u, std::nullopt, 1.0f, 0x30000300u, true },
        { 10.0f, false, centred, 0x00000000u, std::nullopt, 1.0f, std::nullopt, true },
        { 9.5f, true, centred, 0x00000000u, std::nullopt, 1.0f, std::nullopt, true },
        { std::nullopt, false, std::nullopt, 0x00000000u, std::nullopt, 0.7f, std::nullopt, false },
    };
    static const StyleLook none {};
    return style >= 1 && style <= 16 ? looks[style - 1] : none;
}

juce::Colour SpecifiedColour(const juce::LookAndFeel& lookAndFeel, int colourId)
{
    // An unknown id would give opaque black (and assert).
    return lookAndFeel.isColourSpecified(colourId) ? lookAndFeel.findColour(colourId) : juce::Colour();
}

juce::uint8 AlphaOf(float fraction)
{
    // Ties to even: 0.5 gives 0x80, as the colour tables expect.
    return static_cast<juce::uint8>(std::nearbyint(fraction * 255.0f));
}

// Black or white at the given amount laid over the background, whichever stands out from it.
juce::Colour ContrastingColour(juce::Colour background, float amount)
{
    const float r = background.getFloatRed(), g = background.getFloatGreen(), b = background.getFloatBlue();
    const float brightness = std::sqrt(0.691f * r * r + 0.241f * g * g + 0.068f * b * b);
    const auto over = (brightness >= 0.5f ? juce::Colours::black : juce::Colours::white).withAlpha(amount);
    return background.overlaidWith(over);
}
} // namespace

Label::Label(const juce::String& text, int style) : PryxComponentT<juce::Label>(juce::String(), text)
{
    if (getBorderSize() != juce::BorderSize<int>())
    {
        setBorderSize({});
        repaint();
    }
    juce::Label::setJustificationType(styleJustification);
    SetLabelStyle(style);
    if (style == 0)
    {
        // Style 0 is the stored value, so apply its colours explicitly.
        labelStyle = -1;
        SetLabelStyle(0);
    }
}

Label::~Label() = default;

bool Label::AcceptsModalEvents(const juce::Component* target)
{
    const auto* label = dynamic_cast<const Label*>(target);
    return label != nullptr && label->acceptsEventsWhileModal;
}

juce::LookAndFeel& Label::FindLookAndFeel() const
{
    // getLookAndFeel() already walks the ancestors and falls back to the desktop default.
    return const_cast<Label*>(this)->getLookAndFeel();
}

void Label::SetLabelStyle(int style)
{
    if (style == labelStyle)
        return;
    labelStyle = style;

    auto& lookAndFeel = FindLookAndFeel();
    const auto lookAndFeelText = SpecifiedColour(lookAndFeel, juce::Label::textColourId);
    const auto& look = LookForStyle(style);

    auto font = getFont();
    if (look.height)
        font = juce::Font(*look.height, look.bold ? juce::Font::bold : juce::Font::plain);
    const int justification = look.justification.value_or(getJustificationType().getFlags());
    if (look.justification)
        styleJustification = *look.justification;

    const juce::Colour background(look.background);
    juce::Colour text;
    if (look.contrastText)
        text = ContrastingColour(background, 0.9f);
    else if (look.text)
        text = juce::Colour(*look.text);
    else if (look.textColourId)
        text = SpecifiedColour(lookAndFeel, static_cast<int>(*look.textColourId));
    else if (look.textAlpha < 1.0f)
        text = lookAndFeelText.withAlpha(AlphaOf(look.textAlpha));
    else
        text = lookAndFeelText;

    if (look.clickThrough)
        setInterceptsMouseClicks(false, false);

    setColour(juce::Label::textColourId, text);
    setColour(juce::Label::backgroundColourId, background);

    if (font != getFont())
    {
        setFont(font);
        repaint();
    }
    if (justification != getJustificationType().getFlags())
    {
        setJustificationType(justification);
        repaint();
    }
    repaint();
}

juce::String Label::GetDisplayText() const
{
    return IsUpperCaseStyle() ? getText().toUpperCase() : getText();
}

void Label::GetIdealSize(int& width, int& height) const
{
    const auto font = FindLookAndFeel().getLabelFont(const_cast<Label&>(*this));
    const auto border = getBorderSize();
    width = border.getLeftAndRight() + static_cast<int>(std::ceil(font.getStringWidthFloat(GetDisplayText())));
    height = static_cast<int>(font.getHeight() + 0.5f + static_cast<float>(border.getTopAndBottom()));
}

int Label::GetIdealWidth() const
{
    int width = 0, height = 0;
    GetIdealSize(width, height);
    return width;
}

void Label::SizeToText()
{
    int width = 0, height = 0;
    GetIdealSize(width, height);
    setSize(width, height);
}

void Label::SetTextColour(juce::Colour colour)
{
    setColour(juce::Label::textColourId, colour);
}

bool Label::IsTextTruncated() const
{
    const auto font = FindLookAndFeel().getLabelFont(const_cast<Label&>(*this));
    const auto area = getBorderSize().subtractedFrom(getLocalBounds());
    const int lines = juce::jmax(1, static_cast<int>(static_cast<float>(area.getHeight()) / font.getHeight()));
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText(font, GetDisplayText(), static_cast<float>(area.getX()), static_cast<float>(area.getY()),
                         static_cast<float>(area.getWidth()), static_cast<float>(area.getHeight()),
                         getJustificationType(), lines, getMinimumHorizontalScale());
    // The fitted layout squeezes or drops text without saying so: report an ellipsis or missing glyphs.
    return glyphs.getNumGlyphs() < GetDisplayText().removeCharacters(" \t\r\n").length()
        || glyphs.getBoundingBox(0, -1, true).getWidth() > static_cast<float>(area.getWidth()) + 0.5f;
}

void Label::paint(juce::Graphics& g)
{
    auto& lookAndFeel = getLookAndFeel();
    if (GetStyleId(*this))
    {
        if (auto* styled = dynamic_cast<Presentation::LookAndFeel*>(&lookAndFeel))
        {
            styled->PaintStyledLabel(g, *this);
            return;
        }
    }
    if (auto* methods = dynamic_cast<LookAndFeelMethods*>(&lookAndFeel))
        methods->DrawLabel(g, *this);
    else
        lookAndFeel.drawLabel(g, *this);
}

bool Label::OnMouseEnter(const juce::MouseEvent&)
{
    if (isEditableOnSingleClick() || isEditableOnDoubleClick())
        setMouseCursor(juce::MouseCursor::IBeamCursor);
    return false;
}

bool Label::OnMouseExit(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    return false;
}

void Label::resized()
{
    juce::Label::resized();
    if (auto* editor = getCurrentTextEditor())
        if (auto* styled = dynamic_cast<Presentation::LookAndFeel*>(&getLookAndFeel()))
            editor->setBounds(styled->GetLabelEditorBounds(*this));
}

juce::TextEditor* Label::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();
    if (editor->getLeftIndent() != 0 || editor->getTopIndent() != 0)
        editor->setIndents(0, 0);
    return editor;
}

void Label::editorShown(juce::TextEditor* editor)
{
    juce::Label::editorShown(editor);
    if (auto* styled = dynamic_cast<Presentation::LookAndFeel*>(&getLookAndFeel()))
        styled->PrepareLabelEditor(*this, *editor);
    if (editor->getJustificationType() != getJustificationType())
        editor->setJustification(getJustificationType());
}
} // namespace pz::View::Components
