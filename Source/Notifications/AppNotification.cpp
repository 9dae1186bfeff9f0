#include "Notifications/AppNotification.h"

#include "Notifications/AppNotificationController.h"

namespace pryx
{
AppNotification::AppNotification(AppNotificationController* controller, int dismissMs)
    : owner(controller), time(juce::Time::currentTimeMillis() / 1000), autoDismissMs(dismissMs)
{
}

AppNotification::~AppNotification()
{
    stopTimer();
}

juce::Uuid AppNotification::GetId() const
{
    std::lock_guard<std::mutex> guard(fieldsLock);
    return id;
}

void AppNotification::SetId(const juce::Uuid& newId)
{
    std::lock_guard<std::mutex> guard(fieldsLock);
    id = newId;
}

juce::String AppNotification::GetTitle() const
{
    std::lock_guard<std::mutex> guard(fieldsLock);
    return title;
}

void AppNotification::SetTitle(const juce::String& newTitle)
{
    std::lock_guard<std::mutex> guard(fieldsLock);
    title = newTitle;
}

juce::String AppNotification::GetMessage() const
{
    std::lock_guard<std::mutex> guard(fieldsLock);
    return message;
}

void AppNotification::SetMessage(const juce::String& newMessage)
{
    {
        std::lock_guard<std::mutex> guard(fieldsLock);
        message = newMessage;
    }
    // A changed text gets its full reading time again.
    if (autoDismiss)
        startTimer(autoDismissMs);
}

std::shared_ptr<AppNotificationAction> AppNotification::AddAction()
{
    auto action = std::make_shared<AppNotificationAction>();
    std::lock_guard<std::mutex> guard(fieldsLock);
    actions.push_back(action);
    return action;
}

std::vector<std::shared_ptr<AppNotificationAction>> AppNotification::GetActions() const
{
    std::lock_guard<std::mutex> guard(fieldsLock);
    return actions;
}

void AppNotification::SetAutoDismiss(bool value)
{
    autoDismiss = value;
    stopTimer();
    if (value)
        startTimer(autoDismissMs);
}

void AppNotification::timerCallback()
{
    stopTimer();
    if (! autoDismiss)
        return;
    if (auto* controller = owner.get())
        controller->Expire(controller->FindNotification(GetId()));
}
} // namespace pryx
