#pragma once

#include "Notifications/IAppNotification.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <mutex>

namespace pryx
{
class AppNotificationController;

class AppNotification final : public IAppNotification, private juce::Timer
{
public:
    static constexpr int AutoDismissMs = 5000;

    // owner is asked to expire the notice when its auto-dismiss time has passed.
    explicit AppNotification(AppNotificationController* owner, int autoDismissMs = AutoDismissMs);
    ~AppNotification() override;

    juce::Uuid GetId() const override;
    void SetId(const juce::Uuid& id) override;
    int32_t GetKind() const override { return kind; }
    void SetKind(int32_t newKind) override { kind = newKind; }
    juce::String GetTitle() const override;
    void SetTitle(const juce::String& title) override;
    juce::String GetMessage() const override;
    void SetMessage(const juce::String& message) override;
    int64_t GetTime() const override { return time; }
    std::shared_ptr<AppNotificationAction> AddAction() override;
    std::vector<std::shared_ptr<AppNotificationAction>> GetActions() const override;
    bool IsRead() const override { return read; }
    bool IsUnread() const override { return ! read; }
    void MarkRead() override { read = true; }
    void SetSuppressible(bool value) override { suppressible = value; }
    bool IsSuppressible() const override { return suppressible; }
    void SetAutoDismiss(bool value) override;
    bool IsAutoDismiss() const override { return autoDismiss; }
    void SetShowImmediately(bool value) override { showImmediately = value; }
    bool IsShowImmediately() const override { return showImmediately; }

private:
    void timerCallback() override;

    juce::WeakReference<AppNotificationController> owner;
    mutable std::mutex fieldsLock; // texts, id and actions may be read by views while a raiser fills them
    juce::Uuid id;
    std::atomic<int32_t> kind { 0 };
    juce::String title;
    juce::String message;
    const int64_t time;
    const int autoDismissMs;
    std::vector<std::shared_ptr<AppNotificationAction>> actions;
    std::atomic<bool> read { false };
    std::atomic<bool> suppressible { false };
    std::atomic<bool> autoDismiss { false };
    std::atomic<bool> showImmediately { false };
};
} // namespace pryx
