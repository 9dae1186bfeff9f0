#include "Controller/ControllerLifecycleLog.h"

#include <atomic>
#include <mutex>

namespace pryx::ControllerLifecycleLog
{
namespace
{
std::atomic<bool> enabledFlag { false };
std::mutex entriesMutex;
std::vector<std::string> entries;
} // namespace

void SetEnabled(bool enabled)
{
    enabledFlag = enabled;
    if (! enabled)
    {
        const std::lock_guard<std::mutex> lock(entriesMutex);
        entries.clear();
    }
}

bool IsEnabled() { return enabledFlag; }

void Record(const char* name, bool created)
{
    if (! enabledFlag)
        return;
    const std::lock_guard<std::mutex> lock(entriesMutex);
    std::string entry(1, created ? '+' : '-');
    entry += name;
    entries.push_back(std::move(entry));
}

std::vector<std::string> Take()
{
    const std::lock_guard<std::mutex> lock(entriesMutex);
    std::vector<std::string> taken;
    taken.swap(entries);
    return taken;
}
} // namespace pryx::ControllerLifecycleLog
