#include "PersistableTime.h"

#include "UlvoPersistLog.h"

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Lib/PryxShared/Lib/UlvoPersist/Source/PersistableTime";
constexpr const char* PersistName = "pryx::PersistableTime::Persist";
} // namespace

pz::Result PersistableTime::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
    {
        pz::Error::LogResult(pz::Result_Error, SourcePath, PersistName, __LINE__);
        return pz::Result_Error;
    }
    uint8_t storedKind = static_cast<uint8_t>(kind);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(storedKind), SourcePath, PersistName);
    // A bit-for-bit copy, so a micro-tick count is never turned into a double.
    uint64_t storedBits = bits;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(sizeof storedBits, &storedBits), SourcePath, PersistName);
    if (!ddx.IsSaving())
    {
        kind = storedKind;
        bits = storedBits;
    }
    return pz::Result_Success;
}
} // namespace pryx
