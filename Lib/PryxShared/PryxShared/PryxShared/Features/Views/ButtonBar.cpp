#include "PryxShared/Features/Views/ButtonBar.h"

#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"
#include "PryxShared/View/Utils/CommandManager.h"

#include <algorithm>
#include <cmath>

namespace pz::Features
{
namespace
{
constexpr int viewBackgroundColourId = 0x30000000;
constexpr int viewPanelColourId = 0x30000001;
constexpr juce::uint8 barButtonBackgroundAlpha = 0x33;
constexpr int titleLabelStyle = 6;

void UseTranslucentBackground(View::Components::Button& button)
{
    using View::Components::Button;
    button.setColour(Button::backgroundColourId,
                     button.findColour(Button::textColourId, false).withAlpha(barButtonBackgroundAlpha));
}

juce::Font FontOf(juce::LookAndFeel& lookAndFeel)
{
    if (auto* shared = dynamic_cast<View::Presentation::PryxSharedLookAndFeel*>(&lookAndFeel))
        return shared->GetDefaultFont();
    return juce::Font(12.0f);
}
} // namespace

ButtonBar::BarButton::BarButton(int32_t buttonId) : id(buttonId)
{
    SetStyleValue(503);
    if (id != 0)
        UseTranslucentBackground(*this);
}

ButtonBar::ButtonBar(ButtonBarConfig barConfig, std::unique_ptr<juce::Component> extraComponent)
    : extra(std::move(extraComponent)), config(barConfig)
{
    auto ids = ButtonIdsFor(config.buttons);
    if (!config.noCancel)
        ids.push_back(CancelId);
    for (auto id : ids)
    {
        auto button = MakeBarButton(id);
        button->setButtonText(DefaultText(id));
        button->addListener(this);
        button->addMouseListener(this, false);
        addAndMakeVisible(*button);
        buttons.push_back(std::move(button));
    }
    if (extra != nullptr)
        addAndMakeVisible(*extra);
    if (config.helpCommandId >= 0)
    {
        helpButton.setCommandToTrigger(View::GetCommandManager(), config.helpCommandId, true);
        helpButton.setButtonText(View::Components::Button::GetStandardWord(4));
        addAndMakeVisible(helpButton);
    }
    UseTranslucentBackground(helpButton);
}

ButtonBar::~ButtonBar()
{
    // No click may reach a bar that is half destroyed.
    for (auto& button : buttons)
    {
        button->removeListener(this);
        button->removeMouseListener(this);
    }
}

std::vector<int32_t> ButtonBar::ButtonIdsFor(int32_t flags)
{
    switch (flags)
    {
        case 1: return { OkId };
        case 3: return { OkId, DenyId };
        case 4: return { Custom1Id };
        case 5: return { OkId, Custom1Id };
        case 12: return { Custom1Id, Custom2Id };
        case 13: return { OkId, Custom1Id, Custom2Id };
        case 28: return { Custom1Id, Custom2Id, Custom3Id };
        case 29: return { OkId, Custom1Id, Custom2Id, Custom3Id };
        default: return {};
    }
}

juce::String ButtonBar::DefaultText(int32_t id)
{
    switch (id)
    {
        case CancelId: return View::Components::Button::GetStandardWord(1);
        case OkId: return View::Components::Button::GetStandardWord(0);
        case DenyId: return "Deny";
        case Custom1Id: return "Custom1";
        case Custom2Id: return "Custom2";
        case Custom3Id: return "Custom3";
        default: return {};
    }
}

std::unique_ptr<ButtonBar::BarButton> ButtonBar::MakeBarButton(int32_t id)
{
    return std::make_unique<BarButton>(id);
}

ButtonBar::BarButton* ButtonBar::FindButton(int32_t id) const
{
    for (auto& button : buttons)
        if (button->id == id)
            return button.get();
    return nullptr;
}

void ButtonBar::AddListener(Listener* listener)
{
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void ButtonBar::RemoveListener(Listener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

template <typename Call>
void ButtonBar::Notify(Call&& call)
{
    juce::Component::SafePointer<ButtonBar> self(this);
    const auto snapshot = listeners;
    for (auto* listener : snapshot)
    {
        if (self == nullptr)
            return;
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            call(*listener);
    }
}

bool ButtonBar::HasCancel() const
{
    return FindButton(CancelId) != nullptr;
}

int ButtonBar::GetPreferredHeight() const
{
    if (!config.vertical)
        return 48;
    int height = 8;
    const auto count = static_cast<int>(buttons.size());
    for (int i = 0; i < count; ++i)
        height += i == count - 2 ? (config.noCancel ? 24 : 40) : 32;
    return height;
}

void ButtonBar::SetButtonText(int32_t id, const juce::String& text, const juce::String& tooltip)
{
    if (auto* button = FindButton(id))
    {
        button->setButtonText(text);
        if (tooltip.isNotEmpty())
            button->setTooltip(tooltip);
        resized();
    }
}

void ButtonBar::SetModalResult(int32_t id, int32_t value)
{
    if (auto* button = FindButton(id))
        button->modalResult = value;
}

void ButtonBar::SetCustom1Enabled(bool enabled)
{
    if (auto* button = FindButton(Custom1Id))
        button->setEnabled(enabled);
}

void ButtonBar::buttonClicked(juce::Button* clicked)
{
    auto* button = dynamic_cast<BarButton*>(clicked);
    if (button == nullptr)
        return;
    if (button->modalResult >= 0)
    {
        EndDialog(button->modalResult);
        return;
    }
    const auto id = button->id;
    juce::Component::SafePointer<ButtonBar> self(this);
    Notify([id](Listener& l) { l.ButtonClicked(id); });
    // Deny leaves the dialog open: its listener decides what happens next.
    if (self != nullptr && id != DenyId)
        EndDialog(id);
}

bool ButtonBar::OnMouseDown(const juce::MouseEvent& e)
{
    auto* button = dynamic_cast<BarButton*>(e.eventComponent);
    if (button == nullptr || button->getParentComponent() != this)
        return false;
    const auto id = button->id;
    Notify([id](Listener& l) { l.ButtonPressed(id); });
    return true;
}

void ButtonBar::EndDialog(int result)
{
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState(result);
}

void ButtonBar::resized()
{
    if (config.vertical)
        LayoutColumn();
    else
        LayoutRow();
}

void ButtonBar::LayoutRow()
{
    std::vector<BarButton*> order;
    BarButton* cancel = nullptr;
    for (auto& button : buttons)
    {
        if (button->getButtonText() == DefaultText(CancelId))
            cancel = button.get();
        else
            order.push_back(button.get());
    }
    if (cancel != nullptr && !config.noCancel)
        order.push_back(cancel);

    const auto font = FontOf(getLookAndFeel());
    int room = getWidth() > 24 ? getWidth() - 24 : 0;
    // The first button is the rightmost; Cancel ends up leftmost.
    for (auto* button : order)
    {
        const int w = juce::jmin(room, static_cast<int>(std::ceil(font.getStringWidthFloat(button->getButtonText()))) + 12);
        room -= w;
        button->setBounds(room + 12, 12, w, 24);
        room -= juce::jmin(room, button == cancel ? 8 : 4);
    }

    int x = 12;
    if (HasHelpButton())
    {
        const int w = juce::jmin(room, 80);
        helpButton.setBounds(12, 12, w, getHeight() > 24 ? getHeight() - 24 : 0);
        room -= w;
        x += w;
    }
    if (extra != nullptr)
    {
        const int r = juce::jmax(0, room - 16);
        if (extra->getHeight() > 47 || extra->getWidth() >= r)
            extra->setSize(juce::jmax(0, r - 8), 24);
        else if (extra->getHeight() < 24)
            extra->setSize(extra->getWidth(), 24);
        extra->setTopLeftPosition(x, 12);
    }
}

void ButtonBar::LayoutColumn()
{
    const int width = getWidth() > 32 ? getWidth() - 32 : 0;
    int y = 8;
    int remaining = juce::jmax(0, getHeight() - 16);
    const auto count = static_cast<int>(buttons.size());
    for (int i = 0; i < count; ++i)
    {
        const int h = juce::jmin(remaining, 24);
        buttons[static_cast<size_t>(i)]->setBounds(16, y, width, h);
        const int gap = i == count - 2 ? (config.noCancel ? 0 : 16) : 8;
        y += h + gap;
        remaining = juce::jmax(0, remaining - h - gap);
    }
}

void ButtonBar::paint(juce::Graphics& g)
{
    if (!config.vertical || buttons.empty())
        return;
    const auto& last = *buttons.back();
    g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x1a)));
    const auto y = static_cast<float>(last.getY() - 10);
    g.drawLine(static_cast<float>(last.getX()), y, static_cast<float>(last.getRight()), y);
}

