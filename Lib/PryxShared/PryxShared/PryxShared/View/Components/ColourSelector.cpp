#include "PryxShared/View/Components/ColourSelector.h"

namespace pz::View::Components
{
namespace
{
constexpr int kSwatchRowHeight = 22;
constexpr int kSliderRowHeight = 22;

// The program's label text id; the preview sets it as well as the framework's ids.
constexpr int kProgramLabelTextColourId = 0x30000503;

int MarkerSize(int edge)
{
    return std::max(14, edge * 2);
}

juce::uint8 ToByte(double value)
{
    return static_cast<juce::uint8>(juce::jlimit(0, 255, static_cast<int>(value)));
}

int ToSliderValue(float fraction)
{
    // Half away from zero; fractions are never negative here.
    return juce::jlimit(0, 255, static_cast<int>(std::floor(fraction * 255.0f + 0.5f)));
}

int Nearest(double value)
{
    return static_cast<int>(std::nearbyint(value)); // the default rounding mode: halves to even
}
} // namespace

//==============================================================================
ColourComponentSlider::ColourComponentSlider(const juce::String& name) : juce::Slider(name)
{
    setRange(0.0, 255.0, 1.0);
}

juce::String ColourComponentSlider::getTextFromValue(double value)
{
    return juce::String::toHexString(static_cast<int>(value)).toUpperCase().paddedLeft('0', 2);
}

double ColourComponentSlider::getValueFromText(const juce::String& text)
{
    return static_cast<double>(text.getHexValue32());
}

//==============================================================================
class ColourSelector::ColourSpaceView : public juce::Component
{
public:
    ColourSpaceView(ColourSelector& selector, const float& h, const float& s, const float& v)
        : owner(selector), hue(h), saturation(s), value(v)
    {
        addAndMakeVisible(marker);
        setMouseCursor(juce::MouseCursor::CrosshairCursor);
    }

    void paint(juce::Graphics& g) override
    {
        if (picture.isNull())
            RenderPicture();
        g.setOpacity(1.0f);
        g.drawImageTransformed(picture,
                               juce::RectanglePlacement(juce::RectanglePlacement::stretchToFit)
                                   .getTransformToFit(picture.getBounds().toFloat(),
                                                      getLocalBounds().reduced(kEdge).toFloat()),
                               false);
    }

    void resized() override
    {
        picture = {};
        PlaceMarker();
    }

    void mouseDown(const juce::MouseEvent& e) override { mouseDrag(e); }
    void mouseDrag(const juce::MouseEvent& e) override
    {
        const int w = getWidth() - 2 * kEdge;
        const int h = getHeight() - 2 * kEdge;
        if (w <= 0 || h <= 0)
            return;
        owner.SetSaturationAndBrightness(static_cast<float>(e.x - kEdge) / static_cast<float>(w),
                                         1.0f - static_cast<float>(e.y - kEdge) / static_cast<float>(h));
    }

    void UpdateIfNeeded()
    {
        if (!juce::approximatelyEqual(pictureHue, hue))
        {
            picture = {};
            repaint();
        }
        PlaceMarker();
    }

    static constexpr int kEdge = 7;

private:
    struct ColourSpaceMarker : public juce::Component
    {
        ColourSpaceMarker() { setInterceptsMouseClicks(false, false); }

        void paint(juce::Graphics& g) override
        {
            const auto w = static_cast<float>(getWidth());
            const auto h = static_cast<float>(getHeight());
            g.setColour(juce::Colour(0xff1a1a1au));
            g.drawEllipse(1.0f, 1.0f, w - 2.0f, h - 2.0f, 1.0f);
            g.setColour(juce::Colour(0xffe6e6e6u));
            g.drawEllipse(2.0f, 2.0f, w - 4.0f, h - 4.0f, 1.0f);
        }
    };

