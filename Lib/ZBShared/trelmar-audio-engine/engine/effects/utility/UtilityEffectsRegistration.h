#pragma once

#include "effects/framework/EffectRegistry.h"

#include <vector>

// Adds the creators of the level, polarity and stereo-image effects to the registry's built-in table.
void addUtilityEffects (std::vector<EffectRegistry::Entry>& entries);