ViewWithButtonBar::ViewWithButtonBar(std::unique_ptr<juce::Component> c, ButtonBarConfig config,
                                     std::unique_ptr<juce::Component> extraComponent, const juce::String& titleText)
    : bar(config, std::move(extraComponent)), content(std::move(c)), title(titleText), showHeader(config.showHeader)
{
    if (content != nullptr)
        addAndMakeVisible(*content);
    // The bar and header join here already: a dialog sizes itself to its content when it opens.
    addAndMakeVisible(bar);
    if (showHeader)
    {
        titleLabel.setText(title, juce::dontSendNotification);
        titleLabel.SetLabelStyle(titleLabelStyle);
        header.addAndMakeVisible(titleLabel);
        addAndMakeVisible(header);
    }
    UpdateSize();
}

ViewWithButtonBar::~ViewWithButtonBar() = default;

juce::String ViewWithButtonBar::onInit()
{
    setAccessible(false);
    return {};
}

void ViewWithButtonBar::SetButtonText(int32_t id, const juce::String& text, const juce::String& tooltip)
{
    bar.SetButtonText(id, text, tooltip);
}

void ViewWithButtonBar::SetCustom1Enabled(bool enabled)
{
    bar.SetCustom1Enabled(enabled);
}

void ViewWithButtonBar::UpdateSize()
{
    const int contentWidth = content != nullptr ? content->getWidth() : 0;
    const int contentHeight = content != nullptr ? content->getHeight() : 0;
    setSize(contentWidth, contentHeight + 24 + (showHeader ? HeaderHeight : 0) + bar.GetPreferredHeight());
}

