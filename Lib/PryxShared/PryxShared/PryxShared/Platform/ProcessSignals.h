#pragma once

#include <functional>

namespace pz::Platform
{
// Turns SIGTERM and SIGINT into a call on the message thread, so that a session logout or Ctrl+C
// in a terminal asks the program to quit the same way its window's close button does.
// The handler only writes to a pipe; a watcher thread posts the call with MessageManager::callAsync.
class ProcessSignals
{
public:
    // Installs the handlers (replacing an earlier installation). onQuitRequest runs on the message
    // thread, once per signal received.
    static bool Install(std::function<void()> onQuitRequest);
    // Restores the previous handlers and stops the watcher; safe to call when nothing is installed.
    static void Uninstall();
};
} // namespace pz::Platform
