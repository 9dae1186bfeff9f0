#include "Controller/TrackController.h"

namespace pryx
{
TrackController::TrackController(PryxController& ownerController) : owner(ownerController) {}
TrackController::~TrackController() = default;
} // namespace pryx
