#include "PryxShared/View/Components/Button.h"

#include "PryxShared/View/Presentation/ImageCache.h"
#include "PryxShared/View/Presentation/LookAndFeel.h"

#include <cstring>

namespace pz::View::Components
{
namespace
{
// Built-in icons, drawn in opaque black so the look and feel can recolour them. The image cache
// keys on these addresses.
const char plusIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M7.5 2h1v5.5H14v1H8.5V14h-1V8.5H2v-1h5.5z" fill="#000000"/></svg>)";

const char folderIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M1.5 3.5h4.5l1.5 1.5h7v8.5h-13z" fill="none" stroke="#000000" stroke-width="1"/></svg>)";

const char binIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M2 3.5h12M6 3.5V2h4v1.5M3.5 3.5l1 10.5h7l1-10.5M6.5 6v5.5M9.5 6v5.5" fill="none" stroke="#000000" stroke-width="1"/></svg>)";

const char crossIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M3.5 3.5l9 9M12.5 3.5l-9 9" fill="none" stroke="#000000" stroke-width="1.2"/></svg>)";

const char chevronRightIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M6 3l5 5-5 5" fill="none" stroke="#000000" stroke-width="1.2"/></svg>)";

const char chevronLeftIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M10 3L5 8l5 5" fill="none" stroke="#000000" stroke-width="1.2"/></svg>)";

const char chevronUpIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M3 10l5-5 5 5" fill="none" stroke="#000000" stroke-width="1.2"/></svg>)";

const char chevronDownIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M3 6l5 5 5-5" fill="none" stroke="#000000" stroke-width="1.2"/></svg>)";

const char boldChevronDownIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M2.5 5.5l5.5 5.5 5.5-5.5" fill="none" stroke="#000000" stroke-width="2.2"/></svg>)";

const char expandSidewaysIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M8 2v12M6 8H1.5M3.5 6l-2 2 2 2M10 8h4.5M12.5 6l2 2-2 2" fill="none" stroke="#000000" stroke-width="1"/></svg>)";

const char collapseSidewaysIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M8 2v12M1.5 8H6M4 6l2 2-2 2M14.5 8H10M12 6l-2 2 2 2" fill="none" stroke="#000000" stroke-width="1"/></svg>)";

const char expandVerticallyIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M2 8h12M8 6V1.5M6 3.5l2-2 2 2M8 10v4.5M6 12.5l2 2 2-2" fill="none" stroke="#000000" stroke-width="1"/></svg>)";

const char collapseVerticallyIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M2 8h12M8 1.5V6M6 4l2 2 2-2M8 14.5V10M6 12l2-2 2 2" fill="none" stroke="#000000" stroke-width="1"/></svg>)";

const char moreIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<circle cx="3" cy="8" r="1.25" fill="#000000"/><circle cx="8" cy="8" r="1.25" fill="#000000"/>
<circle cx="13" cy="8" r="1.25" fill="#000000"/></svg>)";

const char windowCloseIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="18" height="17" viewBox="0 0 18 17">
<path d="M4 3.5l10 10M14 3.5l-10 10" fill="none" stroke="#000000" stroke-width="1.1"/></svg>)";

const char windowMinimiseIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="17" height="17" viewBox="0 0 17 17">
<path d="M3 8h11v1H3z" fill="#000000"/></svg>)";

const char windowMaximiseIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="17" height="17" viewBox="0 0 17 17">
<path d="M3.5 3.5h10v10h-10z" fill="none" stroke="#000000" stroke-width="1"/></svg>)";

const char windowRestoreIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="17" height="17" viewBox="0 0 17 17">
<path d="M3.5 5.5h8v8h-8zM5.5 5.5v-2h8v8h-2" fill="none" stroke="#000000" stroke-width="1"/></svg>)";

const juce::Colour undefinedColour(0xffff0000);
const juce::Colour opaqueBlack(0xff000000);
const juce::Colour opaqueWhite(0xffffffff);

juce::Colour IconColour(uint32_t argb)
{
    return argb == 0 ? opaqueBlack : juce::Colour(argb);
}

// Slot of an image index: 2 and 4 share the on image; outside 0 to 7 there is none.
int SlotOf(int index)
{
    if (index < 0 || index >= Button::ImageSlots)
        return -1;
    return index == 4 ? Button::OnImage : index;
}
} // namespace

Button::Button() : juce::Button({})
{
    keepHorizontalLayout = 1;
}

Button::Button(const juce::String& name) : juce::Button(name)
{
    keepHorizontalLayout = 0;
}

Button::Button(int kind) : Button()
{
    SetIconKind(kind);
}

Button::Button(const char* svgText, size_t length) : Button()
{
    SetSvgImage(svgText, length);
}

Button::~Button()
{
    for (auto& image : stateImages)
        image.reset();
    onClickWithModifiers = nullptr;
    onCornerClick = nullptr;
}

const char* Button::GetBoldChevronDownSvg() noexcept
{
    return boldChevronDownIcon;
}

