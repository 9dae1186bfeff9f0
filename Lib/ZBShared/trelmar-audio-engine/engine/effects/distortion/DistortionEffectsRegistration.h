#pragma once

#include "effects/framework/EffectRegistry.h"

#include <vector>

// Adds the creators of the overdrive to the registry's built-in table.
void addDistortionEffects (std::vector<EffectRegistry::Entry>& entries);