    void RenderPicture()
    {
        const int width = std::max(1, getWidth() / 2);
        const int height = std::max(1, getHeight() / 2);
        pictureHue = hue;
        picture = juce::Image(juce::Image::RGB, width, height, false);
        juce::Image::BitmapData pixels(picture, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
        {
            const float v = 1.0f - static_cast<float>(y) / static_cast<float>(height);
            for (int x = 0; x < width; ++x)
                pixels.setPixelColour(x, y, juce::Colour(hue, static_cast<float>(x) / static_cast<float>(width), v, 1.0f));
        }
    }

    void PlaceMarker()
    {
        const int m = MarkerSize(kEdge);
        const float w = static_cast<float>(std::max(getWidth() - 2 * kEdge, 0));
        const float h = static_cast<float>(std::max(getHeight() - 2 * kEdge, 0));
        marker.setBounds(static_cast<int>(kEdge + saturation * w - m / 2.0f),
                         static_cast<int>(kEdge + (1.0f - value) * h - m / 2.0f), m, m);
    }

    ColourSelector& owner;
    const float& hue;
    const float& saturation;
    const float& value;
    float pictureHue = 0.0f;
    juce::Image picture;
    ColourSpaceMarker marker;
};

//==============================================================================
class ColourSelector::HueSelectorComp : public juce::Component
{
public:
    HueSelectorComp(ColourSelector& selector, const float& h) : owner(selector), hue(h) { addAndMakeVisible(marker); }

    void paint(juce::Graphics& g) override
    {
        juce::ColourGradient gradient;
        gradient.isRadial = false;
        gradient.point1 = { 0.0f, static_cast<float>(kEdge) };
        gradient.point2 = { 0.0f, static_cast<float>(getHeight()) };
        for (int i = 0; i <= 50; ++i)
        {
            const float p = static_cast<float>(i) * 0.02f;
            gradient.addColour(p, juce::Colour(p, 1.0f, 1.0f, 1.0f));
        }
        g.setGradientFill(gradient);
        g.fillRect(getLocalBounds().reduced(kEdge));
    }

    void resized() override { PlaceMarker(); }
    void mouseDown(const juce::MouseEvent& e) override { mouseDrag(e); }
    void mouseDrag(const juce::MouseEvent& e) override
    {
        const int h = getHeight() - 2 * kEdge;
        if (h > 0)
            owner.SetHue(static_cast<float>(e.y - kEdge) / static_cast<float>(h));
    }

    void PlaceMarker()
    {
        const int m = MarkerSize(kEdge);
        const float centre = kEdge + hue * static_cast<float>(std::max(getHeight() - 2 * kEdge, 0));
        marker.setBounds(0, static_cast<int>(centre - m / 2.0f), getWidth(), m);
    }

    static constexpr int kEdge = 7;

private:
    struct HueSelectorMarker : public juce::Component
    {
        HueSelectorMarker() { setInterceptsMouseClicks(false, false); }

        void paint(juce::Graphics& g) override
        {
            const auto w = static_cast<float>(getWidth());
            const auto h = static_cast<float>(getHeight());
            juce::Path p;
            p.addTriangle(1.0f, 1.0f, w * 0.3f, h * 0.5f, 1.0f, h - 1.0f);
            p.addTriangle(w - 1.0f, 1.0f, w * 0.7f, h * 0.5f, w - 1.0f, h - 1.0f);
            g.setColour(juce::Colour(0xbfffffffu));
            g.fillPath(p);
            g.setColour(juce::Colour(0xbf000000u));
            g.strokePath(p, juce::PathStrokeType(1.2f));
        }
    };

    ColourSelector& owner;
    const float& hue;
    HueSelectorMarker marker;
};

//==============================================================================
class ColourSelector::ColourPreviewComp : public juce::Component
{
public:
    ColourPreviewComp(ColourSelector& selector, bool editable) : owner(selector)
    {
        label.setFont(labelFont);
        label.setJustificationType(juce::Justification::centred);
        if (editable)
        {
            label.setEditable(true);
            label.onEditorShow = [this] {
                if (auto* editor = label.getCurrentTextEditor())
                    editor->setInputRestrictions(ShowsAlpha() ? 8 : 6, "1234567890ABCDEFabcdef");
            };
            // Not onEditorHide: the label runs it before it takes the editor's text.
            label.onTextChange = [this] {
                const juce::Colour typed(static_cast<juce::uint32>(label.getText().getHexValue32()));
                if (typed != shown)
                    owner.SetCurrentColour(typed, juce::sendNotification);
            };
        }
        addAndMakeVisible(label);
    }

