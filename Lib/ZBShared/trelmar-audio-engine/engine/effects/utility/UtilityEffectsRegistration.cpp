#include "effects/utility/UtilityEffectsRegistration.h"

#include "effects/utility/GainEffect.h"
#include "effects/utility/PolarityEffect.h"
#include "effects/utility/UtilityEffects.h"

#include <memory>

void addUtilityEffects (std::vector<EffectRegistry::Entry>& entries)
{
    entries.emplace_back ("gain", [] { return std::make_shared<GainEffect>(); });
    entries.emplace_back ("gain2", [] { return std::make_shared<GainEffect>(); });
    entries.emplace_back ("polarity", [] { return std::make_shared<PolarityEffect>(); });
    entries.emplace_back ("midSide", [] { return std::make_shared<MidSideEffect>(); });
    entries.emplace_back ("channelUtil", [] { return std::make_shared<ChannelUtilityEffect>(); });
    entries.emplace_back ("msSpreader", [] { return std::make_shared<MSSpreaderEffect>(); });
}
