#include "ViewGallery.h"

#include "GuiTestSupport.h"
#include "PryxShared/View/Components/ComponentProperties.h"
#include "PryxShared/View/Presentation/ResolveColour.h"

namespace pryx::test::gallery
{
using pz::View::Components::Button;

namespace
{
std::shared_ptr<juce::Drawable> Dot(juce::Colour colour)
{
    auto dot = std::make_shared<juce::DrawablePath>();
    juce::Path path;
    path.addRectangle(0.0f, 0.0f, 16.0f, 16.0f);
    dot->setPath(path);
    dot->setFill(colour);
    return dot;
}
} // namespace

void RangeBar::paint(juce::Graphics& g)
{
    g.fillAll(pz::View::Presentation::ResolveColour(this, ColourId));
}

juce::Colour ViewGallery::ItemColour(int itemId)
{
    switch (itemId)
    {
        case 1: return juce::Colour(0xffe8a030u);
        case 2: return juce::Colour(0xff40c070u);
        default: return juce::Colour(0xffc050e0u);
    }
}

ViewGallery::ViewGallery()
{
    setName("View gallery");
    setOpaque(true);

    // Three rows of seven; the word buttons (6 to 9) and the switch need more room.
    for (int kind = 1; kind <= 21; ++kind)
    {
        auto& button = *iconButtons.emplace_back(std::make_unique<Button>(kind));
        button.setName("icon kind " + juce::String(kind));
        const int column = (kind - 1) % 7, row = (kind - 1) / 7;
        const bool words = kind >= Button::IconOk && kind <= Button::IconSignIn;
        const int width = words ? 64 : kind == Button::IconSwitch ? 40 : 28;
        const int height = kind == Button::IconSwitch ? 20 : 28;
        if (kind == Button::IconUnderlinedText)
            button.setButtonText("Tab");
        button.setBounds(10 + column * 76, 10 + row * 38 + (28 - height) / 2, width, height);
        addAndMakeVisible(button);
    }

    textButton.setName("text button");
    textButton.setBounds(10, 130, 120, 24);
    addAndMakeVisible(textButton);
    firstRadio.setName("first radio");
    secondRadio.setName("second radio");
    for (auto* radio : { &firstRadio, &secondRadio })
    {
        radio->setClickingTogglesState(true);
        addAndMakeVisible(*radio);
    }
    firstRadio.setToggleState(true, juce::dontSendNotification);
    firstRadio.setBounds(140, 130, 120, 24);
    secondRadio.setBounds(270, 130, 120, 24);
    checkButton.setName("check button");
    checkButton.setToggleState(true, juce::dontSendNotification);
    checkButton.setBounds(400, 130, 120, 24);
    addAndMakeVisible(checkButton);

    // Four rows of four label styles.
    for (int style = 1; style <= 16; ++style)
    {
        const auto text = "Label style " + juce::String(style);
        auto& label = *labels.emplace_back(std::make_unique<pz::View::Components::Label>(text, style));
        label.setName("label style " + juce::String(style));
        const int column = (style - 1) % 4, row = (style - 1) / 4;
        label.setBounds(10 + column * 156, 166 + row * 30, 148, 24);
        addAndMakeVisible(label);
    }

    slider.setName("slider");
    slider.setTitle("Gain");
    slider.setRange(0.0, 10.0);
    slider.SetDefaultValue(5.0);
    slider.setValue(6.4, juce::dontSendNotification);
    pz::View::SetStyleId(slider, 1005);
    slider.setBounds(10, 300, 250, 24);
    addAndMakeVisible(slider);

    knob.setName("knob");
    knob.setRange(0.0, 1.0);
    knob.SetDefaultValue(0.5);
    knob.setValue(0.8, juce::dontSendNotification);
    knob.setBounds(276, 290, 44, 44);
    addAndMakeVisible(knob);

    combo.setName("combo box");
    combo.AddItem(1, Dot(ItemColour(1)), "Drums");
    combo.AddItem(2, Dot(ItemColour(2)), "Bass");
    combo.AddItem(3, Dot(ItemColour(3)), "Keys");
    combo.SetCaption("Input");
    combo.setSelectedId(1, juce::dontSendNotification);
    combo.setBounds(336, 298, 294, 28);
    addAndMakeVisible(combo);

    rangeBar.setName("range bar");
    rangeBar.setBounds(548, 22, 82, 4);
    addAndMakeVisible(rangeBar);

    setBounds(20, 20, Width, Height);
}

ViewGallery::~ViewGallery() = default;

void ViewGallery::Show()
{
    gui_test::ShowOnDesktop(*this);
    gui_test::PumpUntil([this] { return getPeer() != nullptr && isShowing(); });
    gui_test::Pump(50);
}

juce::Image ViewGallery::Snapshot()
{
    return createComponentSnapshot(getLocalBounds());
}

juce::Image ViewGallery::Region(const juce::Image& snapshot, const juce::Component& part)
{
    return snapshot.getClippedImage(part.getBounds()).createCopy();
}

void ViewGallery::paint(juce::Graphics& g)
{
    g.fillAll(findColour(juce::ResizableWindow::backgroundColourId));
}
} // namespace pryx::test::gallery
