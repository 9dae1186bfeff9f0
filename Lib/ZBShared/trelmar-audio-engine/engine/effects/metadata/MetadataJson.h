#pragma once

#include "core/ErrorReport.h"
#include "core/Result.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

// Reading helpers of the metadata readers: a missing key gives the fallback,
// a value of the wrong JSON kind throws the library's type error.
namespace metadata_json
{
inline bool has (const nlohmann::json& value, const char* key)
{
    return value.is_object() && value.contains (key);
}

inline std::string textOr (const nlohmann::json& value, const char* key, const std::string& fallback = {})
{
    return has (value, key) ? value.at (key).get<std::string>() : fallback;
}

inline double numberOr (const nlohmann::json& value, const char* key, double fallback = 0.0)
{
    return has (value, key) ? value.at (key).get<double>() : fallback;
}

inline bool boolOr (const nlohmann::json& value, const char* key, bool fallback)
{
    return has (value, key) ? value.at (key).get<bool>() : fallback;
}

inline const nlohmann::json& memberOrNull (const nlohmann::json& value, const char* key)
{
    static const nlohmann::json null;
    return has (value, key) ? value.at (key) : null;
}

// Deepest nesting accepted; the metadata and chain documents need fewer than ten levels.
inline constexpr size_t kMaxJsonDepth = 256;

// Whether arrays and objects nest deeper than the limit (strings are skipped).
inline bool nestsDeeperThan (const std::string& text, size_t maxDepth)
{
    size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return true;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return false;
}

// Parses outside input. The JSON library recurses per nesting level, so a
// hostile document could exhaust the stack: such depth is refused up front.
inline nlohmann::json parse (const std::string& text)
{
    if (nestsDeeperThan (text, kMaxJsonDepth))
        throw std::runtime_error ("JSON nesting deeper than " + std::to_string (kMaxJsonDepth) + " levels");
    return nlohmann::json::parse (text);
}
} // namespace metadata_json

// Failure texts keep at most the first 2023 characters, as the report buffer does.
inline zb::Result metadataFailureText (std::string text)
{
    if (text.size() > zb::kMaxMessageChars)
        text.resize (zb::kMaxMessageChars);
    return zb::Result (false, -1, std::move (text));
}

#define ZB_METADATA_FAILURE(...) metadataFailureText (::zb::formatCLocale (__VA_ARGS__))
