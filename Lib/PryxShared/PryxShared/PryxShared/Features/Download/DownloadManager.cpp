#include "PryxShared/Features/Download/DownloadManager.h"

namespace pz::Features::Download
{
DownloadManager::DownloadManager() = default;

DownloadManager::~DownloadManager() { Shutdown(); }

void DownloadManager::Shutdown() { shutDown = true; }
} // namespace pz::Features::Download
