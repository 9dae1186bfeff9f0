#include "effects/dynamics/DynamicsEffectsRegistration.h"

#include "effects/dynamics/CleanLimiterEffect.h"
#include "effects/dynamics/CompressorEffect.h"

#include <memory>

void addDynamicsEffects (std::vector<EffectRegistry::Entry>& entries)
{
    entries.emplace_back ("compressor", [] { return std::make_shared<CompressorEffect>(); });
    entries.emplace_back ("cleanLimiter", [] { return std::make_shared<CleanLimiterEffect>(); });
}
