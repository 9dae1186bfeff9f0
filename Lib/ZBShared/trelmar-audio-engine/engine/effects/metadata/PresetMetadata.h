#pragma once

#include "effects/metadata/EffectData.h"

#include <string>
#include <vector>

// A named, ready-made effect chain.
struct PresetMetadata
{
    std::string slug;
    std::string name;
    std::string description;
    std::string picture;
    std::vector<std::string> packs;
    std::vector<zb::EffectData> effects;
    bool isNew = false;
};

// One effect group or preset group; slugs name the members in document order.
struct GroupMetadata
{
    std::string slug;
    std::string name;
    std::string description;
    std::vector<std::string> slugs;
};
