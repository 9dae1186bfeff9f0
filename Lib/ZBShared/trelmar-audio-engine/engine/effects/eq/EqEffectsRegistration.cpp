#include "effects/eq/EqEffectsRegistration.h"

#include "effects/eq/FilterEffects.h"

#include <memory>

void addEqEffects (std::vector<EffectRegistry::Entry>& entries)
{
    entries.emplace_back ("filter", [] { return std::make_shared<FilterEffect>(); });
    entries.emplace_back ("threeBandEq", [] { return std::make_shared<ThreeBandEQEffect>(); });
    entries.emplace_back ("threeBandEq2", [] { return std::make_shared<ThreeBandEQEffect2>(); });
}
