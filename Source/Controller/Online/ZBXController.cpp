#include "Controller/Online/ZBXController.h"

namespace pryx
{
ZBXController::ZBXController(PryxController& ownerController) : owner(ownerController) {}
ZBXController::~ZBXController() = default;

void ZBXController::WaitForWorkQueue()
{
    std::unique_lock<std::mutex> lock(queueMutex);
    queueCondition.wait(lock, [this] { return queuedWork == 0; });
}
} // namespace pryx
