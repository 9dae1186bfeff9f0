#pragma once

// The shared slider in rotary style, dragged vertically.
#include "PryxShared/View/Components/Slider.h"

namespace pz::View::Components
{
class Knob : public Slider
{
public:
    Knob() : Slider(juce::Slider::RotaryVerticalDrag) {}
};
} // namespace pz::View::Components
