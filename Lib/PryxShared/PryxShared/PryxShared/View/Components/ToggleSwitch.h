#pragma once

// An on/off switch of fixed size, drawn by the shared look and feel as a pill. Message thread only.
#include "PryxShared/View/Components/Button.h"

namespace pz::View::Components
{
class ToggleSwitch : public Button
{
public:
    // 38 x 22 with the default on colour.
    ToggleSwitch();
    // Size 0 is 26 x 16, any other size 38 x 22; the on colour comes from theme colour 2000.
    explicit ToggleSwitch(int size);

    void SetOnColour(juce::Colour colour);
    int GetSwitchWidth() const noexcept { return switchWidth; }
    int GetSwitchHeight() const noexcept { return switchHeight; }

    // Unless set, the switch centres itself at its own size in whatever area it is given.
    bool keepAssignedBounds = false;

    void resized() override;

private:
    void SetSwitchSize(int width, int height);

    int switchWidth = 38;
    int switchHeight = 22;
    bool inResize = false;
};
} // namespace pz::View::Components
