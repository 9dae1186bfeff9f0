#pragma once

// The online project controller: online project files, sound-bank downloads and the
// project-load progress window. None of the online work exists yet, so its work queue is
// always empty; quitting still goes through the same shutting-down hand-shake.
#include "PryxShared/Utils/Result.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace pryx
{
class PryxController;

class ZBXController
{
public:
    explicit ZBXController(PryxController& owner);
    ~ZBXController();

    ZBXController(const ZBXController&) = delete;
    ZBXController& operator=(const ZBXController&) = delete;

    void SetShuttingDown(bool shuttingDown) { shuttingDownFlag = shuttingDown; }
    bool IsShuttingDown() const { return shuttingDownFlag; }

    // Waits, without time-out, until the work queue reports itself finished.
    void WaitForWorkQueue();

    // The project-load progress window does not exist yet: showing, updating and hiding do nothing.
    void ShowProjectLoadProgress(const juce::File&, bool /*onlineProject*/) {}
    void SetProjectLoadStatus(const juce::String&) {}
    void HideProjectLoadProgress() {}
    // Names of transfers waiting to start; there are none without the online service.
    void ClearPendingTransferNames() {}
    // The interchange and online-project readers are not built: both answer Result_NotImpl.
    pz::Result ImportInterchangeFile(const juce::File& file);
    pz::Result ImportOnlineProject(const juce::File& file);

private:
    std::atomic<bool> shuttingDownFlag { false };
    std::mutex queueMutex;
    std::condition_variable queueCondition;
    int queuedWork = 0;
};
} // namespace pryx
