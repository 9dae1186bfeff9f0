#pragma once

// The base look and feel of every window: the theme colour table registered as look-and-feel
// colours, the style sheet with its resolved-style cache, fonts by text style and the styled
// painters. Message thread only.
#include "PryxShared/View/Components/Label.h"
#include "PryxShared/View/Presentation/ImageCache.h"
#include "PryxShared/View/Presentation/ResolveColour.h"
#include "PryxShared/View/Presentation/StyleSheet.h"
#include "PryxShared/View/Utils/IDpi.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace pz::View::Presentation
{
// Interaction bits of a state word; bits 0 to 5 carry the variant.
enum StateBits : int32_t
{
    VariantMask = 0x3f,
    StateNormal = 0x80,
    StateMouseOver = 0x100,
    StatePressed = 0x200,
    StateDisabled = 0x400,
    InteractionMask = 0x780,
};

// Values of the connected-edges property.
enum ConnectedEdge : int32_t
{
    ConnectedLeft = 1,
    ConnectedRight = 2,
    ConnectedTop = 4,
    ConnectedBottom = 8,
    ConnectedAll = 0xf,
};

// What a control hands to the item painters to be drawn.
class IStyledItem
{
public:
    virtual ~IStyledItem() = default;
    virtual int32_t GetControlKind() const = 0;
    virtual int32_t GetState() const = 0;
    virtual juce::Rectangle<float> GetBounds() const = 0;
    virtual juce::Colour GetReferenceColour() const = 0;
    virtual std::optional<juce::String> GetFirstText() const = 0;
    virtual juce::String GetText() const = 0;
    virtual juce::Drawable* GetIcon() const = 0;
    virtual std::optional<int32_t> GetStyleId() const = 0;
    virtual int32_t GetConnectedEdges() const = 0;
};

// What a knob that carries a value model hands to the knob painter.
class IStyledValue
{
public:
    virtual ~IStyledValue() = default;
    virtual std::optional<int32_t> GetStyleId() const = 0;
    virtual int32_t GetState() const = 0;
    // The value's position in its range, 0 to 1.
    virtual double GetProportion() const = 0;
    virtual bool IsBipolar() const = 0;
    // True turns the sweep counter-clockwise; unset is clockwise.
    virtual std::optional<bool> GetDirection() const = 0;
    virtual juce::Rectangle<float> GetBounds() const = 0;
};

// What a slider that carries an item model hands to the linear-slider painter.
class IStyledSliderItem
{
public:
    virtual ~IStyledSliderItem() = default;
    virtual juce::Drawable* GetIcon() const = 0;
    virtual int32_t GetState() const = 0;
    virtual std::optional<int32_t> GetStyleId() const = 0;
    // Unset falls back to the slider's title and its text for the current value.
    virtual std::optional<juce::String> GetLabelText() const = 0;
    virtual std::optional<juce::String> GetValueText() const = 0;
};

class LookAndFeel : public juce::LookAndFeel_V4, public Components::Label::LookAndFeelMethods
{
public:
    using ColourTable = std::map<int32_t, juce::Colour>;

    LookAndFeel();
    ~LookAndFeel() override;

    // Fixed, theme and derived colours into the table, the framework's own ids from entries 0 to 8,
    // then every entry registered as a look-and-feel colour.
    virtual void initialiseColours();
    // Back to the dark scheme plus the current theme, and every window told to repaint.
    virtual void ApplyTheme();

    virtual void DrawBox(juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& text,
                         const juce::String& secondaryText, juce::Rectangle<float> bounds, StyleBorder borderWidths,
                         int32_t justification, int32_t textStyle, juce::Colour borderColour,
                         juce::Colour backgroundColour, juce::Colour foregroundColour, StyleBorder margins,
                         std::optional<bool> multiLine);
    // Colour ids of NoColourId take the style's foreground (text, icon) or the text colour (second text).
    virtual void DrawStyledBox(juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& text,
                               const juce::String& secondaryText, juce::Rectangle<float> bounds,
                               const StyleProperties& style, int32_t secondaryTextColourId, int32_t iconColourId,
                               int64_t extra, int32_t foregroundColourId, int32_t state);
    virtual void DrawStyledBox(juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& text,
                               const juce::String& secondaryText, juce::Rectangle<float> bounds,
                               const StyleProperties& style, int32_t state);
    virtual void DrawStyledBox(juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& text,
                               juce::Rectangle<float> bounds, const StyleProperties& style, int32_t state);
    virtual void DrawStyledBox(juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& text,
                               juce::Rectangle<float> bounds, const StyleProperties& style);
    virtual void DrawStyledBox(juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& text,
                               juce::Rectangle<float> bounds, std::optional<int32_t> styleId);
    virtual void DrawStyledItem(juce::Graphics& g, const Utils::IDpi& dpi, const IStyledItem& item,
                                juce::Rectangle<float> bounds);
    virtual void DrawItemText(juce::Graphics& g, const Utils::IDpi& dpi, const juce::String& text,
                              const juce::String& secondaryText, juce::Rectangle<float> area, int32_t textStyle,
                              int32_t justification, juce::Colour textColour, std::optional<int32_t> textMode,
                              std::optional<bool> multiLine, std::optional<juce::Colour> secondaryColour,
                              int64_t extra);

    // The customisation step, run once on the copy of the built-in style sheet.
    virtual void DefineStyles(StyleTable& table) {}
    // The colour scheme's element colours, in a process-wide map refreshed on every call.
    virtual const ColourTable& GetThemeColours();
    virtual void AddFixedColours(ColourTable& table) {}
    virtual std::vector<std::pair<int32_t, juce::Colour>> GetDerivedColours(const ColourTable& table);
    virtual const juce::Font& GetFontForTextStyle(const Utils::IDpi& dpi, int32_t textStyle);

    // The same map as GetThemeColours: one pointer for the process, fresh contents on each call.
    const ColourTable* GetColourTable() { return &GetThemeColours(); }
    const ColourTable& GetThemeColourTable() const noexcept { return themeTable; }

    void SetDefaultColourScheme();
    // Valid for the life of the look and feel. An unset id counts as 0.
    const StyleProperties& GetStyle(std::optional<int32_t> styleId, int32_t state);
    StyleProperties ResolveStyle(int32_t styleId, int32_t state, std::set<int32_t>& visited);

    // A picture tinted with theme colour 2021 (transparent black when the theme has none).
    std::shared_ptr<juce::Drawable> GetThemedImage(const void* data, size_t size) const;

    // Painters of controls that carry a style id (ids below 2 paint nothing).
    void PaintStyledControl(juce::Graphics& g, const Utils::IDpi& dpi, const juce::Component* component,
                            int32_t controlKind, juce::Rectangle<float> bounds, juce::Colour referenceColour,
                            juce::Drawable* icon, const juce::String& text, const juce::String& secondaryText,
                            std::optional<int32_t> styleId, int32_t state, int32_t connectedEdges);
    void PaintStyledContent(juce::Graphics& g, const Utils::IDpi& dpi, const juce::Component* component,
                            int32_t controlKind, juce::Rectangle<float> bounds, juce::Colour referenceColour,
                            juce::Drawable* icon, const juce::String& text, const juce::String& secondaryText,
                            std::optional<int32_t> styleId, int32_t state, int32_t connectedEdges);
    void PaintStyledItem(juce::Graphics& g, const Utils::IDpi& dpi, const IStyledItem& item);
    void PaintStyledLabel(juce::Graphics& g, const juce::Label& label, const Utils::IDpi& dpi = Utils::IDpi::GetDefault());
    juce::Rectangle<float> GetStyledTextBounds(const Utils::IDpi& dpi, int32_t controlKind, juce::Rectangle<float> bounds,
                                               const juce::Component* component, const juce::String& text,
                                               const juce::String& secondaryText, std::optional<int32_t> styleId,
                                               int32_t state);

    // Labels: one that belongs to a styled control draws nothing itself and takes its owner's font.
    void drawLabel(juce::Graphics& g, juce::Label& label) override;
    juce::Font getLabelFont(juce::Label& label) override;
    // Where a label's text editor sits, in the label's coordinates.
    virtual juce::Rectangle<int> GetLabelEditorBounds(juce::Label& label);
    virtual void PrepareLabelEditor(juce::Label& label, juce::TextEditor& editor);
    void DrawLabel(juce::Graphics& g, Components::Label& label) override;

    // The caller owns the returned label.
    juce::Label* createComboBoxTextBox(juce::ComboBox& box) override;
    // Marks a styled combo box's text box as drawn by its owner, which repaints when editing ends.
    void initPZComboBoxTextBox(juce::ComboBox& box, juce::Label& label);

    // Check boxes and radio buttons (CheckBoxPainting.cpp): a state picture tinted with the
    // style's foreground, then the texts. Variant 4 shows a check box as mixed, variant 2 as on.
    virtual void DrawCheckBox(juce::Graphics& g, const Utils::IDpi& dpi, juce::Rectangle<float> bounds,
                              const juce::String& text, const juce::String& secondaryText,
                              std::optional<int32_t> styleId, int32_t state);
    // The button's text as second text; style 1003 when the button has no style id.
    virtual void DrawCheckBoxButton(juce::Graphics& g, const Utils::IDpi& dpi, juce::Button& button,
                                    juce::Rectangle<float> bounds);
    virtual void DrawCheckBoxItem(juce::Graphics& g, const Utils::IDpi& dpi, const IStyledItem& control,
                                  juce::Rectangle<float> bounds);
    virtual void DrawRadioButton(juce::Graphics& g, const Utils::IDpi& dpi, juce::Rectangle<float> bounds,
                                 const juce::String& text, const juce::String& secondaryText,
                                 std::optional<int32_t> styleId, int32_t state);
    // Style 1004 when the button has no style id.
    virtual void DrawRadioButtonButton(juce::Graphics& g, const Utils::IDpi& dpi, juce::Button& button,
                                       juce::Rectangle<float> bounds);
    virtual void DrawRadioButtonItem(juce::Graphics& g, const Utils::IDpi& dpi, const IStyledItem& item,
                                     juce::Rectangle<float> bounds);

    // Styled knobs and linear sliders (SliderPainting.cpp). Angles in degrees, 0 pointing up and
    // growing clockwise; either one unset sweeps from 210 to 510 degrees.
    virtual void DrawStyledKnob(juce::Graphics& g, const Utils::IDpi& dpi, std::optional<int32_t> styleId,
                                int32_t state, juce::Rectangle<float> bounds, double proportion, bool bipolar,
                                std::optional<float> startDegrees, std::optional<float> endDegrees,
                                bool counterClockwise);
    virtual void DrawStyledKnob(juce::Graphics& g, const Utils::IDpi& dpi, const IStyledValue& model,
                                juce::Rectangle<float> bounds);
    virtual void DrawStyledKnob(juce::Graphics& g, const Utils::IDpi& dpi, const IStyledValue& model);
    // Sliders without a style id keep the framework's drawing.
    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                          juce::Slider& slider) override;
    // A shared slider's increment/decrement buttons carry its own texts.
    juce::Button* createSliderButton(juce::Slider& slider, bool isIncrement) override;
    // A styled linear bar's text box draws nothing: the bar draws the value itself.
    juce::Label* createSliderTextBox(juce::Slider& slider) override;
    // The track, fill and marker parts are the style's variants 1, 2 and 4. Texts and icon change
    // colour where the fill passes under them.
    void DrawStyledLinearSlider(juce::Graphics& g, const Utils::IDpi& dpi, std::optional<int32_t> styleId,
                                int32_t state, juce::Rectangle<float> bounds, double proportion,
                                juce::Drawable* icon, const juce::String& labelText,
                                const juce::String& shortLabelText, const juce::String& valueText,
                                std::optional<juce::Colour> textColour);

    static void DrawStyledBorder(juce::Graphics& g, const Utils::IDpi& dpi, juce::Rectangle<float> bounds,
                                 std::optional<int32_t> shape, std::optional<StyleBorder> borderWidths,
                                 juce::Colour colour);
    static void FillStyledShape(juce::Graphics& g, const Utils::IDpi& dpi, juce::Rectangle<float> area,
                                std::optional<int32_t> shape, int32_t connectedEdges, juce::Colour colour);
    static float GetIconSize(const Utils::IDpi& dpi, juce::Rectangle<float> area);

private:
    struct TextRuns
    {
        juce::Rectangle<float> primary;
        juce::Rectangle<float> secondary;
        juce::String primaryText;
    };
    static TextRuns SplitText(const juce::Font& font, const juce::String& text, const juce::String& secondaryText,
                              juce::Rectangle<float> area, int32_t justification);
    static void DrawTextRun(juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                            juce::Rectangle<float> area, int32_t justification, int32_t textMode);
    void DrawIndicator(juce::Graphics& g, const Utils::IDpi& dpi, int32_t kind, const StyleProperties& style,
                       juce::Rectangle<float> bounds, juce::Rectangle<float>& content, juce::Colour foreground);

    ColourTable themeTable;
    std::optional<StyleTable> styleTable;
    std::map<std::pair<int32_t, int32_t>, StyleProperties> resolvedStyles;
    // Indicator pictures, tinted per use.
    std::unique_ptr<juce::Drawable> chevron;
    std::unique_ptr<juce::Drawable> downArrow;
};

// The colour stored under exactly this id in the look and feel's theme table; transparent black
// when there is none.
juce::Colour FindThemeColour(const LookAndFeel& lookAndFeel, int32_t colourId);

int32_t GetInteractionState(const juce::Component& component);
int32_t GetToggleState(const juce::Button& button);
int32_t GetInteractionBits(const juce::Component& component);

// The colour of a style colour id as the interaction state shows it; the reference colour stands in
// for a transparent colour and decides the direction of the contrast shift.
juce::Colour AdjustColourForState(juce::Colour colour, int32_t state, juce::Colour reference);
juce::Colour GetStateAdjustedColour(const juce::Component* component, std::optional<int32_t> colourId, int32_t state,
                                    juce::Colour reference);

// The styled control a label's text belongs to: a styled combo box parent, else the label itself
// when styled; nullptr otherwise.
const juce::Component* FindStyledOwner(const juce::Label& label);

// The style id a component carries, if any.
std::optional<int32_t> FindStyleId(const juce::Component& component);
} // namespace pz::View::Presentation