    void Refresh()
    {
        const auto current = owner.GetCurrentColour();
        if (current == shown && label.getText().isNotEmpty())
            return;
        shown = current;
        const auto text = juce::Colours::white.overlaidWith(shown).contrasting();
        label.setColour(kProgramLabelTextColourId, text);
        label.setColour(juce::Label::textColourId, text);
        label.setColour(juce::Label::textWhenEditingColourId, text);
        label.setText(shown.toDisplayString(ShowsAlpha()), juce::dontSendNotification);
        labelWidth = static_cast<int>(std::ceil(labelFont.getStringWidthFloat(label.getText())));
        resized();
        repaint();
    }

    void paint(juce::Graphics& g) override
    {
        g.fillCheckerBoard(getLocalBounds().toFloat(), 10.0f, 10.0f, juce::Colour(0xffddddddu).overlaidWith(shown),
                           juce::Colours::white.overlaidWith(shown));
    }

    void resized() override
    {
        label.centreWithSize(labelWidth + 10, static_cast<int>(labelFont.getHeight()) + 10);
    }

    const juce::Label& GetLabel() const noexcept { return label; }

private:
    bool ShowsAlpha() const noexcept { return (owner.options & ShowAlphaChannel) != 0; }

    ColourSelector& owner;
    juce::Colour shown { 0x00000000u };
    juce::Font labelFont { 14.0f, juce::Font::bold };
    int labelWidth = 0;
    juce::Label label;
};

//==============================================================================
class ColourSelector::SwatchComponent : public juce::Component
{
public:
    SwatchComponent(ColourSelector& selector, int swatchIndex) : owner(selector), index(swatchIndex) {}

    void paint(juce::Graphics& g) override
    {
        const auto c = owner.GetSwatchColour(index);
        g.fillCheckerBoard(getLocalBounds().toFloat(), 6.0f, 6.0f, juce::Colour(0xffddddddu).overlaidWith(c),
                           juce::Colours::white.overlaidWith(c));
    }

    void mouseDown(const juce::MouseEvent&) override
    {
        juce::PopupMenu menu;
        menu.addItem(1, "Use this swatch as the current colour");
        menu.addSeparator();
        menu.addItem(2, "Set this swatch to the current colour");
        juce::Component::SafePointer<SwatchComponent> self(this);
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this), [self](int result) {
            if (self == nullptr)
                return;
            auto& selector = self->owner;
            if (result == 1)
                selector.SetCurrentColour(selector.GetSwatchColour(self->index), juce::sendNotification);
            else if (result == 2 && selector.GetSwatchColour(self->index) != selector.GetCurrentColour())
            {
                selector.SetSwatchColour(self->index, selector.GetCurrentColour());
                self->repaint();
            }
        });
    }

private:
    ColourSelector& owner;
    const int index;
};

//==============================================================================
ColourSelector::ColourSelector(int selectorOptions) : options(selectorOptions)
{
    colour.getHSB(hue, saturation, brightness);

    if ((options & ShowColourAtTop) != 0)
    {
        preview = std::make_unique<ColourPreviewComp>(*this, (options & EditableColour) != 0);
        addAndMakeVisible(*preview);
    }

    if ((options & ShowSliders) != 0)
    {
        const char* names[] = { "Red", "Green", "Blue", "Alpha", "Saturation", "Brightness" };
        for (size_t i = 0; i < sliders.size(); ++i)
        {
            sliders[i] = std::make_unique<ColourComponentSlider>(names[i]);
            addChildComponent(*sliders[i]);
            sliders[i]->setVisible(i != Alpha || (options & ShowAlphaChannel) != 0);
        }
        for (const auto channel : { Red, Green, Blue, Alpha })
            sliders[channel]->onValueChange = [this] { ChangeColourFromSliders(); };
        sliders[Saturation]->onValueChange = [this] { ChangeSaturationOrBrightnessFromSlider(Saturation); };
        sliders[Brightness]->onValueChange = [this] { ChangeSaturationOrBrightnessFromSlider(Brightness); };
    }

    if ((options & ShowColourSpace) != 0)
    {
        colourSpace = std::make_unique<ColourSpaceView>(*this, hue, saturation, brightness);
        hueSelector = std::make_unique<HueSelectorComp>(*this, hue);
        addAndMakeVisible(*colourSpace);
        addAndMakeVisible(*hueSelector);
    }

    Update(juce::dontSendNotification);
}

