#pragma once

// What audio and instrument tracks ask of the running program: the track auto-arm armed (so a save
// does not store that arm), whether recording is engaged, and the track selection.
#include "Model/ITrackKindServices.h"

#include <memory>

namespace pryx
{
// Reaches the controllers through the top controller at each call; every answer holds while a
// controller is missing. Install it with SetTrackKindServices once the controllers exist.
std::shared_ptr<ITrackKindServices> MakeProgramTrackKindServices();
} // namespace pryx
