#pragma once

// The alert beep and the count of message boxes that must stay silent. JUCE 7 keeps no such
// count, so our message boxes hold a ScopedAlertSuppression while they are up. Message thread only.
#include <functional>

namespace pz::View::Presentation
{
int GetAlertSuppressionCount();

class ScopedAlertSuppression
{
public:
    ScopedAlertSuppression();
    ~ScopedAlertSuppression();
    ScopedAlertSuppression(const ScopedAlertSuppression&) = delete;
    ScopedAlertSuppression& operator=(const ScopedAlertSuppression&) = delete;
};

// The sound the look and feel plays; empty means the system's default beep. Returns the one it
// replaces, so a caller can put it back.
using AlertBeep = std::function<void()>;
AlertBeep SetAlertBeep(AlertBeep beep);
const AlertBeep& GetAlertBeep();
} // namespace pz::View::Presentation
