#pragma once

// A process-wide record of the top controller creating and deleting its members, kept only
// while a test has switched it on, so the order of start-up and shutdown can be observed.
#include <string>
#include <vector>

namespace pryx::ControllerLifecycleLog
{
void SetEnabled(bool enabled);
bool IsEnabled();
// Appends "+Name" or "-Name"; does nothing while disabled.
void Record(const char* name, bool created);
// The entries recorded so far, oldest first; the log is emptied.
std::vector<std::string> Take();
} // namespace pryx::ControllerLifecycleLog