ColourSelector::~ColourSelector()
{
    dispatchPendingMessages();
    swatches.clear();
    preview.reset();
    hueSelector.reset();
    colourSpace.reset();
    for (auto& slider : sliders)
        slider.reset();
}

juce::Colour ColourSelector::GetCurrentColour() const
{
    return (options & ShowAlphaChannel) != 0 ? colour : colour.withAlpha(static_cast<juce::uint8>(0xff));
}

void ColourSelector::SetCurrentColour(juce::Colour newColour, juce::NotificationType notification)
{
    if (newColour == colour)
        return;
    colour = (options & ShowAlphaChannel) != 0 ? newColour : newColour.withAlpha(static_cast<juce::uint8>(0xff));
    colour.getHSB(hue, saturation, brightness);
    Update(notification);
}

void ColourSelector::SetHue(float newHue)
{
    newHue = juce::jlimit(0.0f, 1.0f, newHue);
    if (juce::approximatelyEqual(hue, newHue))
        return;
    hue = newHue;
    colour = juce::Colour(hue, saturation, brightness, colour.getAlpha());
    Update(juce::sendNotification);
}

void ColourSelector::SetSaturationAndBrightness(float newSaturation, float newBrightness)
{
    newSaturation = juce::jlimit(0.0f, 1.0f, newSaturation);
    newBrightness = juce::jlimit(0.0f, 1.0f, newBrightness);
    if (juce::approximatelyEqual(saturation, newSaturation) && juce::approximatelyEqual(brightness, newBrightness))
        return;
    saturation = newSaturation;
    brightness = newBrightness;
    colour = juce::Colour(hue, saturation, brightness, colour.getAlpha());
    Update(juce::sendNotification);
}

juce::Colour ColourSelector::GetSwatchColour(int) const
{
    return juce::Colour(0xff000000u);
}

void ColourSelector::SetSwatchColour(int, juce::Colour) {}

void ColourSelector::Update(juce::NotificationType notification)
{
    if (sliders[Red] != nullptr)
    {
        // The sliders only mirror the colour: their handlers run for user moves alone, so the
        // 8-bit rounding of saturation and brightness never feeds back into the colour.
        float colourHue = 0.0f, colourSaturation = 0.0f, colourBrightness = 0.0f;
        colour.getHSB(colourHue, colourSaturation, colourBrightness);
        const double values[] = { static_cast<double>(colour.getRed()), static_cast<double>(colour.getGreen()),
                                  static_cast<double>(colour.getBlue()), static_cast<double>(colour.getAlpha()),
                                  static_cast<double>(ToSliderValue(colourSaturation)),
                                  static_cast<double>(ToSliderValue(colourBrightness)) };
        for (size_t i = 0; i < sliders.size(); ++i)
            sliders[i]->setValue(values[i], juce::dontSendNotification);
    }

    if (colourSpace != nullptr)
    {
        colourSpace->UpdateIfNeeded();
        hueSelector->PlaceMarker();
    }

    if (preview != nullptr)
        preview->Refresh();

    if (notification != juce::dontSendNotification)
        sendChangeMessage();
    if (notification == juce::sendNotificationSync)
        dispatchPendingMessages();
}

void ColourSelector::ChangeColourFromSliders()
{
    SetCurrentColour(juce::Colour(ToByte(sliders[Red]->getValue()), ToByte(sliders[Green]->getValue()),
                                  ToByte(sliders[Blue]->getValue()), ToByte(sliders[Alpha]->getValue())),
                     juce::sendNotificationAsync);
}

