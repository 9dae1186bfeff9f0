#include "Time/PersistableTime.h"

#include "UlvoPersistLog.h"

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Time/PersistableTime";
constexpr const char* PersistName = "pryx::PersistableTime::Persist";

// Logs a failed step; the exchange goes on only while the framework's keep-going switch is on.
bool StopAt(pz::Result result, int line)
{
    if (result == pz::Result_Success)
        return false;
    pz::Error::LogResult(result, SourcePath, PersistName, line);
    return !pz::UlvoPersist::KeepGoingOnError;
}
} // namespace

pz::Result PersistableTime::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
    {
        pz::Error::LogResult(pz::Result_Error, SourcePath, PersistName, __LINE__);
        return pz::Result_Error;
    }
    uint8_t storedKind = static_cast<uint8_t>(GetKind());
    if (const auto r = ddx.Xfer(storedKind); StopAt(r, __LINE__))
        return r;
    // A bit-for-bit copy, so a micro-tick count is never turned into a double.
    uint64_t storedBits = GetBits();
    if (const auto r = ddx.Xfer(storedBits); StopAt(r, __LINE__))
        return r;
    if (!ddx.IsSaving())
        static_cast<Time&>(*this) = Time::FromBits(storedKind, storedBits);
    return pz::Result_Success;
}
} // namespace pryx
