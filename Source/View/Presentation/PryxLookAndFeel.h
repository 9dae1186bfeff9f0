#pragma once

// The program's look and feel. The program's own fonts and colours come with its views; until
// then it draws as the framework's look and feel does.
#include <juce_gui_basics/juce_gui_basics.h>

namespace pryx::View::Presentation
{
class PryxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PryxLookAndFeel() = default;
};
} // namespace pryx::View::Presentation