void ColourSelector::ChangeSaturationOrBrightnessFromSlider(SliderIndex moved)
{
    if (updating)
        return;
    const juce::ScopedValueSetter<bool> guard(updating, true);
    // Only the moved slider counts: the other one shows the colour's rounded value, which would
    // lose the stored saturation of a black colour.
    const float fromSlider = static_cast<float>(sliders[moved]->getValue() / 255.0);
    if (moved == Saturation)
        SetSaturationAndBrightness(fromSlider, brightness);
    else
        SetSaturationAndBrightness(saturation, fromSlider);
}

juce::Component* ColourSelector::GetColourSpace() const noexcept
{
    return colourSpace.get();
}

juce::Component* ColourSelector::GetHueSelector() const noexcept
{
    return hueSelector.get();
}

juce::Component* ColourSelector::GetPreview() const noexcept
{
    return preview.get();
}

juce::String ColourSelector::GetPreviewText() const
{
    return preview != nullptr ? preview->GetLabel().getText() : juce::String();
}

void ColourSelector::paint(juce::Graphics& g)
{
    g.fillAll(findColour(BackgroundColourId));
    if ((options & ShowSliders) == 0)
        return;
    g.setColour(findColour(LabelTextColourId));
    g.setFont(11.0f);
    for (const auto& slider : sliders)
        if (slider->isVisible())
            g.drawText(slider->getName() + ":", 0, slider->getY(), slider->getX() - 8, slider->getHeight(),
                       juce::Justification::centredRight, false);
}

void ColourSelector::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int e = edgeGap;
    const int sliderCount = (options & ShowAlphaChannel) != 0 ? 6 : 5;
    const int swatchCount = GetNumSwatches();
    const int swatchSpace = swatchCount < 1 ? 0 : e + kSwatchRowHeight * ((swatchCount + 7) / 8);
    const int sliderSpace = (options & ShowSliders) != 0 ? std::min(kSliderRowHeight * sliderCount + e, Nearest(0.3 * h)) : 0;
    const int topSpace = (options & ShowColourAtTop) != 0 ? std::min(30 + 2 * e, Nearest(0.2 * h)) : e;

    if (preview != nullptr)
        preview->setBounds(e, e, w - 2 * e, topSpace - 2 * e);

    int y = topSpace;
    if (colourSpace != nullptr)
    {
        const int hueWidth = std::min(50, Nearest(0.15 * w));
        colourSpace->setBounds(e, topSpace, w - hueWidth - e - 4, h - topSpace - sliderSpace - swatchSpace - e);
        const int hueX = colourSpace->getRight() + 4;
        hueSelector->setBounds(hueX, topSpace, w - e - hueX, colourSpace->getHeight());
        y = h - sliderSpace - swatchSpace - e;
    }

    if (sliders[Red] != nullptr)
    {
        const int rowHeight = std::max(6, sliderSpace / sliderCount);
        for (const auto& slider : sliders)
        {
            if (!slider->isVisible())
                continue;
            slider->setBounds(Nearest(0.2 * w), y, Nearest(0.72 * w), rowHeight - 2);
            y += rowHeight;
        }
    }

    if (swatchCount > 0)
    {
        if (static_cast<int>(swatches.size()) != swatchCount)
        {
            swatches.clear();
            for (int i = 0; i < swatchCount; ++i)
            {
                swatches.push_back(std::make_unique<SwatchComponent>(*this, i));
                addAndMakeVisible(*swatches.back());
            }
        }
        y += e;
        const int swatchWidth = (w - 16) / 8;
        int x = 8;
        for (size_t i = 0; i < swatches.size(); ++i)
        {
            swatches[i]->setBounds(x + 2, y + 2, swatchWidth - 4, 18);
            if ((i + 1) % 8 == 0)
            {
                x = 8;
                y += kSwatchRowHeight;
            }
            else
                x += swatchWidth;
        }
    }
}
} // namespace pz::View::Components