void ViewWithButtonBar::visibilityChanged()
{
    PryxComponentT::visibilityChanged();
    if (isVisible())
        UpdateSize();
}

void ViewWithButtonBar::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int hh = juce::jmin(showHeader ? HeaderHeight : 0, height);
    headerArea = { 0, 0, width, hh };
    if (width > 0 && hh > 0)
    {
        header.setBounds(headerArea);
        titleLabel.setBounds(10, hh / 2 - 20, width / 2, 40);
    }
    const int bh = juce::jmin(height - hh, bar.GetPreferredHeight());
    barArea = { 0, height - bh, width, bh };
    bar.setBounds(barArea);
    if (content != nullptr)
        content->setBounds(12, hh + 12, width > 24 ? width - 24 : 0, juce::jmax(0, height - hh - bh - 24));
}

void ViewWithButtonBar::paint(juce::Graphics& g)
{
    auto& lookAndFeel = getLookAndFeel();
    g.fillAll(lookAndFeel.findColour(viewBackgroundColourId));
    g.setColour(lookAndFeel.findColour(viewPanelColourId));
    g.fillRect(0, headerArea.getHeight() + 1, getWidth(), barArea.getY() - 2);
    if (showHeader)
        g.fillRect(headerArea);
    g.fillRect(barArea);
    if (auto* shared = dynamic_cast<View::Presentation::PryxSharedLookAndFeel*>(&lookAndFeel))
        shared->DrawBottomSeparator(g, barArea.withHeight(juce::jmin(1, barArea.getHeight())).toFloat());
}

int32_t ViewWithButtonBar::GetHelpTopicId()
{
    if (auto* provider = dynamic_cast<View::Help::IHelpProvider*>(content.get()))
        return provider->GetHelpTopicId();
    return 0;
}
} // namespace pz::Features
