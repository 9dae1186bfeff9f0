#pragma once

// A main button with a narrow drop-down arrow beside it; the arrow opens a pop-up menu, or a
// call-out panel when the owner makes one instead. Message thread only.
#include "PryxShared/View/Components/Button.h"
#include "PryxShared/View/Components/PryxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace pz::View::Components
{
class SplitButton : public PryxComponentT<juce::Component>
{
public:
    using FillMenu = std::function<void(juce::PopupMenu&)>;
    using MenuResult = std::function<void(int)>;
    using PopupContentFactory = std::function<void(std::unique_ptr<juce::Component>&)>;

    SplitButton();
    ~SplitButton() override;

    // Fills the menu each time it opens; the result comes back for every close, 0 when dismissed.
    void SetMenuCallbacks(FillMenu fill, MenuResult result);
    // Used only without a menu filler: the component it makes is shown in a call-out box.
    void SetPopupContentFactory(PopupContentFactory factory);

    // The main button toggles on click and then runs the callback.
    void SetOnClick(std::function<void()> callback);
    // The main button stops toggling by itself and shows the given state.
    void SetToggleState(bool state, juce::NotificationType notification);
    void SetText(const juce::String& text);
    void SetSvgImage(const char* svgText, size_t length);
    void SetTooltips(const juce::String& mainTooltip, const juce::String& arrowTooltip);
    void SetMainTooltip(const juce::String& tooltip) { mainButton.setTooltip(tooltip); }
    void SetArrowTooltip(const juce::String& tooltip) { arrowButton.setTooltip(tooltip); }
    // Index 0 to 3: the main button's background, background-on, text and text-on colours.
    // Throws std::out_of_range for any other index.
    void SetColour(int index, juce::Colour colour);

    void showMenu();

    Button& GetMainButton() noexcept { return mainButton; }
    Button& GetArrowButton() noexcept { return arrowButton; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    Button mainButton;
    Button arrowButton;
    std::unique_ptr<juce::PopupMenu> menu;
    FillMenu onFillMenu;
    MenuResult onMenuResult;
    PopupContentFactory onCreatePopupContent;

    JUCE_DECLARE_WEAK_REFERENCEABLE(SplitButton)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SplitButton)
};
} // namespace pz::View::Components
