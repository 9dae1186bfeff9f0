#include "PryxShared/View/Components/PZCaretComponent.h"

namespace pz::View::Components
{
namespace
{
constexpr int blinkIntervalMs = 380;
}

class PZCaretComponent::Blink : public juce::Timer
{
public:
    explicit Blink(PZCaretComponent& caretToBlink) : caret(caretToBlink) {}

    void timerCallback() override { caret.setVisible(caret.ShouldBeShown() && !caret.isVisible()); }

private:
    PZCaretComponent& caret;
};

PZCaretComponent::PZCaretComponent(juce::Component* keyFocusOwner)
    : juce::CaretComponent(keyFocusOwner), owner(keyFocusOwner), hasOwner(keyFocusOwner != nullptr),
      blink(std::make_unique<Blink>(*this))
{
}

PZCaretComponent::~PZCaretComponent() = default;

void PZCaretComponent::setCaretPosition(const juce::Rectangle<int>& characterArea)
{
    // Restarting the blink keeps a moving caret visible.
    blink->startTimer(blinkIntervalMs);
    setVisible(ShouldBeShown());
    setBounds(characterArea.withWidth(2));
}

bool PZCaretComponent::ShouldBeShown() const
{
    if (!hasOwner)
        return true;
    auto* editor = owner.getComponent();
    if (editor == nullptr || !editor->hasKeyboardFocus(false) || !editor->isShowing())
        return false;
    if (const auto* textEditor = dynamic_cast<const juce::TextEditor*>(editor); textEditor != nullptr
        && textEditor->isReadOnly())
        return false;
    return !editor->isCurrentlyBlockedByAnotherModalComponent();
}
} // namespace pz::View::Components
