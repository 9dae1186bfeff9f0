#pragma once

#include <cstdint>

namespace pryx::View
{
// The tracks view's filter: which track kinds it shows (1 audio, 2 instrument, 4 folder, 8 bus)
// and whether the main bus is shown.
struct TrackKindFilter
{
    int32_t kindMask = 1 | 2 | 4 | 8;
    bool showMainBus = false;

    void IncludeKind(int32_t kind) noexcept { kindMask |= kind; }
    bool Includes(int32_t kinds) const noexcept { return (kindMask & kinds) != 0; }
};
} // namespace pryx::View
