#pragma once

// Makes processors by kind, as stored chains name them, and copies a processor as its own kind.
// Kinds this build cannot make are skipped in a stream by the size of the chunk that holds them.
#include "Engine/Source/Processor.h"

#include <cstdint>
#include <memory>

namespace pz::UlvoPersist
{
class UlvoPersistDDX;
}

namespace pryx
{
class DSPProcessor;
class IEngineController;

namespace ProcessorFactory
{
// A new, empty processor of a kind that carries its own record (6 hosted plug-in, 11 built-in,
// 2 chain, 8 instrument rack, 9 effect rack) for loading; null for any other kind (a latency proxy is never made from a stream).
std::shared_ptr<DSPProcessor> CreateForKind(int32_t kind, IEngineController& engine);

// A copy of the processor as its own kind (11, 6, 2, 8, 9); null for kinds that cannot be copied.
std::shared_ptr<Processor> Clone(const Processor& source);

// Whether stored chains follow an entry of this kind with the kind's record.
bool KindHasRecord(int32_t kind);

// Reads the record of one stored member of the kind. A kind this build makes is read into a new
// processor (null when its record fails; the stream then stands behind that record). A kind with
// a record it cannot make, or an unknown kind followed by a chunk, is stepped over by the
// chunk's size. Answers the stream's failure, else 0.
pz::Result LoadMember(int32_t kind, IEngineController& engine, pz::UlvoPersist::UlvoPersistDDX& ddx,
                      std::shared_ptr<DSPProcessor>& loaded);

// Steps over the chunk at the stream's position: 0 when done, 1 (position unchanged) when the
// bytes there are no whole chunk.
pz::Result SkipChunk(pz::UlvoPersist::UlvoPersistDDX& ddx);
// Whether the bytes at the position are a chunk header (sane size, printable id) that fits.
bool IsChunkAhead(pz::UlvoPersist::UlvoPersistDDX& ddx);
} // namespace ProcessorFactory
} // namespace pryx
