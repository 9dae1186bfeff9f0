#pragma once

// The 24 major and minor keys in circle-of-fifths order: entries 0 to 11 the major keys clockwise
// from C, entry 12 + i the relative minor of entry i. Fixed at compile time, read-only.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pz::View::Components::CircleOfFifths
{
struct MusicalKeyEntry
{
    // ASCII letters and underscores; a stored value, never built from the names.
    std::string_view identifier;
    // UTF-8 with U+266F (sharp) and U+266D (flat): measure in characters, not bytes.
    std::string_view shortName;
    std::string_view fullName;
    int32_t mode; // 0 major, 1 minor
};

extern const std::array<MusicalKeyEntry, 24> MusicalKeyTable;

// Keys that share a sector of the circle: entry i and entry half + i.
inline constexpr size_t MusicalKeyTableHalf = 12;

// One key as a key button carries it: owned copies of an entry's fields.
struct KeyInfo
{
    std::string identifier;
    std::string shortName;
    std::string fullName;
    int32_t mode = 0;

    static KeyInfo FromEntry(const MusicalKeyEntry& entry)
    {
        return { std::string(entry.identifier), std::string(entry.shortName), std::string(entry.fullName), entry.mode };
    }
};
} // namespace pz::View::Components::CircleOfFifths
