#pragma once

#include <cstdint>
#include <vector>

namespace pryx
{
// The playing arrangement as the clock sees it: where inside a block the play position must jump
// to another section. Called on the audio thread: must neither block nor allocate beyond the
// list's reserved room.
class IArrangementJumps
{
public:
    struct Jump
    {
        int64_t offset = 0; // samples into the block
        int64_t target = 0; // micro-ticks
    };

    virtual ~IArrangementJumps() = default;
    // Fills `jumps` (cleared by the caller) with the jumps of the block of `length` samples that
    // starts `elapsed` samples into playback, in block order; true while an arrangement plays.
    virtual bool GetArrangementJumps(int64_t elapsed, int64_t length, std::vector<Jump>& jumps) = 0;
    // Clears the jump state once the block is rendered.
    virtual void ResetJumps() = 0;
};
} // namespace pryx
