#pragma once

// The one button class of the interface: push, icon, toggle, disclosure, window-control and text
// buttons. It keeps per-state icons and drawing fields; the shared look and feel draws it.
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pz::View::Components
{
class Button : public juce::Button
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x30000600,
        backgroundOnColourId = 0x30000601,
        textColourId = 0x30000602,
        textOnColourId = 0x30000603,
        iconColourId = 0x30000604,
        iconOnColourId = 0x30000605,
        textOverrideColourId = 0x30000606,
        textOverrideOnColourId = 0x30000607,
        outlineColourId = 0x30000608,
        outlineOnColourId = 0x30000609,
    };

    enum Shape
    {
        ShapePlain = 0,
        ShapeToggle = 1,
        ShapeCornerMenu = 2,
        ShapeTextOutline = 3,
        ShapeRadio = 4,
        ShapeText = 5,
        ShapeTab = 6,
    };

    // Built-in icon kinds of SetIconKind.
    enum IconKind
    {
        IconNone = 0,
        IconPlus = 1,
        IconFolder = 2,
        IconBin = 3,
        IconCross = 4,
        IconBlank = 5,
        IconOk = 6,
        IconCancel = 7,
        IconHelp = 8,
        IconSignIn = 9,
        IconDisclosure = 10,
        IconChevronLeftRight = 11,
        IconChevronRightLeft = 12,
        IconChevronUpDown = 13,
        IconExpandSideways = 14,
        IconExpandVertically = 15,
        IconSwitch = 16,
        IconMore = 17,
        IconUnderlinedText = 18,
        IconWindowClose = 19,
        IconWindowMinimise = 20,
        IconWindowMaximise = 21,
    };

    // Image slots: the button draws the normal and the on image, and keeps the others for callers.
    static constexpr int NormalImage = 0;
    static constexpr int OnImage = 2;
    static constexpr int ImageSlots = 8;

    // What a look and feel implements to draw shared buttons.
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void DrawButtonBackground(juce::Graphics& g, Button& button, bool isMouseOver, bool isButtonDown) = 0;
        virtual void DrawButtonContent(juce::Graphics& g, Button& button, juce::Drawable* icon,
                                       const juce::String& text) = 0;
    };

    Button();
    explicit Button(const juce::String& name);
    explicit Button(int iconKind);
    Button(const char* svgText, size_t length);
    ~Button() override;

    void SetIconKind(int kind);
    int GetIconKind() const noexcept { return iconKind; }
    // A kind of button the look and feel may tell apart (503 for row and bar buttons). It is not a
    // style id: the button still draws its own icon and text.
    void SetStyleValue(int value) noexcept { styleValue = value; }
    int GetStyleValue() const noexcept { return styleValue; }

    void SetStateImage(int index, std::shared_ptr<juce::Drawable> drawable);
    void SetImage(std::shared_ptr<juce::Drawable> drawable) { SetStateImage(NormalImage, std::move(drawable)); }
    void SetSvgImage(const char* svgText, size_t length);
    // Only bitmap and composite drawables are taken.
    void SetImageFromDrawable(const juce::Drawable* drawable);
    // Swaps black and white of each caller's drawable in place, then keeps a copy of it.
    void SetStateImages(std::vector<std::shared_ptr<juce::Drawable>> drawables);
    juce::Drawable* GetStateImage(int index) const;
    // The on image while toggled on and present, else the normal image.
    juce::Drawable* GetImageToDraw() const;

    void SetButtonShape(int shape);
    int GetButtonShape() const noexcept { return buttonShape; }
    void SetIconInset(float relativeInset);

    bool IsInCornerHotSpot(const juce::MouseEvent& e) const;
    // The square of the corner hot spot, in the button's coordinates.
    juce::Rectangle<int> GetCornerHotSpot() const;

    // The localised standard word of an id (0 "OK" to 12 "Search").
    static juce::String GetStandardWord(int wordId);
    // The bold down chevron, the on image of the disclosure icon kind (opaque black SVG text).
    static const char* GetBoldChevronDownSvg() noexcept;

    std::function<void(const juce::ModifierKeys&)> onClickWithModifiers;
    std::function<void()> onCornerClick;

    // Drawing fields read by the look and feel.
    std::optional<float> iconInset;
    float relativeIconInset = 0.1f;
    int lastClickModifiers = 0;
    int keepHorizontalLayout = 1;
    float cornerRadius = 4.0f;
    bool iconFixedSize = true;
    bool drawImage = true;
    float iconSize = 16.0f;
    uint32_t iconColourOn = 0;
    uint32_t iconColourOff = 0;
    int iconPlacement = 0;
    int textJustification = juce::Justification::centred;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void colourChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void buttonStateChanged() override;
    void internalClickCallback(const juce::ModifierKeys& modifiers) override;

private:
    void SetLookAndFeelColour(int colourId, const juce::LookAndFeel& source, int sourceId);
    void UseCacheImage(int index, const char* svgText);

    int buttonShape = ShapePlain;
    int iconKind = IconNone;
    int styleValue = 0;
    std::array<std::unique_ptr<juce::Drawable>, ImageSlots> stateImages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Button)
};

// Title: the component's own, else the button text. No actions, values or text interfaces.
class ButtonAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit ButtonAccessibilityHandler(Button& button);
    juce::String getTitle() const override;

private:
    Button& button;
};

class TextButton : public Button
{
public:
    explicit TextButton(const juce::String& text);
};

class RadioButton : public Button
{
public:
    explicit RadioButton(const juce::String& text);
};
} // namespace pz::View::Components
