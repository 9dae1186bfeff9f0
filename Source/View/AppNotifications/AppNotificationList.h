#pragma once

// The panel of the notification call-out box: one row per held notice, newest first, with
// "Clear All" and "Do Not Disturb" along the bottom, or "No notifications". It rebuilds its rows
// whenever the held notices change. Message thread only.
#include "Notifications/AppNotificationController.h"
#include "PryxShared/Utils/Broadcaster.h"
#include "PryxShared/View/Components/Button.h"
#include "PryxShared/View/Components/FlowLayoutPanelEx.h"
#include "PryxShared/View/Components/PryxComponent.h"
#include "View/AppNotifications/AppNotificationComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace pryx::View::AppNotifications
{
class AppNotificationList : public pz::View::PryxComponentT<juce::Component>,
                            public pz::Utils::UIListener<EAppNotificationHint>
{
public:
    static constexpr int ListWidth = 350;
    static constexpr int EmptyHeight = 75;
    static constexpr int RowSpacing = 5;
    static constexpr int ButtonBandHeight = 30;

    explicit AppNotificationList(AppNotificationController& controller);
    ~AppNotificationList() override;

    // Makes the controller open this list in its call-out box.
    static void Install(AppNotificationController& controller);

    // Discards the rows (applying their silence choices), makes new ones and sizes the list.
    void Rebuild();
    // Removes every notice and closes the box.
    void ClearAll();

    int GetNumRows() const noexcept { return static_cast<int>(rowComponents.size()); }
    AppNotificationComponent& GetRow(int index) { return *rowComponents.at(static_cast<size_t>(index)); }
    pz::View::Components::Button& GetClearAllButton() noexcept { return clearAllButton; }
    pz::View::Components::Button& GetDoNotDisturbButton() noexcept { return doNotDisturbButton; }
    juce::Viewport& GetViewport() noexcept { return viewport; }
    juce::Component& GetRowPanel() noexcept { return rowPanel; }

    // The list's height for rows of these heights.
    static int HeightFor(const std::vector<int>& rowHeights);

    void paint(juce::Graphics& g) override;
    void resized() override;

protected:
    void onNotification(const pz::Utils::Notification<EAppNotificationHint>& notification) override;

private:
    int RowPanelHeight() const;

    AppNotificationController& controller;
    juce::Viewport viewport;
    pz::View::Components::FlowLayoutPanelEx rowPanel;
    std::vector<std::unique_ptr<AppNotificationComponent>> rowComponents;
    pz::View::Components::Button clearAllButton;
    pz::View::Components::Button doNotDisturbButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AppNotificationList)
};
} // namespace pryx::View::AppNotifications
