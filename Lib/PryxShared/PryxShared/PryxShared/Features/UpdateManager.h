#pragma once

// The update manager. No update check exists yet: it holds the choice of the test endpoint, its
// listeners and the download manager that will fetch the builds it offers.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace pz::Features
{
namespace Download
{
class DownloadManager;
}

class UpdateManager
{
public:
    // One build offered by the update service.
    struct BuildInfo
    {
        int kind = 0;  // 0 beta, 1 early access, 2 release, 3 add-on
        std::string id;
        int comparisonState = 0;
        std::string download;
        std::string version;
        std::string name;
        std::string latestVersion;
        std::vector<std::string> changeLog;
    };

    // Receives the results of update checks, on the message thread.
    class UpdateManagerListener
    {
    public:
        virtual ~UpdateManagerListener() = default;

        // Stores the installed version in the record; answers whether the record takes part in the check.
        virtual bool GetInstalledVersion(BuildInfo& build, bool force) { return false; }
        virtual void OnUpdateCheckCompleted(const BuildInfo& build, bool updateAvailable, bool userInitiated) {}
        virtual void OnAllUpdateChecksComplete() {}
    };

    static UpdateManager& GetInstance();

    UpdateManager(const UpdateManager&) = delete;
    UpdateManager& operator=(const UpdateManager&) = delete;

    // Answers the previous value.
    bool SetUseTestEndpoint(bool use) { return useTestEndpoint.exchange(use); }
    bool GetUseTestEndpoint() const { return useTestEndpoint; }

    // Adding a listener twice registers it once; null is ignored.
    void AddListener(UpdateManagerListener* listener);
    void RemoveListener(UpdateManagerListener* listener);
    bool HasListener(const UpdateManagerListener* listener) const;

    // Not owned; null takes it away.
    void SetDownloadManager(Download::DownloadManager* manager) { downloadManager = manager; }
    Download::DownloadManager* GetDownloadManager() const { return downloadManager; }

private:
    UpdateManager() = default;

    std::atomic<bool> useTestEndpoint { false };
    std::atomic<Download::DownloadManager*> downloadManager { nullptr };

    mutable std::mutex listenerLock;
    std::vector<UpdateManagerListener*> listeners;
};
} // namespace pz::Features
