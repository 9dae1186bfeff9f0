#pragma once

// The in-app notice that tells the user audio dropped out and offers the audio preferences.
#include <functional>

namespace pryx
{
class AppNotificationController;

// Posts the notice on the message thread; every dropout notice shares one id, so a newer one
// replaces the older in the list. Only the first notice of the program run brings the list
// forward. showAudioPreferences runs when the user picks the notice's action; may be empty.
void PostDropoutNotice(AppNotificationController& controller, std::function<void()> showAudioPreferences);
} // namespace pryx
