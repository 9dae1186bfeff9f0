#pragma once

#include <cstddef>
#include <cstdint>

namespace zb
{
struct LZDecodeResult
{
    size_t outSize = 0;   // bytes written to the output
    bool corrupt = false; // the stream broke off or pointed outside what it may touch
};

// Decodes the library's byte-oriented LZ stream: byte 0 is the marker M; then literals (any byte but M),
// M 00 for a literal M, and M <varint length> <varint distance> for a back-reference (varints 7 bits a
// byte, most significant group first, high bit = more follows). Never reads outside `in` nor writes
// outside `out`; decoding stops at the first token that would.
LZDecodeResult lzDecompress(const uint8_t* in, size_t inSize, uint8_t* out, size_t outCapacity) noexcept;
} // namespace zb
