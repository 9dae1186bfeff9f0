#pragma once

// The text caret of every text editor. JUCE 7 keeps the caret's visibility test private, so the
// blinking is driven here with our own test: the caret shows only while its editor has the
// keyboard focus, is on screen, accepts typing and is not behind a modal component.
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

namespace pz::View::Components
{
class PZCaretComponent : public juce::CaretComponent
{
public:
    explicit PZCaretComponent(juce::Component* keyFocusOwner);
    ~PZCaretComponent() override;

    void setCaretPosition(const juce::Rectangle<int>& characterArea) override;

    // Whether the caret may show now; without an owner it always may.
    virtual bool ShouldBeShown() const;

private:
    class Blink;

    juce::Component::SafePointer<juce::Component> owner;
    bool hasOwner;
    std::unique_ptr<Blink> blink;
};
} // namespace pz::View::Components
