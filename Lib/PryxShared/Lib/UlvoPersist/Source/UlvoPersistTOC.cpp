#include "UlvoPersistTOC.h"

#include "UlvoPersistLog.h"
#include "PryxShared/Platform/FileReplace.h"

#include <algorithm>
#include <limits>

namespace pz::UlvoPersist
{
namespace
{
constexpr const char* TocSourcePath = "Lib/PryxShared/Lib/UlvoPersist/Source/UlvoPersistTOC";
constexpr const char* TocPersistName = "pz::UlvoPersist::UlvoPersistTOC::Persist";
constexpr const char* FlushName = "pz::UlvoPersist::UlvoFileStreamTOC::Flush";
constexpr uint64_t EntryBytes = 16;
// Saves before this one wrote "Song.qop" through ".Song.qop.saving1" (or the first free number).
constexpr const char* TempMark = ".saving";

juce::String TempPrefix(const juce::String& targetName)
{
    return "." + targetName + TempMark;
}
} // namespace

UlvoPersistTOC::~UlvoPersistTOC()
{
    Clear();
}

Result UlvoPersistTOC::Persist(uint16_t version, UlvoPersistDDX& ddx)
{
    if (version != 0)
        return Result_Success;

    if (ddx.IsSaving())
    {
        SortEntries();
        uint32_t count = static_cast<uint32_t>(entries.size());
        ULVO_RETURN_IF_FAILED(ddx.Xfer(count), TocSourcePath, TocPersistName);
        for (auto& [key, offset] : entries)
        {
            uint32_t chunkId = key.first, instance = key.second;
            uint64_t at = offset;
            ULVO_RETURN_IF_FAILED(ddx.Xfer(chunkId), TocSourcePath, TocPersistName);
            ULVO_RETURN_IF_FAILED(ddx.Xfer(instance), TocSourcePath, TocPersistName);
            ULVO_RETURN_IF_FAILED(ddx.Xfer(at), TocSourcePath, TocPersistName);
        }
        return Result_Success;
    }

    Clear();
    uint32_t count = 0;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(count), TocSourcePath, TocPersistName);
    // The count is believed only as far as the stream holds the entries.
    uint64_t left = 0;
    if (ddx.GetStream() == nullptr)
        return Result_Error;
    ULVO_RETURN_IF_FAILED(BytesLeft(*ddx.GetStream(), &left), TocSourcePath, TocPersistName);
    if (static_cast<uint64_t>(count) * EntryBytes > left)
    {
        pz::Error::LogResult(Result_Error, TocSourcePath, TocPersistName, __LINE__);
        return Result_Error;
    }
    std::vector<Entry> loaded;
    loaded.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t chunkId = 0, instance = 0;
        uint64_t offset = 0;
        ULVO_RETURN_IF_FAILED(ddx.Xfer(chunkId), TocSourcePath, TocPersistName);
        ULVO_RETURN_IF_FAILED(ddx.Xfer(instance), TocSourcePath, TocPersistName);
        ULVO_RETURN_IF_FAILED(ddx.Xfer(offset), TocSourcePath, TocPersistName);
        loaded.emplace_back(Key { chunkId, instance }, offset);
    }
    entries = std::move(loaded);
    sorted = false;
    SortEntries();
    holdsLoadedEntries = true;
    return Result_Success;
}

Result UlvoPersistTOC::SetMode(int32_t newMode)
{
    mode = newMode;
    return Result_Success;
}

Result UlvoPersistTOC::GetMode(int32_t* outMode)
{
    if (outMode == nullptr)
        return Result_Param;
    *outMode = mode;
    return Result_Success;
}

namespace
{
bool KeyLess(const UlvoPersistTOC::Entry& a, const UlvoPersistTOC::Entry& b)
{
    return a.first < b.first;
}
} // namespace

const std::vector<UlvoPersistTOC::Entry>& UlvoPersistTOC::GetEntries() const
{
    SortEntries();
    return entries;
}

void UlvoPersistTOC::SortEntries() const
{
    if (sorted)
        return;
    // Stable, so a key repeated in a loaded table keeps its first offset.
    std::stable_sort(entries.begin(), entries.end(), KeyLess);
    entries.erase(std::unique(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.first == b.first; }),
                  entries.end());
    sorted = true;
}

std::vector<UlvoPersistTOC::Entry>::const_iterator UlvoPersistTOC::FindEntry(uint32_t chunkId, uint32_t instance) const
{
    SortEntries();
    const Entry probe { Key { chunkId, instance }, 0 };
    const auto it = std::lower_bound(entries.cbegin(), entries.cend(), probe, KeyLess);
    return (it != entries.cend() && it->first == probe.first) ? it : entries.cend();
}

