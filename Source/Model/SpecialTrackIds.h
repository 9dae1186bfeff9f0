#pragma once

// The arranger, lyrics and tempo tracks are not in the project's track list; each is addressed by
// a fixed id wherever a track id is expected (selections, clipboard targets, tempo automation).
#include <juce_core/juce_core.h>

#include <cstdint>

namespace pryx::SpecialTrackIds
{
inline const juce::Uuid& Arranger()
{
    static const juce::Uuid id("aefa93059d24465fb700a6e4ebb61066");
    return id;
}

inline const juce::Uuid& Lyrics()
{
    static const juce::Uuid id("547cc5859ce84aae8603cda8bc108f84");
    return id;
}

inline const juce::Uuid& Tempo()
{
    static const juce::Uuid id("547cc5859ce84aae8700a6e4ebb61066");
    return id;
}

// 6 arranger, 7 lyrics, 8 tempo; 0 for any other id.
inline int32_t KindOf(const juce::Uuid& trackId)
{
    if (trackId == Arranger())
        return 6;
    if (trackId == Lyrics())
        return 7;
    if (trackId == Tempo())
        return 8;
    return 0;
}

// -3 arranger, -2 lyrics, -1 tempo: where a track's index in the project is asked for. 0 for any
// other id, whose index the project knows.
inline int32_t IndexOf(const juce::Uuid& trackId)
{
    switch (KindOf(trackId))
    {
        case 6: return -3;
        case 7: return -2;
        case 8: return -1;
        default: return 0;
    }
}

inline bool IsSpecial(const juce::Uuid& trackId) { return KindOf(trackId) != 0; }
} // namespace pryx::SpecialTrackIds
