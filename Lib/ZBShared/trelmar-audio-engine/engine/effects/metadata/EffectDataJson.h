#pragma once

#include "effects/metadata/EffectData.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// The effect-chain state JSON: always an array of effect objects with
// "slug", "bypass", "params", optional "automation" and "uniqueId".
// Reading is zb::EffectMetadataManager::jsonToEffectData.
nlohmann::json effectDataToJson (const std::vector<zb::EffectData>& effectData, bool includeUniqueId);

// effectDataToJson(effectData, true) in compact form.
std::string effectDataToJsonString (const std::vector<zb::EffectData>& effectData);
