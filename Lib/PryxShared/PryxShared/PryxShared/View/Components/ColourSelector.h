#pragma once

// The free colour chooser: a preview with the hexadecimal value on top, a saturation-brightness
// square beside a hue strip, and channel sliders (red, green, blue, alpha, saturation, brightness)
// below. Every change is broadcast through the change broadcaster. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace pz::View::Components
{
// One colour channel, 0 to 255, shown and typed as two upper-case hexadecimal digits.
class ColourComponentSlider : public juce::Slider
{
public:
    explicit ColourComponentSlider(const juce::String& name);

    juce::String getTextFromValue(double value) override;
    double getValueFromText(const juce::String& text) override;
};

class ColourSelector : public juce::Component, public juce::ChangeBroadcaster
{
public:
    enum Options : int32_t
    {
        ShowAlphaChannel = 0x1,
        ShowColourAtTop = 0x2,
        EditableColour = 0x4,
        ShowSliders = 0x8,
        ShowColourSpace = 0x10,
        AllOptions = 0x1f,
    };

    enum SliderIndex : size_t
    {
        Red,
        Green,
        Blue,
        Alpha,
        Saturation,
        Brightness,
    };

    // Framework colour ids, so a look and feel set up for the framework's selector fits this one.
    static constexpr int BackgroundColourId = 0x1007000;
    static constexpr int LabelTextColourId = 0x1007001;

    explicit ColourSelector(int options = AllOptions);
    ~ColourSelector() override;

    // Opaque whenever the alpha channel is not shown.
    juce::Colour GetCurrentColour() const;
    void SetCurrentColour(juce::Colour colour, juce::NotificationType notification = juce::sendNotification);
    void SetHue(float hue);
    void SetSaturationAndBrightness(float saturation, float brightness);
    void SetSaturationAndValue(float saturation, float value) { SetSaturationAndBrightness(saturation, value); }

    float GetHue() const noexcept { return hue; }
    float GetSaturation() const noexcept { return saturation; }
    float GetBrightness() const noexcept { return brightness; }
    int GetOptions() const noexcept { return options; }

    // A derived selector that offers swatches overrides all three.
    virtual int GetNumSwatches() const { return 0; }
    virtual juce::Colour GetSwatchColour(int index) const;
    virtual void SetSwatchColour(int index, juce::Colour colour);

    // Pushes the colour into the sections and, unless told not to, tells the listeners.
    void Update(juce::NotificationType notification);

    // Null for sections the options leave out.
    juce::Slider* GetSlider(SliderIndex index) const noexcept { return sliders[index].get(); }
    juce::Component* GetColourSpace() const noexcept;
    juce::Component* GetHueSelector() const noexcept;
    juce::Component* GetPreview() const noexcept;
    // The preview's text, empty without a preview.
    juce::String GetPreviewText() const;

    void paint(juce::Graphics& g) override;
    void resized() override;

    class ColourSpaceView;
    class HueSelectorComp;
    class ColourPreviewComp;
    class SwatchComponent;

private:
    void ChangeColourFromSliders();
    void ChangeSaturationOrBrightnessFromSlider(SliderIndex moved);

    juce::Colour colour { 0xffffffffu };
    float hue = 0.0f;
    float saturation = 0.0f;
    float brightness = 1.0f;
    std::array<std::unique_ptr<ColourComponentSlider>, 6> sliders;
    std::unique_ptr<ColourSpaceView> colourSpace;
    std::unique_ptr<HueSelectorComp> hueSelector;
    std::unique_ptr<ColourPreviewComp> preview;
    std::vector<std::unique_ptr<SwatchComponent>> swatches;
    const int options;
    const int edgeGap = 4;
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ColourSelector)
};
} // namespace pz::View::Components
