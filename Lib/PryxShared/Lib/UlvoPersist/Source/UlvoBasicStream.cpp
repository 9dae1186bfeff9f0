#include "UlvoBasicStream.h"

#include <algorithm>
#include <cstring>

namespace pz::UlvoPersist
{
Result BytesLeft(IBasicStream& stream, uint64_t* left)
{
    uint64_t position = 0, size = 0;
    if (const auto r = stream.Tell(&position); r != Result_Success)
        return r;
    if (const auto r = stream.Size(&size); r != Result_Success)
        return r;
    *left = size > position ? size - position : 0;
    return Result_Success;
}

bool CountFits(IBasicStream* stream, int64_t count, uint64_t minimumBytesEach)
{
    uint64_t left = 0;
    return count >= 0 && stream != nullptr && minimumBytesEach > 0 && BytesLeft(*stream, &left) == Result_Success
           && static_cast<uint64_t>(count) <= left / minimumBytesEach;
}

bool PeekChunkHeader(IBasicStream& stream, uint64_t& chunkSize, uint32_t& chunkId)
{
    // A chunk header is the 8-byte size, the 4-byte id and the 2-byte version.
    constexpr uint64_t headerSize = 14;
    uint64_t start = 0;
    uint64_t left = 0;
    if (stream.Tell(&start) != Result_Success || BytesLeft(stream, &left) != Result_Success || left < headerSize)
        return false;
    const bool read = stream.Read(&chunkSize, sizeof chunkSize) == Result_Success && stream.Read(&chunkId, sizeof chunkId) == Result_Success;
    stream.Seek(start);
    return read && chunkSize >= headerSize && chunkSize <= left;
}

Result IBasicStream::Patch(uint64_t offset, const void* source, uint64_t count)
{
    if (windowEnd != nullptr && source != nullptr && offset <= static_cast<uint64_t>(windowCursor - windowBase)
        && count <= static_cast<uint64_t>(windowCursor - windowBase) - offset)
    {
        std::memcpy(windowBase + offset, source, static_cast<size_t>(count));
        return Result_Success;
    }
    uint64_t end = 0;
    if (const auto r = Tell(&end); r != Result_Success)
        return r;
    if (const auto r = Seek(offset); r != Result_Success)
        return r;
    if (const auto r = Write(source, count); r != Result_Success)
        return r;
    return Seek(end);
}

Result UlvoNullWriteStream::Read(void*, uint64_t) { return Result_NotImpl; }

Result UlvoNullWriteStream::Write(const void*, uint64_t count)
{
    position += count;
    highWaterMark = std::max(highWaterMark, position);
    return Result_Success;
}

Result UlvoNullWriteStream::Seek(uint64_t newPosition)
{
    position = newPosition;
    highWaterMark = std::max(highWaterMark, position);
    return Result_Success;
}

Result UlvoNullWriteStream::Tell(uint64_t* out)
{
    if (out == nullptr)
        return Result_Error;
    *out = position;
    return Result_Success;
}

Result UlvoNullWriteStream::Size(uint64_t*) { return Result_NotImpl; }

Result UlvoMemoryStream::Read(void* destination, uint64_t count)
{
    if (count == 0)
        return Result_Success;
    if (destination == nullptr || position > bytes.size() || count > bytes.size() - position)
        return Result_Error;
    std::memcpy(destination, bytes.data() + position, static_cast<size_t>(count));
    position += count;
    return Result_Success;
}

Result UlvoMemoryStream::Write(const void* source, uint64_t count)
{
    if (source == nullptr)
        return Result_Error;
    if (count == 0)
        return Result_Success;
    const uint64_t end = position + count;
    if (end < position || end > bytes.max_size())
        return Result_Error;
    const auto* from = static_cast<const uint8_t*>(source);
    if (position == bytes.size())
        bytes.insert(bytes.end(), from, from + count); // appending: no zero-fill before the copy
    else
    {
        if (end > bytes.size())
            bytes.resize(static_cast<size_t>(end)); // zero-fills any gap before the position
        std::memcpy(bytes.data() + position, from, static_cast<size_t>(count));
    }
    position = end;
    return Result_Success;
}

Result UlvoMemoryStream::Seek(uint64_t newPosition)
{
    if (newPosition > bytes.size())
        return Result_OutOfRange;
    position = newPosition;
    return Result_Success;
}

Result UlvoMemoryStream::Tell(uint64_t* out)
{
    if (out == nullptr)
        return Result_Error;
    *out = position;
    return Result_Success;
}

Result UlvoMemoryStream::Size(uint64_t* out)
{
    if (out == nullptr)
        return Result_Error;
    *out = bytes.size();
    return Result_Success;
}
} // namespace pz::UlvoPersist
