#pragma once

// Queued file downloads with their workers. Transfers are not built yet: the manager never
// has anything queued; shutting it down stops it for good.
#include "PryxShared/Utils/Broadcaster.h"

#include <atomic>
#include <cstdint>

namespace pz::Features::Download
{
enum DownloadManagerHint : int32_t
{
    DownloadManagerHint_Queued = 0,
    DownloadManagerHint_Progress = 1,
    DownloadManagerHint_Finished = 2,
};

// The payload of every download-manager notification.
struct DownloadActivityData
{
    int32_t status = 0;  // 1: the transfer succeeded
    int32_t kind = 0;    // 2: a product update
};

class DownloadManager : public pz::Utils::Broadcaster<DownloadManagerHint>
{
public:
    DownloadManager();
    ~DownloadManager() override;

    DownloadManager(const DownloadManager&) = delete;
    DownloadManager& operator=(const DownloadManager&) = delete;

    // Stops the transfers and joins the workers; later calls do nothing.
    void Shutdown();
    bool IsShutDown() const { return shutDown; }

private:
    std::atomic<bool> shutDown { false };
};
} // namespace pz::Features::Download
