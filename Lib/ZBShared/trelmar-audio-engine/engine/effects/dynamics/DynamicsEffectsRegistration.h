#pragma once

#include "effects/framework/EffectRegistry.h"

#include <vector>

// Adds the creators of the compressor and the clean limiter to the registry's built-in table.
void addDynamicsEffects (std::vector<EffectRegistry::Entry>& entries);
