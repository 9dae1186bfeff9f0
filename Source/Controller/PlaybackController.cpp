#include "Controller/PlaybackController.h"

namespace pryx
{
PlaybackController::PlaybackController(PryxController& ownerController)
    : pz::Utils::Listener<EControllerHint>(DeliveryDirect), owner(ownerController)
{
}

PlaybackController::~PlaybackController() = default;

bool PlaybackController::IsRecording(bool includeSampler) const
{
    return recording || (includeSampler && samplerRecording);
}
void PlaybackController::onNotification(const pz::Utils::Notification<EControllerHint>&) {}
} // namespace pryx
