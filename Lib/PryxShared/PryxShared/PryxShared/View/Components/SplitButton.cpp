#include "PryxShared/View/Components/SplitButton.h"

#include "PryxShared/View/Components/CallOutBox.h"

#include <cstring>
#include <stdexcept>

namespace pz::View::Components
{
SplitButton::SplitButton()
{
    mainButton.setClickingTogglesState(true);
    const char* chevron = Button::GetBoldChevronDownSvg();
    arrowButton.SetSvgImage(chevron, std::strlen(chevron));
    arrowButton.iconSize = 10.0f;
    arrowButton.onClick = [this] { showMenu(); };
    addAndMakeVisible(mainButton);
    addAndMakeVisible(arrowButton);
}

SplitButton::~SplitButton()
{
    // An open menu targets this component: close it before the component goes.
    if (menu != nullptr)
        juce::PopupMenu::dismissAllActiveMenus();
    onFillMenu = nullptr;
    onMenuResult = nullptr;
    onCreatePopupContent = nullptr;
    menu.reset();
}

void SplitButton::SetMenuCallbacks(FillMenu fill, MenuResult result)
{
    onFillMenu = std::move(fill);
    onMenuResult = std::move(result);
}

void SplitButton::SetPopupContentFactory(PopupContentFactory factory)
{
    onCreatePopupContent = std::move(factory);
}

void SplitButton::SetOnClick(std::function<void()> callback)
{
    mainButton.setClickingTogglesState(true);
    mainButton.onClick = std::move(callback);
}

void SplitButton::SetToggleState(bool state, juce::NotificationType notification)
{
    mainButton.setClickingTogglesState(false);
    mainButton.setToggleState(state, notification);
}

void SplitButton::SetText(const juce::String& text)
{
    mainButton.setButtonText(text);
}

void SplitButton::SetSvgImage(const char* svgText, size_t length)
{
    mainButton.SetSvgImage(svgText, length);
}

void SplitButton::SetTooltips(const juce::String& mainTooltip, const juce::String& arrowTooltip)
{
    SetMainTooltip(mainTooltip);
    SetArrowTooltip(arrowTooltip);
}

void SplitButton::SetColour(int index, juce::Colour colour)
{
    if (index < 0 || index > 3)
        throw std::out_of_range("SplitButton::SetColour: index out of range");
    mainButton.setColour(Button::backgroundColourId + index, colour);
}

void SplitButton::showMenu()
{
    if (menu == nullptr && !onFillMenu)
    {
        if (!onCreatePopupContent)
            return;
        std::unique_ptr<juce::Component> content;
        onCreatePopupContent(content);
        if (content == nullptr)
            return;
        // Without a parent the box belongs to the main window. Clicks that dismiss it are consumed.
        CallOutBox::LaunchAsynchronously(std::move(content), getScreenBounds().translated(1, 0), nullptr);
        return;
    }

    const bool created = menu == nullptr;
    if (created)
        menu = std::make_unique<juce::PopupMenu>();
    if (onFillMenu)
        onFillMenu(*menu);

    juce::WeakReference<SplitButton> weakThis(this);
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent(this)
                             .withTargetScreenArea(mainButton.getScreenBounds());
    menu->showMenuAsync(options, [weakThis, created](int result) {
        auto* self = weakThis.get();
        if (self == nullptr)
            return;
        if (self->onMenuResult)
            self->onMenuResult(result);
        if (created)
            self->menu.reset();
    });
}

void SplitButton::paint(juce::Graphics& g)
{
    const auto& lookAndFeel = getLookAndFeel();
    const auto colour = lookAndFeel.isColourSpecified(juce::Label::textColourId)
                            ? lookAndFeel.findColour(juce::Label::textColourId)
                            : juce::Colour(0xffff0000);
    const float x = static_cast<float>(mainButton.getRight() + 1);
    const float middle = static_cast<float>(getHeight()) / 2.0f;
    const float reach = 0.33f * static_cast<float>(getHeight());
    g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x33)));
    g.drawLine(x, middle - reach, x, middle + reach, 1.0f);
}

void SplitButton::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    if (width <= 0 || height <= 0)
        return;
    const int arrowWidth = juce::jmin(width, 20);
    arrowButton.setBounds(width - arrowWidth, 0, arrowWidth, height);
    // One pixel between the two buttons holds the divider line.
    mainButton.setBounds(0, 0, juce::jmax(width - arrowWidth - 1, 0), height);
}
} // namespace pz::View::Components
