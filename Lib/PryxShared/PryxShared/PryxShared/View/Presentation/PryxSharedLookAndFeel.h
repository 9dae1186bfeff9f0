#pragma once

// The look and feel installed as the framework's default: the built-in typeface and default font,
// the fixed colours, the cursor cache, the shared buttons' and panels' drawing and flat,
// theme-coloured versions of the framework's widgets. Message thread only.
#include "PryxShared/View/Components/Button.h"
#include "PryxShared/View/Components/Panel.h"
#include "PryxShared/View/Presentation/LookAndFeel.h"

#include <map>
#include <stdexcept>

namespace pz::View::Presentation
{
class PryxSharedLookAndFeel : public LookAndFeel,
                              public Components::Button::LookAndFeelMethods,
                              public Components::Panel::LookAndFeelMethods,
                              public Components::FlowLayoutPanelEx::LookAndFeelMethods
{
public:
    PryxSharedLookAndFeel();
    ~PryxSharedLookAndFeel() override;

    void AddFixedColours(ColourTable& table) override;
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

    // The process-wide font of height 12 in the built-in typeface.
    virtual const juce::Font& GetDefaultFont();
    juce::Font GetDefaultFontCopy() { return GetDefaultFont(); }

    // The unstyled rotary knob: a faint disc, the value arc and a pointer from the rim.
    virtual void DrawKnob(juce::Graphics& g, juce::Rectangle<int> bounds, float sliderPos, float rotaryStartAngle,
                          float rotaryEndAngle, bool centredArc, juce::Slider* slider);

    // The cursor of a kind, made on first request; valid as long as this look and feel lives.
    const juce::MouseCursor& GetCursor(int32_t kind);
    bool HasCachedCursor(int32_t kind) const { return cursors.count(kind) != 0; }

    // A line at most one pixel high along the bottom edge, in theme colour 3.
    void DrawBottomSeparator(juce::Graphics& g, juce::Rectangle<float> area) const;
    // The tooltip text in the default font and the colour, wrapped at 400 pixels.
    juce::TextLayout LayoutTooltipText(const juce::String& text, juce::Colour colour);

    // The family name of the built-in typeface.
    static juce::String GetBuiltInTypefaceName();

    // Scroll bars.
    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& scrollBar, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;
    int getDefaultScrollbarWidth() override { return 8; }
    juce::Path getTickShape(float height) override;
    void playAlertSound() override;

    // Framework buttons.
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;
    void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked,
                     bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Text editors, file lists, trees, bubbles.
    void fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawFileBrowserRow(juce::Graphics& g, int width, int height, const juce::File& file,
                            const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription,
                            const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                            int itemIndex, juce::DirectoryContentsDisplayComponent& component) override;
    void drawTreeviewPlusMinusBox(juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour backgroundColour,
                                  bool isOpen, bool isMouseOver) override;

    // Popup menus and menu bars.
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    void drawPopupMenuItemWithOptions(juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                      const juce::PopupMenu::Item& item, const juce::PopupMenu::Options&) override;
    virtual void DrawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area,
                                   const juce::PopupMenu::Item& item, bool isHighlighted);
    void drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                    const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override { return GetDefaultFontCopy(); }
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;
    int getMenuWindowFlags() override { return 0; }
    void drawMenuBarBackground(juce::Graphics& g, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent& bar) override;
    juce::Font getMenuBarFont(juce::MenuBarComponent&, int, const juce::String&) override
    {
        return GetDefaultFontCopy();
    }
    void drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex, const juce::String& itemText,
                         bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                         juce::MenuBarComponent& bar) override;

    // Combo boxes.
    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override { return GetDefaultFontCopy(); }
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label) override;
    void drawComboBoxTextWhenNothingSelected(juce::Graphics& g, juce::ComboBox& box, juce::Label& label) override;

    // Labels, sliders, windows, tooltips, tabs, table headers, call-outs, resizer bars.
    juce::BorderSize<int> getLabelBorderSize(juce::Label& label) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Font getSliderPopupFont(juce::Slider&) override { return GetDefaultFontCopy(); }
    void drawResizableWindowBorder(juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border,
                                   juce::ResizableWindow& window) override;
    juce::Rectangle<int> getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height) override;
    void drawTabButton(juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown) override;
    void drawTabButtonText(juce::TabBarButton&, juce::Graphics&, bool, bool) override {}
    void drawTabbedButtonBarBackground(juce::TabbedButtonBar& bar, juce::Graphics& g) override;
    void drawTabAreaBehindFrontButton(juce::TabbedButtonBar&, juce::Graphics&, int, int) override {}
    void drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                               int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                               int columnFlags) override;
    void drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                  juce::Image& cachedImage) override;
    void drawStretchableLayoutResizerBar(juce::Graphics& g, int w, int h, bool isVerticalBar, bool isMouseOver,
                                         bool isMouseDragging) override;

    // Shared buttons and panels.
    void DrawButtonBackground(juce::Graphics& g, Components::Button& button, bool isMouseOver,
                              bool isButtonDown) override;
    void DrawButtonContent(juce::Graphics& g, Components::Button& button, juce::Drawable* icon,
                           const juce::String& text) override;
    void DrawPanelBackground(juce::Graphics& g, Components::Panel& panel) override;
    void DrawFlowLayoutPanelBackground(juce::Graphics&, Components::FlowLayoutPanelEx&) override {}

private:
    std::map<int32_t, juce::MouseCursor> cursors;
};

// Colour helpers of the flat drawing: lightened moves each channel towards 255, darkened scales it.
juce::Colour Lightened(juce::Colour colour, float amount);
juce::Colour Darkened(juce::Colour colour, float factor);
juce::Colour WithAlphaScaled(juce::Colour colour, float factor);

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
