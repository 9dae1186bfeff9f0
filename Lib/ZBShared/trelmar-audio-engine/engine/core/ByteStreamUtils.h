#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

// Big-endian integers and MIDI variable-length numbers on byte streams. Reads throw std::runtime_error
// on a short stream; callers catch.
uint8_t readUInt8(std::istream& in);
uint16_t readUInt16BE(std::istream& in);
uint32_t readUInt32BE(std::istream& in);
uint32_t readVarLen(std::istream& in);

void writeUInt8(std::ostream& out, int value);
void writeUInt16BE(std::ostream& out, int value);
void writeUInt32BE(std::ostream& out, int value);
void writeVarLen(std::ostream& out, uint32_t value);

// Length of the first chunk with this four-character id (big-endian), the stream standing behind its
// 8-byte header; 0 when none is found within 100 chunks.
uint32_t findChunk(std::istream& in, uint32_t chunkId);

void throwIfFalse(bool condition, const std::string& text);

int64_t bpmToMicrosPerQuarter(double bpm);
double microsPerQuarterToBpm(uint32_t microsPerQuarter);

// Bytes left between the read position and the end of a seekable stream; -1 when it cannot be told.
int64_t bytesRemaining(std::istream& in);
