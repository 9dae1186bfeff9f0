#pragma once

// The data exchange a Persist function receives: each Xfer moves one field between memory and the
// stream, writing when saving and reading into the same field when loading.
#include "UlvoBasicStream.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace pz::UlvoPersist
{
class UlvoPersistStream;

// Persistence stops at the first failing field; there is no switch to carry on past a failure.
inline constexpr bool KeepGoingOnError = false;

class UlvoPersistDDX
{
public:
    UlvoPersistDDX(IBasicStream* stream, bool saving, bool clearModified);
    // A measuring exchange: the counting stream is the stream as well.
    UlvoPersistDDX(UlvoNullWriteStream* countingStream, bool saving, bool clearModified);
    ~UlvoPersistDDX();

    UlvoPersistDDX(const UlvoPersistDDX&) = delete;
    UlvoPersistDDX& operator=(const UlvoPersistDDX&) = delete;

    bool IsSaving() const noexcept { return saving; }
    bool GetClearModified() const noexcept { return clearModified; }
    IBasicStream* GetStream() const noexcept { return stream; }
    UlvoNullWriteStream* GetCountingStream() const noexcept { return countingStream; }

    Result Xfer(uint8_t& value);
    Result Xfer(int8_t& value);
    // One byte; any non-zero byte reads as true.
    Result Xfer(bool& value);
    Result Xfer(int16_t& value);
    Result Xfer(uint16_t& value);
    Result Xfer(int32_t& value);
    Result Xfer(uint32_t& value);
    Result Xfer(float& value);
    Result Xfer(double& value);
    Result Xfer(int64_t& value);
    Result Xfer(uint64_t& value);
    // Exactly byteCount bytes as they are in memory.
    Result Xfer(uint64_t byteCount, void* data);
    // u32 length of the text plus one (0 when empty), the text, a 0 byte.
    Result Xfer(std::string& text);
    // Stored as UTF-8 in the byte-string form; a stored text that is not valid UTF-8 fails the field.
    Result Xfer(juce::String& text);
    // A complete chunk written and read by the child itself, with its hooks called around it.
    Result Xfer(UlvoPersistStream* child);
    Result Xfer(UlvoPersistStream& child) { return Xfer(&child); }

private:
    Result XferBytes(void* data, uint64_t byteCount);
    // Reads a byte string into out; the length is bounded by the bytes the stream still holds.
    Result LoadByteString(std::string& out);

    IBasicStream* stream = nullptr;
    UlvoNullWriteStream* countingStream = nullptr;
    bool saving = false;
    bool clearModified = false;
};
} // namespace pz::UlvoPersist
