#pragma once

// Base of the start screen controllers: the tab lists it fills, the download manager it listens
// to, and the one controller that is current. Content work is not built yet; the lists stay empty.
#include <juce_core/juce_core.h>

#include <map>
#include <mutex>

namespace pz::Features::Download
{
class DownloadManager;
}

namespace pz::Features::StartScreen
{
class StartScreenControllerBase
{
public:
    StartScreenControllerBase();
    virtual ~StartScreenControllerBase();

    StartScreenControllerBase(const StartScreenControllerBase&) = delete;
    StartScreenControllerBase& operator=(const StartScreenControllerBase&) = delete;

    // Empties the list of the tab, creating it when it is new.
    void ResetTabList(const juce::String& tabId);
    bool HasTabList(const juce::String& tabId) const;
    int GetTabItemCount(const juce::String& tabId) const;

    // The download manager whose notifications it follows; null takes it away.
    void SetBroadcaster(pz::Features::Download::DownloadManager* downloadManager);
    pz::Features::Download::DownloadManager* GetBroadcaster() const;

    static void SetCurrent(StartScreenControllerBase* controller);
    static StartScreenControllerBase* GetCurrent();

private:
    mutable std::mutex listsMutex;
    std::map<juce::String, juce::StringArray> tabLists;
    pz::Features::Download::DownloadManager* broadcaster = nullptr;
};
} // namespace pz::Features::StartScreen
