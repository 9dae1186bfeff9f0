#pragma once

#include "effects/framework/EffectRegistry.h"

#include <vector>

// Adds the creators of the filter echo to the registry's built-in table.
void addDelayEffects (std::vector<EffectRegistry::Entry>& entries);
