#include "Controller/Online/ZBXController.h"

namespace pryx
{
// Nothing of the owner is needed until there is online work to run.
ZBXController::ZBXController(PryxController&) {}
ZBXController::~ZBXController() = default;

void ZBXController::WaitForWorkQueue()
{
    std::unique_lock<std::mutex> lock(queueMutex);
    queueCondition.wait(lock, [this] { return queuedWork == 0; });
}

pz::Result ZBXController::ImportInterchangeFile(const juce::File& file)
{
    juce::Logger::writeToLog("Interchange files cannot be imported yet: " + file.getFullPathName());
    return pz::Result_NotImpl;
}

pz::Result ZBXController::ImportOnlineProject(const juce::File& file)
{
    juce::Logger::writeToLog("Online project files cannot be imported yet: " + file.getFullPathName());
    return pz::Result_NotImpl;
}
} // namespace pryx
