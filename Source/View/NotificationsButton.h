#pragma once

// The bell of the title bar: it carries a badge while notices are held, opens and closes the
// notification list, and is the component the list's call-out box points at. Message thread only.
#include "Notifications/AppNotificationController.h"
#include "PryxShared/Utils/Broadcaster.h"
#include "PryxShared/View/Components/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace pryx::View
{
class NotificationsButton : public pz::View::Components::Button,
                            public pz::Utils::UIListener<EAppNotificationHint>
{
public:
    static constexpr juce::uint32 BadgeColour = 0xFFFE505Du;

    // Without a controller the program's notification controller is used, whenever one exists.
    explicit NotificationsButton(AppNotificationController* controller = nullptr);
    ~NotificationsButton() override;

    // The plain bell without notices, the bell with the badge otherwise.
    void UpdateIcon();
    bool IsShowingBadge() const noexcept { return showingBadge; }

protected:
    void clicked() override;
    void onNotification(const pz::Utils::Notification<EAppNotificationHint>& notification) override;

private:
    juce::WeakReference<AppNotificationController> controller;
    juce::Colour badgeColour { BadgeColour };
    bool showingBadge = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NotificationsButton)
};
} // namespace pryx::View
