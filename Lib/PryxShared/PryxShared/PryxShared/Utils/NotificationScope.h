#pragma once

#include <cstdint>
#include <memory>

namespace pz::Utils
{
class BroadcasterBase;

// Silences one broadcaster while it lives: notifications sent meanwhile are dropped, not replayed.
class NotificationSuspender
{
public:
    explicit NotificationSuspender(BroadcasterBase& broadcaster);
    // A null broadcaster gives a suspender that holds nothing.
    explicit NotificationSuspender(BroadcasterBase* broadcaster);
    ~NotificationSuspender();

    NotificationSuspender(const NotificationSuspender&) = delete;
    NotificationSuspender& operator=(const NotificationSuspender&) = delete;

private:
    friend struct EndNotificationScope;

    BroadcasterBase* broadcaster;
    bool active;
};

// A batch of changes announced by one opening and one closing hint; see
// Broadcaster<Hint>::BeginNotificationScope.
class NotificationScope
{
public:
    NotificationScope(BroadcasterBase& broadcaster, int32_t openingHint, int32_t closingHint);

    NotificationScope(const NotificationScope&) = delete;
    NotificationScope& operator=(const NotificationScope&) = delete;

private:
    friend struct EndNotificationScope;

    BroadcasterBase* broadcaster;
    int32_t closingHint;
    std::unique_ptr<NotificationSuspender> suspender;
};

// Closes a scope: lifts its suspension, sends the closing hint, frees the scope.
struct EndNotificationScope
{
    void operator()(NotificationScope* scope) const;
};

using NotificationScopePtr = std::unique_ptr<NotificationScope, EndNotificationScope>;
} // namespace pz::Utils
