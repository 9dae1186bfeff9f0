#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Decodes FLAC bytes into interleaved floats (samples scaled by 1 / 2^(bits-1)). False when the bytes
// are not a complete FLAC stream; the outputs are then empty and 0.
bool decodeFlacBytes(const uint8_t* data, size_t size, std::vector<float>& samples, int32_t& sampleRate,
                     int32_t& numChannels);

// Decodes the built-in resource `name` + ".flac". False (after a report) when the resource is missing
// or its bytes do not decode.
bool getBundledAudio(const std::string& name, std::vector<float>& samples, int32_t& sampleRate, int32_t& numChannels);
