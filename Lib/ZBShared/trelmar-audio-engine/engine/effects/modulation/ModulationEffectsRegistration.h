#pragma once

#include "effects/framework/EffectRegistry.h"

#include <vector>

// Adds the creators of the chorus and the vocal doubler to the registry's built-in table.
void addModulationEffects (std::vector<EffectRegistry::Entry>& entries);