UlvoPersistTOC::Counter* UlvoPersistTOC::FindCounter(uint32_t chunkId)
{
    if (lastCounter < counters.size() && counters[lastCounter].chunkId == chunkId)
        return &counters[lastCounter];
    for (size_t i = 0; i < counters.size(); ++i)
        if (counters[i].chunkId == chunkId)
        {
            lastCounter = i;
            return &counters[i];
        }
    return nullptr;
}

UlvoPersistTOC::Counter& UlvoPersistTOC::CounterFor(uint32_t chunkId)
{
    if (auto* counter = FindCounter(chunkId))
        return *counter;
    counters.push_back(Counter { chunkId, 0, 0 });
    lastCounter = counters.size() - 1;
    return counters.back();
}

Result UlvoPersistTOC::Find(uint32_t chunkId, uint32_t instance, uint64_t* offset)
{
    if (offset == nullptr)
        return Result_Param;
    const auto it = FindEntry(chunkId, instance);
    if (it == entries.cend())
        return Result_Error;
    *offset = it->second;
    return Result_Success;
}

Result UlvoPersistTOC::Add(uint32_t chunkId, uint64_t offset, uint32_t* outInstance)
{
    auto& counter = CounterFor(chunkId);
    const uint32_t instance = counter.next;
    // The instance may be taken already below the limit (after ResetInstance) or by a loaded table.
    if ((holdsLoadedEntries || instance < counter.addedLimit) && FindEntry(chunkId, instance) != entries.cend())
        return Result_Error;
    const Key key { chunkId, instance };
    if (sorted && !entries.empty() && !(entries.back().first < key))
        sorted = false;
    entries.emplace_back(key, offset);
    counter.addedLimit = std::max<uint64_t>(counter.addedLimit, uint64_t(instance) + 1);
    ++counter.next;
    if (outInstance != nullptr)
        *outInstance = instance;
    return Result_Success;
}

Result UlvoPersistTOC::Remove(uint32_t chunkId, uint32_t instance)
{
    const auto it = FindEntry(chunkId, instance);
    if (it == entries.cend())
        return Result_Error;
    entries.erase(it);
    return Result_Success;
}

Result UlvoPersistTOC::Clear()
{
    entries.clear();
    sorted = true;
    holdsLoadedEntries = false;
    counters.clear();
    lastCounter = 0;
    return Result_Success;
}

Result UlvoPersistTOC::ClaimInstance(uint32_t chunkId, uint32_t* instance)
{
    if (instance == nullptr)
        return Result_Param;
    auto& counter = CounterFor(chunkId);
    *instance = counter.next++;
    return Result_Success;
}

Result UlvoPersistTOC::ResetInstance(uint32_t chunkId)
{
    auto* counter = FindCounter(chunkId);
    if (counter == nullptr)
        return Result_Error;
    counter->next = 0;
    return Result_Success;
}

UlvoFileStreamTOC::UlvoFileStreamTOC(const juce::File& file, bool isWriting, uint32_t fileKindId, Result* outResult)
    : target(file), writing(isWriting)
{
    Result r = Result_Success;
    if (writing)
    {
        const auto folder = file.getParentDirectory();
        if (file.getFullPathName().isEmpty() || file.isDirectory() || folder.createDirectory().failed()
            || !folder.hasWriteAccess())
            r = Result_Error;
        else if (const int64_t previous = file.getSize(); previous > 0)
        {
            // A save is usually about as long as the file it replaces: room for that and a little
            // growth spares the copies of a buffer doubled from nothing.
            const auto wanted = static_cast<uint64_t>(previous) + static_cast<uint64_t>(previous) / 8 + 4096;
            if (wanted < contents.GetBuffer().max_size())
                contents.GetBuffer().reserve(static_cast<size_t>(wanted));
        }
    }
    else
    {
        r = Open(file, OpenRead);
        uint64_t size = 0;
        if (r == Result_Success)
            r = UlvoFileStream::Size(&size);
        if (r == Result_Success && size > contents.GetBuffer().max_size())
            r = Result_Error;
        if (r == Result_Success)
        {
            // The size is the file's own, so the buffer is no larger than the bytes present.
            contents.GetBuffer().resize(static_cast<size_t>(size));
            r = UlvoFileStream::Read(contents.GetBuffer().data(), size);
            Close();
        }
        if (r != Result_Success)
            contents.GetBuffer().clear();
        if (r == Result_Success)
        {
            if (LocateTable(fileKindId) != Result_Success)
            {
                Seek(0);
                r = Result_Error;
            }
            else
            {
                r = LoadTable();
                if (r != Result_Success)
                    toc.Clear();
                Seek(0);
            }
        }
    }
    openResult = r;
    if (outResult != nullptr)
        *outResult = r;
}

