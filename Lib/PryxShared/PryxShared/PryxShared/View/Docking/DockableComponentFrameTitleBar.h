#pragma once

// The bar over (or, collapsed, beside) a docked view: its title in capitals, an expand/collapse
// button shown while the pointer is over the bar, the dock menu on a right-button press and
// expand/collapse on a double click.
#include "PryxShared/View/Components/Button.h"
#include "PryxShared/View/Components/PryxComponent.h"
#include "PryxShared/View/Components/PryxHoverable.h"

#include "PryxShared/View/Docking/DockingTypes.h"

#include <memory>

namespace pz::View::Docking
{
class IDockingContainer;

class DockableComponentFrameTitleBar : public PryxComponentT<juce::Component>
{
public:
    static constexpr int kButtonSize = 25;
    static constexpr int kButtonInset = 4;
    static constexpr float kButtonIconInset = 0.13f;
    static constexpr float kFontHeight = 9.6f;
    static constexpr juce::uint8 kTextAlpha = 0xB2;

    DockableComponentFrameTitleBar(IDockingContainer* container, juce::Component* content);
    ~DockableComponentFrameTitleBar() override;

    void SetTitle(const juce::String& newTitle);
    const juce::String& GetTitle() const noexcept { return title; }
    // The button's toggle state follows whether the view is expanded.
    void UpdateButton();
    Components::Button* GetExpandButton() const noexcept { return expandButton.get(); }
    // The shared button's chevron pair for a view docked at this position.
    static int GetExpandButtonIconKind(DockPosition position) noexcept;

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool OnMouseDown(const juce::MouseEvent& e) override;
    bool OnMouseDoubleClick(const juce::MouseEvent& e) override;
    juce::String onInit() override;

private:
    IDockingContainer* container;
    juce::Component* content;
    juce::String title;
    std::unique_ptr<Components::Button> expandButton;
    Components::PryxHoverable hoverable { *this };
};
} // namespace pz::View::Docking