juce::String Button::GetStandardWord(int wordId)
{
    static const char* const words[] = { "OK",   "Cancel", "Yes",   "No",   "Help", "Expand", "Collapse",
                                         "Expand or Collapse", "Track", "Bus", "Mute", "Solo", "Search" };
    if (wordId < 0 || wordId >= static_cast<int>(std::size(words)))
        return {};
    return juce::translate(words[wordId]);
}

void Button::SetLookAndFeelColour(int colourId, const juce::LookAndFeel& source, int sourceId)
{
    setColour(colourId, source.isColourSpecified(sourceId) ? source.findColour(sourceId) : undefinedColour);
}

void Button::UseCacheImage(int index, const char* svgText)
{
    SetStateImage(index, Presentation::ImageCache::GetSvgImage(svgText, std::strlen(svgText)));
}

void Button::SetIconKind(int kind)
{
    if (kind == iconKind)
        return;
    iconKind = kind;

    const auto makeToggle = [this](const char* off, const char* on) {
        setClickingTogglesState(true);
        UseCacheImage(NormalImage, off);
        UseCacheImage(OnImage, on);
    };

    switch (kind)
    {
        case IconPlus: UseCacheImage(NormalImage, plusIcon); break;
        case IconFolder: UseCacheImage(NormalImage, folderIcon); break;
        case IconBin: UseCacheImage(NormalImage, binIcon); break;
        case IconCross: UseCacheImage(NormalImage, crossIcon); break;
        case IconOk: setButtonText(GetStandardWord(0)); break;
        case IconCancel: setButtonText(GetStandardWord(1)); break;
        case IconHelp: setButtonText(GetStandardWord(4)); break;
        case IconSignIn: setButtonText(juce::translate("Sign In")); break;
        case IconDisclosure:
        {
            makeToggle(chevronRightIcon, boldChevronDownIcon);
            iconSize = 10.0f;
            const auto& lookAndFeel = getLookAndFeel();
            SetLookAndFeelColour(textOnColourId, lookAndFeel, textOnColourId);
            SetLookAndFeelColour(textColourId, lookAndFeel, textColourId);
            setColour(backgroundColourId, juce::Colour());
            setColour(backgroundOnColourId, juce::Colour());
            break;
        }
        case IconChevronLeftRight: makeToggle(chevronLeftIcon, chevronRightIcon); break;
        case IconChevronRightLeft: makeToggle(chevronRightIcon, chevronLeftIcon); break;
        case IconChevronUpDown: makeToggle(chevronUpIcon, chevronDownIcon); break;
        case IconExpandSideways: makeToggle(expandSidewaysIcon, collapseSidewaysIcon); break;
        case IconExpandVertically: makeToggle(expandVerticallyIcon, collapseVerticallyIcon); break;
        case IconSwitch: setClickingTogglesState(true); break;
        case IconMore: UseCacheImage(NormalImage, moreIcon); break;
        case IconUnderlinedText:
        {
            const auto* themed = dynamic_cast<const Presentation::LookAndFeel*>(
                &juce::LookAndFeel::getDefaultLookAndFeel());
            const auto element = [themed](int32_t id) {
                return themed != nullptr ? Presentation::FindThemeColour(*themed, id) : juce::Colour();
            };
            setColour(textOnColourId, element(2029));
            setColour(textColourId, element(2026));
            setColour(backgroundColourId, juce::Colour());
            setColour(backgroundOnColourId, juce::Colour());
            cornerRadius = 0.0f;
            break;
        }
        case IconWindowClose: UseCacheImage(NormalImage, windowCloseIcon); break;
        case IconWindowMinimise: UseCacheImage(NormalImage, windowMinimiseIcon); break;
        case IconWindowMaximise:
            UseCacheImage(NormalImage, windowMaximiseIcon);
            UseCacheImage(OnImage, windowRestoreIcon);
            break;
        default: break;
    }

    if (kind >= IconChevronLeftRight && kind <= IconExpandVertically)
    {
        // These sit on bars whose text colours are the other way round.
        keepHorizontalLayout = 1;
        const auto* parent = getParentComponent();
        const auto& lookAndFeel = parent != nullptr ? parent->getLookAndFeel() : getLookAndFeel();
        SetLookAndFeelColour(textColourId, lookAndFeel, textOnColourId);
        SetLookAndFeelColour(textOnColourId, lookAndFeel, textColourId);
        setColour(backgroundColourId, juce::Colour());
        setColour(backgroundOnColourId, juce::Colour());
    }
    if (kind >= IconWindowClose && kind <= IconWindowMaximise)
    {
        cornerRadius = 0.0f;
        SetIconInset(0.175f);
        setClickingTogglesState(true);
    }
    repaint();
}

void Button::SetStateImage(int index, std::shared_ptr<juce::Drawable> drawable)
{
    if (iconKind == IconSwitch)
        return;
    const int slot = SlotOf(index);
    if (slot < 0)
        return;
    auto& image = stateImages[static_cast<size_t>(slot)];
    if (drawable == nullptr)
    {
        if (image != nullptr)
            repaint();
        return;
    }
    // Our own copy: recolouring it must never reach the caller's drawable.
    image = drawable->createCopy();
    repaint();
}

void Button::SetSvgImage(const char* svgText, size_t length)
{
    SetStateImage(NormalImage, Presentation::ImageCache::GetSvgImage(svgText, length));
}

