#include "Time/MeterMapPersist.h"

#include "UlvoPersistLog.h"

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Time/MeterMapPersist";
constexpr const char* MapPersistName = "pryx::MeterMapPersist::Persist";
constexpr const char* EntryPersistName = "pryx::MeterMapEntryPersist::Persist";

// The lookups and bar arithmetic rely on ascending bars from bar 1 and on bars with beats.
bool IsUsableEntryList(const std::vector<MeterMapEntry>& entries)
{
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        if (e.bar == 0 || e.signature.GetNumerator() < 1 || (i > 0 && e.bar <= entries[i - 1].bar))
            return false;
    }
    return entries.empty() || entries.front().bar == 1;
}
} // namespace

pz::Result MeterMapEntryPersist::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
        return pz::Result_Success;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(entry.bar), SourcePath, EntryPersistName);
    int32_t numerator = entry.signature.GetNumerator();
    ULVO_RETURN_IF_FAILED(ddx.Xfer(numerator), SourcePath, EntryPersistName);
    entry.signature.SetNumerator(numerator);
    int32_t beatCode = entry.signature.GetBeatCode();
    ULVO_RETURN_IF_FAILED(ddx.Xfer(beatCode), SourcePath, EntryPersistName);
    entry.signature.SetBeatCode(beatCode);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(entry.start), SourcePath, EntryPersistName);
    return pz::Result_Success;
}

pz::Result MeterMapPersist::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
        return pz::Result_Success;
    int64_t count = static_cast<int64_t>(meterMap.GetEntries().size());
    ULVO_RETURN_IF_FAILED(ddx.Xfer(count), SourcePath, MapPersistName);

    if (ddx.IsSaving())
    {
        for (int64_t i = 0; i < count; ++i)
        {
            MeterMapEntry copy = meterMap.GetEntries()[static_cast<size_t>(i)];
            MeterMapEntryPersist child(copy);
            ULVO_RETURN_IF_FAILED(ddx.Xfer(child), SourcePath, MapPersistName);
        }
        return pz::Result_Success;
    }

    // Nothing is reserved from the count: every entry must be present before it is kept.
    std::vector<MeterMapEntry> loaded;
    for (int64_t i = 0; i < count; ++i)
    {
        MeterMapEntry entry;
        MeterMapEntryPersist child(entry);
        ULVO_RETURN_IF_FAILED(ddx.Xfer(child), SourcePath, MapPersistName);
        loaded.push_back(entry);
    }
    if (!IsUsableEntryList(loaded))
    {
        pz::Error::LogResult(pz::Result_Error, SourcePath, MapPersistName, __LINE__);
        return pz::Result_Error;
    }
    meterMap.SetEntries(loaded);
    return pz::Result_Success;
}
} // namespace pryx
