#include "effects/common/EffectCommon.h"

#include "core/MusicUtils.h"
#include "effects/framework/NumberText.h"
#include "effects/metadata/EffectMetadata.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

namespace fx
{
float parseFloat (std::string_view text) noexcept
{
    return static_cast<float> (zb::numtext::parseLeadingDouble (text));
}

int32_t parseInt (std::string_view text) noexcept
{
    size_t i = 0;
    while (i < text.size() && std::isspace (static_cast<unsigned char> (text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<int64_t> (INT32_MAX) + 1)
            break; // saturates below instead of overflowing
    }
    if (negative)
        value = -value;
    return static_cast<int32_t> (std::clamp<int64_t> (value, INT32_MIN, INT32_MAX));
}

bool parseBoolLoose (std::string_view text) noexcept
{
    if (text.size() == 4 && std::tolower (static_cast<unsigned char> (text[0])) == 't'
        && std::tolower (static_cast<unsigned char> (text[1])) == 'r'
        && std::tolower (static_cast<unsigned char> (text[2])) == 'u'
        && std::tolower (static_cast<unsigned char> (text[3])) == 'e')
        return true;
    return ! text.empty() && parseInt (text) != 0;
}

float dbToLinear (double db) noexcept
{
    return static_cast<float> (std::pow (10.0, db / 20.0));
}

double getMaxSyncDelaySecs (const EffectMetadata& metadata, const std::string& beatParamSlug)
{
    const auto it = std::find_if (metadata.enumParams.begin(), metadata.enumParams.end(),
                                  [&] (const auto& p) { return p.slug == beatParamSlug; });
    if (it == metadata.enumParams.end())
        return 0.0;
    // The slowest tempo and a long bar give the longest time any option can ask for.
    const zb::TimeSignature timeSig { 6, 1 };
    double longest = 0.0;
    for (const auto& choice : it->choices)
        longest = std::max (longest, MusicUtils::snapToSeconds (MusicUtils::slugToSnap (choice.slug), 40.0, timeSig));
    return longest;
}
} // namespace fx
