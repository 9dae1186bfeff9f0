#include "PryxShared/Utils/NotificationScope.h"

#include "PryxShared/Utils/BroadcasterBase.h"

namespace pz::Utils
{
NotificationSuspender::NotificationSuspender(BroadcasterBase& b) : NotificationSuspender(&b)
{
}

NotificationSuspender::NotificationSuspender(BroadcasterBase* b) : broadcaster(b), active(b != nullptr)
{
    if (active)
        broadcaster->suspend();
}

NotificationSuspender::~NotificationSuspender()
{
    if (active)
        broadcaster->resume();
}

NotificationScope::NotificationScope(BroadcasterBase& b, int32_t openingHint, int32_t closing)
    : broadcaster(&b), closingHint(closing)
{
    // Sent before this scope silences the broadcaster, so only an outer suspension can drop it.
    broadcaster->broadcastHintValue(openingHint);
    suspender = std::make_unique<NotificationSuspender>(b);
}

void EndNotificationScope::operator()(NotificationScope* scope) const
{
    if (scope == nullptr)
        return;
    const std::unique_ptr<NotificationScope> owned(scope);
    if (scope->suspender != nullptr)
    {
        scope->broadcaster->resume();
        scope->suspender->active = false;
    }
    scope->broadcaster->broadcastHintValue(scope->closingHint);
}
} // namespace pz::Utils