juce::String UlvoFileStreamTOC::MakeTempFileName(const juce::String& targetName, int number)
{
    return TempPrefix(targetName) + juce::String(number);
}

bool UlvoFileStreamTOC::IsTempFileFor(const juce::String& fileName, const juce::String& targetName)
{
    const juce::String prefix = TempPrefix(targetName);
    if (targetName.isEmpty() || !fileName.startsWith(prefix))
        return false;
    // A positive number as MakeTempFileName writes it: digits, no leading zero, within an int.
    const juce::String number = fileName.substring(prefix.length());
    return number.isNotEmpty() && number.length() <= 10 && number.containsOnly("0123456789") && number[0] != '0'
        && number.getLargeIntValue() <= std::numeric_limits<int>::max();
}

UlvoFileStreamTOC::~UlvoFileStreamTOC() = default;

Result UlvoFileStreamTOC::Read(void* destination, uint64_t count)
{
    return contents.Read(destination, count);
}

Result UlvoFileStreamTOC::Seek(uint64_t position)
{
    if (writing)
    {
        // Writing may seek past the end, as in a file; the gap holds zeros.
        uint64_t size = 0;
        contents.Size(&size);
        if (position > size)
            contents.GetBuffer().resize(static_cast<size_t>(position));
    }
    return contents.Seek(position);
}

Result UlvoFileStreamTOC::Tell(uint64_t* position)
{
    return contents.Tell(position);
}

Result UlvoFileStreamTOC::Size(uint64_t* size)
{
    return contents.Size(size);
}

Result UlvoFileStreamTOC::LocateTable(uint32_t fileKindId)
{
    uint64_t fileSize = 0;
    if (const Result r = Size(&fileSize); r != Result_Success)
        return r;
    bool first = true;
    for (;;)
    {
        uint64_t chunkStart = 0;
        if (const Result r = Tell(&chunkStart); r != Result_Success)
            return r;
        uint64_t size = 0;
        uint32_t chunkId = 0;
        if (Read(&size, sizeof size) != Result_Success || Read(&chunkId, sizeof chunkId) != Result_Success)
        {
            Seek(chunkStart);
            return Result_Error; // ran off the end: the file has no table
        }
        if (first && chunkId != fileKindId)
        {
            Seek(chunkStart);
            return Result_Error;
        }
        if (chunkId == MakeChunkId("toc1"))
            return Seek(chunkStart);
        // Each step must move forward and stay inside the file.
        if (size < ChunkHeaderSize || size > fileSize - chunkStart)
        {
            Seek(chunkStart);
            return Result_Error;
        }
        if (const Result r = Seek(chunkStart + size); r != Result_Success)
            return r;
        first = false;
    }
}

Result UlvoFileStreamTOC::LoadTable()
{
    uint64_t tableStart = 0;
    if (const Result r = Tell(&tableStart); r != Result_Success)
        return r;
    UlvoPersistDDX ddx(this, false, true);
    if (const Result r = ddx.Xfer(toc); r != Result_Success)
        return r;
    // Every indexed chunk lies before the table.
    for (const auto& [key, offset] : toc.GetEntries())
        if (offset > tableStart || tableStart - offset < ChunkHeaderSize)
            return Result_Error;
    return Result_Success;
}

Result UlvoFileStreamTOC::Flush()
{
    if (!writing || flushed)
        return flushResult;
    flushed = true;
    flushResult = openResult != Result_Success ? openResult : Commit();
    if (flushResult != Result_Success)
        pz::Error::LogResult(flushResult, TocSourcePath, FlushName, __LINE__);
    return flushResult;
}

Result UlvoFileStreamTOC::Write(const void* source, uint64_t count)
{
    // Nothing is added once the table closes the file.
    const Result r = writing && !tableWritten ? contents.Write(source, count) : Result_Error;
    if (r != Result_Success)
        writeFailed = true;
    return r;
}

Result UlvoFileStreamTOC::Commit()
{
    if (writeFailed)
        return Result_BadWrite;
    {
        UlvoPersistDDX ddx(this, true, true);
        if (const Result r = ddx.Xfer(toc); r != Result_Success)
            return r;
        tableWritten = true;
    }
    if (writeFailed)
        return Result_BadWrite;
    const auto& bytes = contents.GetBuffer();
    const bool replaced = pz::Platform::FileReplace::ReplaceFileContents(target, bytes.data(), bytes.size());
    contents.GetBuffer() = {};
    return replaced ? Result_Success : Result_BadWrite;
}
} // namespace pz::UlvoPersist
