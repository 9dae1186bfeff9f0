#pragma once

#include "effects/framework/EffectRegistry.h"

#include <vector>

// Adds the creators of the multi filter and the three-band equalisers to the registry's built-in table.
void addEqEffects (std::vector<EffectRegistry::Entry>& entries);
