#include "PryxShared/View/Components/ToggleSwitch.h"

namespace pz::View::Components
{
ToggleSwitch::ToggleSwitch()
{
    SetIconKind(IconSwitch);
    setColour(backgroundOnColourId, juce::Colour(0xff5aabf8));
    SetSwitchSize(38, 22);
}

ToggleSwitch::ToggleSwitch(int size) : ToggleSwitch()
{
    const auto& lookAndFeel = getLookAndFeel();
    setColour(backgroundOnColourId,
              lookAndFeel.isColourSpecified(2000) ? lookAndFeel.findColour(2000) : juce::Colour(0xffff0000));
    if (size == 0)
        SetSwitchSize(26, 16);
    else
        SetSwitchSize(38, 22);
}

void ToggleSwitch::SetSwitchSize(int width, int height)
{
    switchWidth = width;
    switchHeight = height;
    setBounds(getX(), getY(), switchWidth, switchHeight);
}

void ToggleSwitch::SetOnColour(juce::Colour colour)
{
    setColour(backgroundOnColourId, colour);
}

void ToggleSwitch::resized()
{
    Button::resized();
    if (keepAssignedBounds || inResize)
        return;
    const juce::ScopedValueSetter<bool> guard(inResize, true);
    setBounds(getX() + (getWidth() - switchWidth) / 2, getY() + (getHeight() - switchHeight) / 2, switchWidth,
              switchHeight);
}
} // namespace pz::View::Components
