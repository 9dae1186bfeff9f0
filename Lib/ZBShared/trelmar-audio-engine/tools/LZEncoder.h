#pragma once

#include <cstdint>
#include <vector>

// Encoder for the engine's LZ resource format: marker 0x00, back-references of 4 or more bytes,
// distances below 100000, varints of at most three bytes.
std::vector<uint8_t> lzCompress(const std::vector<uint8_t>& input);
