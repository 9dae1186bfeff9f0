#pragma once

// Random-access byte streams that persisted objects are written to and read from.
#include "PryxShared/Utils/Result.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pz::UlvoPersist
{
// Every integer in a persisted stream is little-endian; fields are copied as they are in memory.
static_assert(std::endian::native == std::endian::little, "persisted streams assume a little-endian host");

class IPersistTOC;

class IBasicStream
{
public:
    virtual ~IBasicStream() = default;

    // Reads exactly count bytes at the position and advances; on failure the position is unchanged.
    virtual Result Read(void* destination, uint64_t count) = 0;
    virtual Result Write(const void* source, uint64_t count) = 0;
    virtual Result Seek(uint64_t position) = 0;
    virtual Result Tell(uint64_t* position) = 0;
    virtual Result Size(uint64_t* size) = 0;

    // The table of contents a file stream carries; other streams have none.
    virtual IPersistTOC* GetTableOfContents() { return nullptr; }

    // Write, Tell and the patch of bytes already written, straight into the stream's memory when it
    // has opened a window there: a save makes several of these calls for every field.
    Result Append(const void* source, uint64_t count)
    {
        if (windowEnd != nullptr && source != nullptr && count <= static_cast<uint64_t>(windowEnd - windowCursor))
        {
            std::memcpy(windowCursor, source, static_cast<size_t>(count));
            windowCursor += count;
            return Result_Success;
        }
        return Write(source, count);
    }
    Result Position(uint64_t* position)
    {
        if (windowEnd != nullptr && position != nullptr)
        {
            *position = static_cast<uint64_t>(windowCursor - windowBase);
            return Result_Success;
        }
        return Tell(position);
    }
    // Overwrites count bytes at offset, before the position, and leaves the position as it was.
    Result Patch(uint64_t offset, const void* source, uint64_t count);

protected:
    // A stream holding its bytes in one block may let writes land there directly: base is the
    // block's start, cursor the position, end the block's capacity; a null end keeps the window
    // shut. The stream takes the cursor as its position and the furthest byte written as its end
    // in every call of its own.
    uint8_t* windowBase = nullptr;
    uint8_t* windowCursor = nullptr;
    uint8_t* windowEnd = nullptr;
};

// Bytes between the position and the end; fails on streams that cannot report their size.
Result BytesLeft(IBasicStream& stream, uint64_t* left);

// Whether a count read from a stream can be true: not negative, and each item taking at least
// minimumBytesEach still fits in the bytes left. Checked before anything is made for the items.
bool CountFits(IBasicStream* stream, int64_t count, uint64_t minimumBytesEach);

// Reads the size and id of the chunk that starts at the position and goes back there. False when
// the stream ends before a whole header or the size runs past the end.
bool PeekChunkHeader(IBasicStream& stream, uint64_t& chunkSize, uint32_t& chunkId);

// Stores nothing and only counts: the high-water mark is the length the writes would have produced.
class UlvoNullWriteStream final : public IBasicStream
{
public:
    Result Read(void* destination, uint64_t count) override;
    Result Write(const void* source, uint64_t count) override;
    Result Seek(uint64_t position) override;
    Result Tell(uint64_t* position) override;
    Result Size(uint64_t* size) override;

    uint64_t GetHighWaterMark() const noexcept { return highWaterMark; }

private:
    uint64_t position = 0;
    uint64_t highWaterMark = 0;
};

// A stream over a growable block of memory; the owner reads the bytes after saving or fills them
// before loading.
class UlvoMemoryStream final : public IBasicStream
{
public:
    UlvoMemoryStream() = default;
    explicit UlvoMemoryStream(std::vector<uint8_t> initialBytes) : bytes(std::move(initialBytes)) {}

    Result Read(void* destination, uint64_t count) override;
    Result Write(const void* source, uint64_t count) override;
    Result Seek(uint64_t position) override;
    Result Tell(uint64_t* position) override;
    Result Size(uint64_t* size) override;

    std::vector<uint8_t>& GetBuffer() noexcept { return bytes; }
    const std::vector<uint8_t>& GetBuffer() const noexcept { return bytes; }

private:
    uint64_t position = 0;
    std::vector<uint8_t> bytes;
};
} // namespace pz::UlvoPersist
