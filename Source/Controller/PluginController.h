#pragma once

// Plug-in hosting and scanning. Owns the built-in plug-in manager and offers its preset look-up to
// the model. Scanning is not built yet: no scan ever runs, but the abort request that shutdown
// makes is kept so a scan task can read it once it exists.
#include <atomic>
#include <memory>

namespace pryx
{
class PryxController;
class ZBPluginManager;
class IBuiltInPresetServices;

class PluginController
{
public:
    explicit PluginController(PryxController& owner);
    ~PluginController();

    PluginController(const PluginController&) = delete;
    PluginController& operator=(const PluginController&) = delete;

    // The built-in plug-in manager, initialised by the constructor.
    std::shared_ptr<ZBPluginManager> GetPluginManager() const { return pluginManager; }

    bool IsScanRunning() const { return scanRunning; }
    // Asks a running scan to stop at its next check.
    void AbortScan() { scanAbort = true; }
    bool IsScanAbortRequested() const { return scanAbort; }

private:
    PryxController& owner;
    std::shared_ptr<ZBPluginManager> pluginManager;
    std::shared_ptr<IBuiltInPresetServices> presetServices;
    std::atomic<bool> scanRunning { false };
    std::atomic<bool> scanAbort { false };
};
} // namespace pryx
