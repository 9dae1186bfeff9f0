#pragma once

#include "effects/framework/EffectRegistry.h"

#include <vector>

// Adds the creators of the convolution and hybrid reverbs to the registry's built-in table.
void addReverbEffects (std::vector<EffectRegistry::Entry>& entries);
