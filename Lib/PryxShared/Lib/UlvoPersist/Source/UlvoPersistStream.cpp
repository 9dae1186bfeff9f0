#include "UlvoPersistStream.h"

#include "IPersistTOC.h"
#include "UlvoPersistObject.h"

#include <cstring>

namespace pz::UlvoPersist
{
namespace
{
#define ULVO_TRY(expression)                                    \
    do                                                          \
    {                                                           \
        const Result tryResult_ = (expression);                 \
        if (tryResult_ != Result_Success)                       \
            return tryResult_;                                  \
    } while (false)

struct ChunkHeaderFields
{
    uint64_t size = 0;
    uint32_t chunkId = 0;
    uint16_t version = 0;
};

Result ReadHeader(IBasicStream& stream, ChunkHeaderFields& header)
{
    if (stream.Read(&header.size, sizeof header.size) != Result_Success
        || stream.Read(&header.chunkId, sizeof header.chunkId) != Result_Success
        || stream.Read(&header.version, sizeof header.version) != Result_Success)
        return Result_Error;
    return Result_Success;
}

Result SeekIfMoved(IBasicStream& stream, uint64_t target)
{
    uint64_t position = 0;
    ULVO_TRY(stream.Tell(&position));
    return position == target ? Result_Success : stream.Seek(target);
}

IPersistTOC* TableInMode1(IBasicStream& stream)
{
    auto* toc = stream.GetTableOfContents();
    int32_t mode = 0;
    if (toc == nullptr || toc->GetMode(&mode) != Result_Success || mode != 1)
        return nullptr;
    return toc;
}
} // namespace

Result UlvoChunkHeader::WriteChunkHeader(uint16_t newVersion, uint32_t newChunkId)
{
    if (stream == nullptr)
        return Result_Param;
    ULVO_TRY(stream->Position(&startOffset));
    chunkId = newChunkId;
    version = newVersion;
    // The size is patched by Finish; the header goes out in one write.
    runningSize = 8;
    uint8_t header[ChunkHeaderSize];
    static_assert(ChunkHeaderSize == sizeof runningSize + sizeof chunkId + sizeof version);
    std::memcpy(header, &runningSize, sizeof runningSize);
    std::memcpy(header + sizeof runningSize, &chunkId, sizeof chunkId);
    std::memcpy(header + sizeof runningSize + sizeof chunkId, &version, sizeof version);
    ULVO_TRY(stream->Append(header, sizeof header));
    runningSize = ChunkHeaderSize;
    return Result_Success;
}

Result UlvoChunkHeader::Finish()
{
    if (stream == nullptr)
        return Result_Param;
    uint64_t end = 0;
    ULVO_TRY(stream->Position(&end));
    if (end < startOffset || runningSize != end - startOffset)
        return Result_BadWrite;
    return stream->Patch(startOffset, &runningSize, sizeof runningSize);
}

UlvoPersistStream::UlvoPersistStream(const UlvoPersistStream& other)
{
    std::scoped_lock lock(const_cast<UlvoPersistStream&>(other).mutex);
    modified = other.modified;
}

UlvoPersistStream& UlvoPersistStream::operator=(const UlvoPersistStream& other)
{
    if (this != &other)
    {
        bool otherModified = false;
        {
            std::scoped_lock lock(const_cast<UlvoPersistStream&>(other).mutex);
            otherModified = other.modified;
        }
        std::scoped_lock lock(mutex);
        modified = otherModified;
    }
    return *this;
}

bool UlvoPersistStream::IsUnmodified()
{
    std::scoped_lock lock(mutex);
    return !modified;
}

void UlvoPersistStream::SetModified(bool isModified)
{
    std::scoped_lock lock(mutex);
    modified = isModified;
}

Result UlvoPersistStream::SaveObject(IBasicStream* stream, bool clearModified)
{
    if (stream == nullptr)
        return Result_Param;
    std::scoped_lock lock(mutex);

    const uint32_t chunkId = GetChunkId();
    const uint16_t minVersion = GetMinVersion();
    const uint16_t maxVersion = GetMaxVersion();

    UlvoChunkHeader outer(*stream);
    ULVO_TRY(outer.WriteChunkHeader(maxVersion, chunkId));

    if (auto* toc = stream->GetTableOfContents(); toc != nullptr && !IsUnindexed())
        ULVO_TRY(toc->Add(chunkId, outer.startOffset, nullptr));

    if (minVersion == maxVersion)
    {
        uint64_t written = 0;
        ULVO_TRY(SaveSchema(chunkId, maxVersion, stream, &written, clearModified));
        outer.runningSize += written;
    }
    else if (minVersion < maxVersion)
    {
        for (uint32_t v = minVersion; v <= maxVersion; ++v)
        {
            UlvoChunkHeader inner(*stream);
            ULVO_TRY(inner.WriteChunkHeader(static_cast<uint16_t>(v), chunkId));
            uint64_t written = 0;
            ULVO_TRY(SaveSchema(chunkId, static_cast<uint16_t>(v), stream, &written, clearModified));
            inner.runningSize += written;
            ULVO_TRY(inner.Finish());
            outer.runningSize += inner.runningSize;
        }
    }

    ULVO_TRY(outer.Finish());
    if (clearModified)
        modified = false;
    return Result_Success;
}

Result UlvoPersistStream::Load(IBasicStream* stream)
{
    if (stream == nullptr)
        return Result_Param;
    uint64_t start = 0;
    ULVO_TRY(stream->Tell(&start));

    if (auto* toc = TableInMode1(*stream); toc != nullptr && !IsUnindexed())
    {
        uint32_t instance = 0;
        ULVO_TRY(toc->ClaimInstance(GetChunkId(), &instance));
        const Result r = LoadInstance(stream, instance, false);
        if (r == Result_Success)
            return r;
        // Step over the chunk that was tried: the indexed one, or the one at the start.
        uint64_t offset = start;
        if (toc->Find(GetChunkId(), instance, &offset) != Result_Success)
            offset = start;
        SkipObject(stream, offset);
        return r;
    }

    const Result r = LoadObject(stream, start);
    if (r != Result_Success)
        SkipObject(stream, start);
    return r;
}

Result UlvoPersistStream::LoadObject(IBasicStream* stream, uint64_t chunkStart)
{
    if (stream == nullptr)
        return Result_Param;
    std::scoped_lock lock(mutex);

    if (SeekIfMoved(*stream, chunkStart) != Result_Success)
        return Result_Error;
    ChunkHeaderFields header;
    if (ReadHeader(*stream, header) != Result_Success)
        return Result_Error;
    if (header.chunkId != GetChunkId())
        return Result_Error;
    // A size that does not cover its own header, or runs past the stream's end, is damage.
    uint64_t left = 0;
    if (header.size < ChunkHeaderSize || BytesLeft(*stream, &left) != Result_Success
        || header.size - ChunkHeaderSize > left)
        return Result_Error;
    const uint64_t chunkEnd = chunkStart + header.size;

    if (header.version <= GetMinVersion())
    {
        ULVO_TRY(LoadSchema(header.chunkId, header.version, stream, header.size - ChunkHeaderSize));
        uint64_t position = 0;
        ULVO_TRY(stream->Tell(&position));
        if (position > chunkEnd)
            return Result_Error;
        return position == chunkEnd ? Result_Success : stream->Seek(chunkEnd);
    }

    ULVO_TRY(LoadNested(*stream, chunkStart, chunkEnd, header.version));
    modified = false;
    return Result_Success;
}

Result UlvoPersistStream::LoadNested(IBasicStream& stream, uint64_t chunkStart, uint64_t chunkEnd, uint16_t outerVersion)
{
    const uint32_t chunkId = GetChunkId();
    const uint16_t maxVersion = GetMaxVersion();
    uint64_t position = chunkStart + ChunkHeaderSize;
    int32_t lastVersion = -1;

    // Each inner chunk must lie inside the outer one, with ascending versions up to the outer version.
    while (lastVersion < static_cast<int32_t>(outerVersion))
    {
        if (chunkEnd - position < ChunkHeaderSize)
            return Result_Error;
        ChunkHeaderFields inner;
        if (ReadHeader(stream, inner) != Result_Success)
            return Result_Error;
        if (inner.chunkId != chunkId || inner.version > outerVersion || static_cast<int32_t>(inner.version) <= lastVersion
            || inner.size < ChunkHeaderSize || inner.size > chunkEnd - position)
            return Result_Error;
        const uint64_t innerEnd = position + inner.size;

        if (inner.version <= maxVersion)
        {
            ULVO_TRY(LoadSchema(chunkId, inner.version, &stream, inner.size - ChunkHeaderSize));
            uint64_t now = 0;
            ULVO_TRY(stream.Tell(&now));
            if (now > innerEnd)
                return Result_Error;
        }
        // Versions newer than this build knows are stepped over.
        ULVO_TRY(SeekIfMoved(stream, innerEnd));
        lastVersion = inner.version;
        position = innerEnd;
    }
    return position == chunkEnd ? Result_Success : Result_Error;
}

Result UlvoPersistStream::LoadInstance(IBasicStream* stream, uint32_t instance, bool returnToPosition)
{
    if (stream == nullptr)
        return Result_Param;
    auto* toc = stream->GetTableOfContents();
    if (toc == nullptr)
        return Result_Success;
    uint64_t position = 0;
    ULVO_TRY(stream->Tell(&position));
    if (IsUnindexed())
        return LoadObject(stream, position);

    uint64_t offset = position;
    if (toc->Find(GetChunkId(), instance, &offset) != Result_Success)
        offset = position;
    Result r = LoadObject(stream, offset);
    if (r == Result_Success && returnToPosition)
        r = stream->Seek(position);
    return r;
}

Result UlvoPersistStream::Skip(IBasicStream* stream)
{
    if (stream == nullptr)
        return Result_Param;
    if (auto* toc = TableInMode1(*stream); toc != nullptr && !IsUnindexed())
    {
        uint32_t instance = 0;
        ULVO_TRY(toc->ClaimInstance(GetChunkId(), &instance));
        return SkipInstance(stream, instance);
    }
    uint64_t position = 0;
    ULVO_TRY(stream->Tell(&position));
    return SkipObject(stream, position);
}

Result UlvoPersistStream::SkipInstance(IBasicStream* stream, uint32_t instance)
{
    if (stream == nullptr)
        return Result_Param;
    auto* toc = stream->GetTableOfContents();
    if (toc == nullptr)
        return Result_Success;
    if (IsUnindexed())
        return Result_Error;
    uint64_t offset = 0;
    if (toc->Find(GetChunkId(), instance, &offset) != Result_Success)
        ULVO_TRY(stream->Tell(&offset)); // not in the table: the chunk is the one at the position
    return SkipObject(stream, offset);
}

Result UlvoPersistStream::SkipObject(IBasicStream* stream, uint64_t chunkStart)
{
    if (stream == nullptr)
        return Result_Param;
    std::scoped_lock lock(mutex);
    uint64_t p0 = 0;
    ULVO_TRY(stream->Tell(&p0));
    ULVO_TRY(stream->Seek(chunkStart));
    uint64_t size = 0;
    if (const Result r = stream->Read(&size, sizeof size); r != Result_Success)
    {
        stream->Seek(p0);
        return r;
    }
    uint64_t streamSize = 0;
    if (size < ChunkHeaderSize || stream->Size(&streamSize) != Result_Success || chunkStart > streamSize
        || size > streamSize - chunkStart)
    {
        stream->Seek(p0);
        modified = false;
        return Result_Error;
    }
    ULVO_TRY(stream->Seek(chunkStart + size));
    modified = false;
    return Result_Success;
}

Result UlvoPersistStream::Measure(uint64_t* size)
{
    if (size == nullptr)
        return Result_Param;
    std::scoped_lock lock(mutex);
    const uint32_t chunkId = GetChunkId();
    const uint16_t minVersion = GetMinVersion();
    const uint16_t maxVersion = GetMaxVersion();
    if (minVersion >= maxVersion)
        return MeasureSchema(chunkId, maxVersion, size);

    uint64_t total = 0;
    for (uint32_t v = minVersion; v <= maxVersion; ++v)
    {
        uint64_t body = 0;
        ULVO_TRY(MeasureSchema(chunkId, static_cast<uint16_t>(v), &body));
        total += ChunkHeaderSize + body;
    }
    *size = total;
    return Result_Success;
}

IUlvoPersist* UlvoPersistStream::GetPersistHooks()
{
    return dynamic_cast<IUlvoPersist*>(this);
}
} // namespace pz::UlvoPersist
