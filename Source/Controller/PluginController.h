#pragma once

// Plug-in hosting and scanning. Scanning is not built yet: no scan ever runs, but the abort
// request that shutdown makes is kept so a scan task can read it once it exists.
#include <atomic>

namespace pryx
{
class PryxController;

class PluginController
{
public:
    explicit PluginController(PryxController& owner);
    ~PluginController();

    PluginController(const PluginController&) = delete;
    PluginController& operator=(const PluginController&) = delete;

    bool IsScanRunning() const { return scanRunning; }
    // Asks a running scan to stop at its next check.
    void AbortScan() { scanAbort = true; }
    bool IsScanAbortRequested() const { return scanAbort; }

private:
    PryxController& owner;
    std::atomic<bool> scanRunning { false };
    std::atomic<bool> scanAbort { false };
};
} // namespace pryx
