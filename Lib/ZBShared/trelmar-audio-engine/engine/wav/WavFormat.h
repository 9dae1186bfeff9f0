#pragma once

// The WAVE layout the engine writes (one 44-byte header, then interleaved little-endian samples) and
// reads (integer PCM 8/16/24/32 or IEEE float 32/64, plain or extensible, mono or stereo, 8000-384000 Hz,
// "fmt " and "data" found among any other chunks), and the coding of samples to and from float.

#include <cstdint>
#include <istream>
#include <ostream>

inline constexpr uint16_t WAVE_FORMAT_PCM = 1;
inline constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
inline constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;
inline constexpr int32_t MIN_SUPPORTED_SAMPLE_RATE = 8000;
inline constexpr int32_t MAX_SUPPORTED_SAMPLE_RATE = 384000;
inline constexpr int32_t WAV_HEADER_SIZE = 44;

// Four characters read as a little-endian 32-bit number, as chunk ids are compared.
constexpr uint32_t wavChunkId(const char (&id)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(id[0])) | (static_cast<uint32_t>(static_cast<uint8_t>(id[1])) << 8)
           | (static_cast<uint32_t>(static_cast<uint8_t>(id[2])) << 16)
           | (static_cast<uint32_t>(static_cast<uint8_t>(id[3])) << 24);
}

// Writes the 44-byte header at the stream's position; numSamples counts frames.
std::ostream& writeWavHeader(std::ostream& stream, uint16_t audioFormat, int32_t sampleRate, int32_t numSamples,
                             uint16_t numChannels, uint16_t bitsPerSample);

// Parses a header from the stream's position; on success the stream stands at the first data byte.
// Outputs are written as they are read, so a failed parse may leave some of them set. The frame count is
// the header's claim: callers bound it by the bytes present.
bool readWavHeader(std::istream& stream, uint16_t& audioFormat, int32_t& sampleRate, int32_t& numFrames,
                   int16_t& numChannels, int16_t& bitsPerSample);

// Size of the chunk with that id, the stream standing at its first byte; 0 when not found within 100 chunks.
uint32_t findWavChunk(std::istream& stream, uint32_t chunkId);

bool formatComboIsSupported(uint16_t audioFormat, int32_t bitsPerSample);

// numSamples counts single samples (frames x channels); nothing happens for 0 or less.
void PCMFloat32_to_PCMRaw(const float* src, uint16_t audioFormat, int32_t bitsPerSample, uint8_t* dst, int32_t numSamples);
void PCMRaw_to_PCMfloat32(const uint8_t* src, uint16_t audioFormat, int32_t bitsPerSample, float* dst, int32_t numSamples);
