#include "PryxShared/Features/StartScreen/StartScreenControllerBase.h"

#include <atomic>

namespace pz::Features::StartScreen
{
namespace
{
std::atomic<StartScreenControllerBase*> currentController { nullptr };
}

StartScreenControllerBase::StartScreenControllerBase() = default;

StartScreenControllerBase::~StartScreenControllerBase()
{
    StartScreenControllerBase* self = this;
    currentController.compare_exchange_strong(self, nullptr);
}

void StartScreenControllerBase::ResetTabList(const juce::String& tabId)
{
    const std::lock_guard<std::mutex> lock(listsMutex);
    tabLists[tabId].clear();
}

bool StartScreenControllerBase::HasTabList(const juce::String& tabId) const
{
    const std::lock_guard<std::mutex> lock(listsMutex);
    return tabLists.count(tabId) != 0;
}

int StartScreenControllerBase::GetTabItemCount(const juce::String& tabId) const
{
    const std::lock_guard<std::mutex> lock(listsMutex);
    const auto found = tabLists.find(tabId);
    return found == tabLists.end() ? 0 : found->second.size();
}

void StartScreenControllerBase::SetBroadcaster(pz::Features::Download::DownloadManager* downloadManager)
{
    const std::lock_guard<std::mutex> lock(listsMutex);
    broadcaster = downloadManager;
}

pz::Features::Download::DownloadManager* StartScreenControllerBase::GetBroadcaster() const
{
    const std::lock_guard<std::mutex> lock(listsMutex);
    return broadcaster;
}

void StartScreenControllerBase::SetCurrent(StartScreenControllerBase* controller) { currentController = controller; }

StartScreenControllerBase* StartScreenControllerBase::GetCurrent() { return currentController; }
} // namespace pz::Features::StartScreen
