#pragma once

#include <cstdint>

namespace pryx
{
// Renders one piece of the device block: `offset` and `length` in samples within the block,
// at the position pair (elapsed samples, the play position's raw micro-ticks).
class IBlockRenderer
{
public:
    virtual ~IBlockRenderer() = default;
    virtual void RenderPiece(int64_t offset, int64_t length, int64_t elapsedSamples, int64_t nowUTicks) = 0;
};
} // namespace pryx
