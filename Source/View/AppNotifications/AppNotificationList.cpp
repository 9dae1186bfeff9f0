#include "View/AppNotifications/AppNotificationList.h"

#include "View/AppNotifications/NotificationIcons.h"

#include <cmath>
#include <numeric>

namespace pryx::View::AppNotifications
{
namespace
{
constexpr int BackgroundColour = 2015;
constexpr int EmptyTextColour = 2026;
constexpr int DoNotDisturbOnColour = 2000;
constexpr int PanelBackgroundColourId = 0x30000200;

using pz::View::Components::Button;

int ButtonWidth(const Button& button)
{
    return static_cast<int>(std::ceil(juce::Font(12.0f).getStringWidthFloat(button.getButtonText()))) + 38;
}

void SetSvg(Button& button, std::string_view svg)
{
    button.SetSvgImage(svg.data(), svg.size());
}
} // namespace

AppNotificationList::AppNotificationList(AppNotificationController& owner) : controller(owner)
{
    // The panel is owned here, not by the viewport.
    viewport.setViewedComponent(&rowPanel, false);
    addAndMakeVisible(viewport);
    rowPanel.spacing = RowSpacing;
    rowPanel.setColour(PanelBackgroundColourId, ThemeColour(*this, BackgroundColour));

    clearAllButton.setButtonText(juce::translate("Clear All"));
    SetSvg(clearAllButton, Icons::WasteBin());
    clearAllButton.setColour(Button::textColourId, juce::Colour(0xFFFE505Du));
    clearAllButton.onClick = [this] { ClearAll(); };
    addAndMakeVisible(clearAllButton);

    doNotDisturbButton.setButtonText(juce::translate("Do Not Disturb"));
    SetSvg(doNotDisturbButton, Icons::BellCrossedOut());
    doNotDisturbButton.setClickingTogglesState(true);
    doNotDisturbButton.setToggleState(! controller.GetAutoShow(), juce::dontSendNotification);
    doNotDisturbButton.setColour(Button::backgroundOnColourId, ThemeColour(*this, DoNotDisturbOnColour));
    doNotDisturbButton.setColour(Button::textOnColourId, juce::Colour(0xFF000000u));
    doNotDisturbButton.setColour(Button::backgroundColourId, findColour(juce::Label::textColourId).withAlpha(0.2f));
    doNotDisturbButton.onClick = [this] { controller.SetAutoShow(! doNotDisturbButton.getToggleState()); };
    addAndMakeVisible(doNotDisturbButton);

    Rebuild();
    StartListening(&controller);
}

AppNotificationList::~AppNotificationList() = default;

void AppNotificationList::Install(AppNotificationController& controller)
{
    auto* owner = &controller;
    controller.SetListViewFactory([owner] { return std::make_unique<AppNotificationList>(*owner); });
}

int AppNotificationList::HeightFor(const std::vector<int>& rowHeights)
{
    if (rowHeights.empty())
        return EmptyHeight;
    const int rows = static_cast<int>(rowHeights.size());
    const int content = (rows + 1) * RowSpacing + std::accumulate(rowHeights.begin(), rowHeights.end(), 0);
    return juce::jmax(EmptyHeight, content + ButtonBandHeight);
}

void AppNotificationList::Rebuild()
{
    rowComponents.clear();

    const auto notices = controller.GetNotifications();
    for (auto it = notices.rbegin(); it != notices.rend(); ++it)
    {
        auto row = std::make_unique<AppNotificationComponent>(controller);
        row->SetNotification(*it);
        rowPanel.addAndMakeVisible(*row);
        rowComponents.push_back(std::move(row));
    }
    viewport.setVisible(! rowComponents.empty());

    std::vector<int> heights;
    for (const auto& row : rowComponents)
        heights.push_back(row->getHeight());
    // A scroll bar thickness of its own would widen the list by that much; the viewport has none.
    setSize(ListWidth, HeightFor(heights));
    resized();
    repaint();
}

void AppNotificationList::ClearAll()
{
    controller.RemoveAll(false);
    controller.HideList();
}

void AppNotificationList::onNotification(const pz::Utils::Notification<EAppNotificationHint>& notification)
{
    if (notification.hint == EAppNotificationHint::NotificationsChanged)
        Rebuild();
}

int AppNotificationList::RowPanelHeight() const
{
    if (rowComponents.empty())
        return 105;
    int height = (static_cast<int>(rowComponents.size()) + 1) * RowSpacing;
    for (const auto& row : rowComponents)
        height += row->getHeight();
    return height;
}

void AppNotificationList::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int rowsHeight = height - juce::jmin(height, ButtonBandHeight);

    clearAllButton.setEnabled(controller.GetCount() != 0);

    const int clearWidth = ButtonWidth(clearAllButton);
    clearAllButton.setBounds(width - clearWidth, rowsHeight, clearWidth, ButtonBandHeight);
    clearAllButton.cornerRadius = 0.2f * static_cast<float>(juce::jmin(clearWidth, ButtonBandHeight));
    const int quietWidth = ButtonWidth(doNotDisturbButton);
    doNotDisturbButton.setBounds(0, rowsHeight, quietWidth, ButtonBandHeight);
    doNotDisturbButton.cornerRadius = 0.22f * static_cast<float>(juce::jmin(quietWidth, ButtonBandHeight));

    rowPanel.setSize(ListWidth, RowPanelHeight());
    viewport.setBounds(0, 0, width, rowsHeight);
}

void AppNotificationList::paint(juce::Graphics& g)
{
    if (viewport.isVisible())
        return;
    g.fillAll(ThemeColour(*this, BackgroundColour));
    g.setColour(ThemeColour(*this, EmptyTextColour));
    const int height = getHeight();
    g.drawText(juce::translate("No notifications"), 0, 0, getWidth(), height - juce::jmin(height, 20),
               juce::Justification::centred, true);
}
} // namespace pryx::View::AppNotifications
