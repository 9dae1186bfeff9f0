#include "UlvoPersistObject.h"

namespace pz::UlvoPersist
{
Result UlvoPersistObjectBase::LoadSchema(uint32_t chunkId, uint16_t version, IBasicStream* stream, uint64_t)
{
    if (stream == nullptr || chunkId != GetChunkId() || version > GetMaxVersion())
        return Result_Param;
    UlvoPersistDDX ddx(stream, false, true);
    return Persist(version, ddx);
}

Result UlvoPersistObjectBase::SaveSchema(uint32_t chunkId, uint16_t version, IBasicStream* stream, uint64_t* written,
                                         bool clearModified)
{
    if (stream == nullptr || written == nullptr || chunkId != GetChunkId() || version > GetMaxVersion())
        return Result_Param;
    UlvoPersistDDX ddx(stream, true, clearModified);
    uint64_t start = 0;
    if (const Result r = stream->Position(&start); r != Result_Success)
        return r;
    if (const Result r = Persist(version, ddx); r != Result_Success)
    {
        const std::string function = std::string("pz::UlvoPersist::UlvoPersistObject<class ") + GetPersistClassName() + ">::SaveSchema";
        pz::Error::LogResult(r, "Lib/PryxShared/Lib/UlvoPersist/Source/UlvoPersistObject", function.c_str(), __LINE__);
        return r;
    }
    uint64_t end = 0;
    const Result r = stream->Position(&end);
    if (r == Result_Success)
        *written = end >= start ? end - start : 0;
    return r;
}

Result UlvoPersistObjectBase::MeasureSchema(uint32_t chunkId, uint16_t version, uint64_t* size)
{
    if (size == nullptr || chunkId != GetChunkId() || version > GetMaxVersion())
        return Result_Param;
    UlvoNullWriteStream counter;
    UlvoPersistDDX ddx(&counter, true, false);
    const Result r = Persist(version, ddx);
    *size = counter.GetHighWaterMark();
    return r;
}
} // namespace pz::UlvoPersist
