#include "Engine/Source/DropoutNotice.h"

#include "Notifications/AppNotificationController.h"

#include <atomic>

namespace pryx
{
namespace
{
// One fixed id for every dropout notice.
const juce::Uuid& DropoutNoticeId()
{
    static const juce::Uuid id("5d0c7a3e-91b4-4f62-a8d7-3c2e6b1f0a94");
    return id;
}

std::atomic<bool> firstDropoutNotice { true };
} // namespace

void PostDropoutNotice(AppNotificationController& controller, std::function<void()> showAudioPreferences)
{
    auto notice = controller.CreateNotification();
    if (notice == nullptr)
        return;
    notice->SetId(DropoutNoticeId());
    notice->SetKind(1);
    notice->SetTitle("Audio Dropout");
    notice->SetMessage("Something caused the audio system to glitch. In Preferences, you can try setting the "
                       "'Audio Buffer Size' to a higher value to help prevent future dropouts.");
    if (auto action = notice->AddAction())
    {
        action->SetLabel("Adjust Audio Preferences...");
        action->SetCallback(std::move(showAudioPreferences));
    }
    const bool bringForward = firstDropoutNotice.exchange(false);
    controller.PostNotification(notice, bringForward, false);
}
} // namespace pryx