void Button::SetImageFromDrawable(const juce::Drawable* drawable)
{
    if (dynamic_cast<const juce::DrawableImage*>(drawable) != nullptr
        || dynamic_cast<const juce::DrawableComposite*>(drawable) != nullptr)
        SetStateImage(NormalImage, std::shared_ptr<juce::Drawable>(drawable->createCopy()));
}

void Button::SetStateImages(std::vector<std::shared_ptr<juce::Drawable>> drawables)
{
    for (size_t i = 0; i < drawables.size(); ++i)
    {
        auto& drawable = drawables[i];
        if (drawable == nullptr)
            continue;
        drawable->replaceColour(opaqueBlack, opaqueWhite);
        drawable->replaceColour(opaqueWhite, opaqueBlack);
        SetStateImage(static_cast<int>(i), drawable);
    }
}

juce::Drawable* Button::GetStateImage(int index) const
{
    const int slot = SlotOf(index);
    return slot < 0 ? nullptr : stateImages[static_cast<size_t>(slot)].get();
}

juce::Drawable* Button::GetImageToDraw() const
{
    if (getToggleState() && stateImages[OnImage] != nullptr)
        return stateImages[OnImage].get();
    return stateImages[NormalImage].get();
}

void Button::SetButtonShape(int shape)
{
    buttonShape = shape;
    if (shape >= ShapeTextOutline && shape <= ShapeTab)
        textJustification = juce::Justification::centredLeft;
    repaint();
}

void Button::SetIconInset(float relativeInset)
{
    relativeIconInset = relativeInset;
    iconFixedSize = false;
    repaint();
}

juce::Rectangle<int> Button::GetCornerHotSpot() const
{
    const int sideX = juce::jmin(getWidth(), 5);
    const int sideY = juce::jmin(getHeight(), 5);
    return { getWidth() - sideX - 1, getHeight() - sideY - 1, sideX, sideY };
}

bool Button::IsInCornerHotSpot(const juce::MouseEvent& e) const
{
    if (buttonShape != ShapeCornerMenu)
        return false;
    if (e.mods.isRightButtonDown())
        return true;
    return GetCornerHotSpot().contains(e.getPosition());
}

void Button::mouseDown(const juce::MouseEvent& e)
{
    if (IsInCornerHotSpot(e))
        return;
    juce::Button::mouseDown(e);
}

void Button::mouseUp(const juce::MouseEvent& e)
{
    // A release carries the buttons that were down, so a right click is still seen here.
    const bool inHotSpot = IsInCornerHotSpot(e);
    if (inHotSpot && onCornerClick)
    {
        onCornerClick();
        return;
    }
    juce::Button::mouseUp(e);
}

void Button::colourChanged()
{
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> Button::createAccessibilityHandler()
{
    return std::make_unique<ButtonAccessibilityHandler>(*this);
}

void Button::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto* methods = dynamic_cast<LookAndFeelMethods*>(&getLookAndFeel());
    if (methods == nullptr)
        methods = dynamic_cast<LookAndFeelMethods*>(&juce::LookAndFeel::getDefaultLookAndFeel());
    if (methods == nullptr)
        return;
    methods->DrawButtonBackground(g, *this, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    methods->DrawButtonContent(g, *this, GetImageToDraw(), getButtonText());
}

void Button::buttonStateChanged()
{
    auto* image = GetImageToDraw();
    if (image == nullptr)
        return;
    const bool on = getToggleState();
    const auto newColour = IconColour(on ? iconColourOn : iconColourOff);
    const auto oldColour = IconColour(on ? iconColourOff : iconColourOn);
    if (!image->replaceColour(oldColour, newColour))
        image->replaceColour(opaqueBlack, newColour);
}

void Button::internalClickCallback(const juce::ModifierKeys& modifiers)
{
    lastClickModifiers = modifiers.getRawFlags();
    const juce::Component::SafePointer<Button> self(this);
    // Toggles (or sends the click) exactly as the framework button does.
    juce::Button::internalClickCallback(modifiers);
    if (self != nullptr && onClickWithModifiers)
        onClickWithModifiers(modifiers);
}

ButtonAccessibilityHandler::ButtonAccessibilityHandler(Button& b)
    : juce::AccessibilityHandler(b, b.GetButtonShape() == Button::ShapeToggle ? juce::AccessibilityRole::toggleButton
                                                                               : juce::AccessibilityRole::button),
      button(b)
{
}

juce::String ButtonAccessibilityHandler::getTitle() const
{
    const auto title = button.getTitle();
    return title.isNotEmpty() ? title : button.getButtonText();
}

TextButton::TextButton(const juce::String& text)
{
    SetButtonShape(ShapeText);
    textJustification = juce::Justification::centredLeft;
    repaint();
    setButtonText(text);
}

RadioButton::RadioButton(const juce::String& text)
{
    SetButtonShape(ShapeRadio);
    textJustification = juce::Justification::centredLeft;
    repaint();
    setRadioGroupId(1, juce::sendNotification);
    setButtonText(text);
}
} // namespace pz::View::Components
