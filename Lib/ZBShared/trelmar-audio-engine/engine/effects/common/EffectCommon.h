#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct EffectMetadata;

// What the built-in effects share: reading the value texts the framework hands to setParam
// (always printed in the C locale), recognising parameter slugs, and sizing beat-synced delays.
namespace fx
{
// 32-bit FNV-1a over the slug's bytes, each byte sign-widened (slugs are ASCII, so this never matters).
constexpr uint32_t slugHash (std::string_view slug) noexcept
{
    uint32_t hash = 2166136261u;
    for (char c : slug)
    {
        hash ^= static_cast<uint32_t> (static_cast<int32_t> (static_cast<int8_t> (c)));
        hash *= 16777619u;
    }
    return hash;
}

// "%f" text to a 32-bit float; a text without a number gives 0.
float parseFloat (std::string_view text) noexcept;
// A whole number read like atoi: "8.000000" is 8; a text without a number gives 0.
int32_t parseInt (std::string_view text) noexcept;
// The exact form: true only for "true".
inline bool parseBoolExact (std::string_view text) noexcept { return text == "true"; }
// The engine's text-to-boolean conversion: "true" in any letter case, or a leading non-zero integer.
bool parseBoolLoose (std::string_view text) noexcept;

// 10^(dB / 20), computed in double and stored as a float.
float dbToLinear (double db) noexcept;

// Longest note value offered by an enum parameter of beat-synced times, in seconds at 40 bpm and 6/1;
// 0 when the parameter is absent or has no options.
double getMaxSyncDelaySecs (const EffectMetadata& metadata, const std::string& beatParamSlug);
} // namespace fx
