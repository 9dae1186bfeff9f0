#pragma once

#include "PryxShared/Utils/Result.h"

#include <cstdint>

namespace pz::UlvoPersist
{
// Where each indexed object's chunk starts, keyed by chunk id and the instance number that counts
// the objects of that id in saving order.
class IPersistTOC
{
public:
    virtual ~IPersistTOC() = default;

    // Mode 1 loads and skips indexed objects through the table; any other mode reads them in order.
    virtual Result SetMode(int32_t mode) = 0;
    virtual Result GetMode(int32_t* mode) = 0;
    virtual Result Find(uint32_t chunkId, uint32_t instance, uint64_t* offset) = 0;
    virtual Result Add(uint32_t chunkId, uint64_t offset, uint32_t* instance) = 0;
    virtual Result Remove(uint32_t chunkId, uint32_t instance) = 0;
    virtual Result Clear() = 0;
    // Hands out the chunk id's next instance number.
    virtual Result ClaimInstance(uint32_t chunkId, uint32_t* instance) = 0;
    virtual Result ResetInstance(uint32_t chunkId) = 0;
};
} // namespace pz::UlvoPersist
