#include "View/NotificationsButton.h"

#include "Controller/PryxAccessors.h"
#include "Controller/PryxController.h"
#include "PryxShared/View/Presentation/ImageCache.h"
#include "View/AppNotifications/AppNotificationList.h"
#include "View/AppNotifications/NotificationIcons.h"

namespace pryx::View
{
namespace
{
AppNotificationController* ProgramNotifications()
{
    auto* top = GetPryxController();
    return top != nullptr ? top->GetAppNotificationController() : nullptr;
}
} // namespace

NotificationsButton::NotificationsButton(AppNotificationController* notifications)
    : controller(notifications != nullptr ? notifications : ProgramNotifications())
{
    setClickingTogglesState(true);
    setTooltip(juce::translate("Show Notifications"));
    if (auto* c = controller.get())
    {
        AppNotifications::AppNotificationList::Install(*c);
        c->SetAnchorComponent(this);
        StartListening(c);
    }
    UpdateIcon();
}

NotificationsButton::~NotificationsButton()
{
    if (auto* c = controller.get())
        c->HideList();
}

void NotificationsButton::UpdateIcon()
{
    auto* c = controller.get();
    showingBadge = c != nullptr && ! c->IsEmpty();
    const auto svg = showingBadge ? AppNotifications::Icons::BellWithBadge() : AppNotifications::Icons::Bell();
    SetImage(pz::View::Presentation::ImageCache::GetSvgImage(svg.data(), svg.size()));
    if (auto* image = GetStateImage(NormalImage))
        image->replaceColour(juce::Colour(pz::View::Presentation::SecondaryKeyColour), badgeColour);
    repaint();
}

void NotificationsButton::clicked()
{
    if (auto* c = controller.get())
        c->ToggleList(true);
}

void NotificationsButton::onNotification(const pz::Utils::Notification<EAppNotificationHint>& notification)
{
    auto* c = controller.get();
    if (c == nullptr)
        return;
    if (notification.hint == EAppNotificationHint::NotificationsChanged)
    {
        UpdateIcon();
    }
    else if (notification.hint == EAppNotificationHint::ListShownChanged)
    {
        const bool shown = c->IsListShown();
        setToggleState(shown, juce::dontSendNotification);
        setTooltip(juce::translate(shown ? "Hide Notifications" : "Show Notifications"));
    }
}
} // namespace pryx::View
