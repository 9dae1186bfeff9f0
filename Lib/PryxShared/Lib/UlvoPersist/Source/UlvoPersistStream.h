#pragma once

// The chunk format: every persisted object is written as a chunk of
//   u64 size (the whole chunk, these 14 header bytes included), u32 chunk id, u16 version, body.
// A class with versions min..max (min < max) writes an outer chunk of version max holding one
// complete inner chunk per version, each with only the fields that version added.
#include "UlvoBasicStream.h"
#include "UlvoRecursiveLock.h"

#include <cstdint>
#include <mutex>

namespace pz::UlvoPersist
{
class IUlvoPersist;

// A four-character code; the first character is the most significant byte, so on disk (little-endian)
// the characters appear reversed.
constexpr uint32_t MakeChunkId(const char (&code)[5]) noexcept
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24)
         | (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16)
         | (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8)
         | static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

inline constexpr uint64_t ChunkHeaderSize = 14;

// Header of a chunk being written; the size field holds 8 until Finish patches it.
struct UlvoChunkHeader
{
    explicit UlvoChunkHeader(IBasicStream& s) : stream(&s) {}
    ~UlvoChunkHeader() { stream = nullptr; }

    Result WriteChunkHeader(uint16_t version, uint32_t chunkId);
    // Checks that the running size matches the bytes written since the start and patches it in.
    Result Finish();

    uint32_t chunkId = 0;
    uint16_t version = 0;
    uint64_t runningSize = 0;
    IBasicStream* stream = nullptr;
    uint64_t startOffset = 0;
};

class UlvoPersistStream
{
public:
    UlvoPersistStream() = default;
    UlvoPersistStream(const UlvoPersistStream& other);
    UlvoPersistStream& operator=(const UlvoPersistStream& other);
    virtual ~UlvoPersistStream() = default;

    virtual bool IsUnmodified();
    virtual Result Load(IBasicStream* stream);
    virtual Result SaveObject(IBasicStream* stream, bool clearModified);
    // The size of this object's body; for several versions, the inner chunks with their headers.
    virtual Result Measure(uint64_t* size);
    virtual Result LoadInstance(IBasicStream* stream, uint32_t instance, bool returnToPosition);
    virtual Result Skip(IBasicStream* stream);
    virtual bool IsUnindexed() { return true; }
    virtual uint16_t GetMaxVersion() { return 0; }
    virtual uint16_t GetMinVersion() { return 0; }
    virtual uint32_t GetChunkId() { return MakeChunkId("null"); }
    // The begin and end hooks a parent's Xfer calls, if this object has them. Saves a cross-cast
    // for every child chunk.
    virtual IUlvoPersist* GetPersistHooks();

    virtual Result LoadSchema(uint32_t chunkId, uint16_t version, IBasicStream* stream, uint64_t bodySize) = 0;
    virtual Result SaveSchema(uint32_t chunkId, uint16_t version, IBasicStream* stream, uint64_t* written, bool clearModified) = 0;
    virtual Result MeasureSchema(uint32_t chunkId, uint16_t version, uint64_t* size) = 0;

    // Classes that track changes mark themselves; nothing in the framework sets the flag.
    void SetModified(bool isModified);

protected:
    Result LoadObject(IBasicStream* stream, uint64_t chunkStart);
    Result SkipObject(IBasicStream* stream, uint64_t chunkStart);
    Result SkipInstance(IBasicStream* stream, uint32_t instance);

private:
    Result LoadNested(IBasicStream& stream, uint64_t chunkStart, uint64_t chunkEnd, uint16_t outerVersion);

    // Other threads stay out while an object is saved or loaded; the saving thread may re-enter.
    UlvoRecursiveLock mutex;
    bool modified = false;
};
} // namespace pz::UlvoPersist
