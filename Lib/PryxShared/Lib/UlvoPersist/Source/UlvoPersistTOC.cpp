#include "UlvoPersistTOC.h"

#include "UlvoPersistLog.h"
#include "PryxShared/Platform/FileReplace.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <typeinfo>
#include <limits>
#include <mutex>
#include <utility>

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

// The block of the last finished save, kept for the next: its pages are mapped already, where a
// fresh block of several megabytes faults in each page as it is first written.
struct SpareBlock
{
    std::mutex lock;
    std::unique_ptr<uint8_t[]> block;
    uint64_t capacity = 0;
};

SpareBlock& Spare()
{
    static auto* spare = new SpareBlock; // never destroyed: a stream may outlive static destruction
    return *spare;
}

// The spare block when it holds at least `needed` bytes.
std::unique_ptr<uint8_t[]> TakeSpare(uint64_t needed, uint64_t& capacity)
{
    auto& spare = Spare();
    const std::scoped_lock hold(spare.lock);
    if (spare.block == nullptr || spare.capacity < needed)
        return nullptr;
    capacity = spare.capacity;
    spare.capacity = 0;
    return std::move(spare.block);
}

void GiveSpare(std::unique_ptr<uint8_t[]> block, uint64_t capacity)
{
    auto& spare = Spare();
    const std::scoped_lock hold(spare.lock);
    if (block != nullptr && capacity > spare.capacity)
    {
        spare.block = std::move(block);
        spare.capacity = capacity;
    }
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
    // Stable, so a key repeated in a loaded table keeps its first offset. A save's entries come in
    // file order, a handful of chunk ids each with rising instances: spread by id, each run is
    // mostly in order already.
    std::vector<std::pair<uint32_t, size_t>> ids; // chunk id, then where its run starts
    uint32_t lastId = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        if (const uint32_t id = entries[i].first.first; i == 0 || id != lastId)
        {
            lastId = id;
            const auto at = std::lower_bound(ids.begin(), ids.end(), std::make_pair(id, size_t(0)));
            if (at == ids.end() || at->first != id)
                ids.insert(at, { id, 0 });
            if (ids.size() > 64)
                break;
        }
    if (ids.size() > 64)
        std::stable_sort(entries.begin(), entries.end(), KeyLess);
    else
    {
        for (const auto& entry : entries)
            ++std::lower_bound(ids.begin(), ids.end(), std::make_pair(entry.first.first, size_t(0)))->second;
        size_t start = 0;
        for (auto& [id, count] : ids)
            start += std::exchange(count, start);
        std::vector<Entry> spread(entries.size());
        for (const auto& entry : entries)
            spread[std::lower_bound(ids.begin(), ids.end(), std::make_pair(entry.first.first, size_t(0)))->second++] = entry;
        size_t runStart = 0;
        for (const auto& [id, runEnd] : ids)
        {
            const auto first = spread.begin() + static_cast<std::ptrdiff_t>(runStart);
            const auto last = spread.begin() + static_cast<std::ptrdiff_t>(runEnd);
            if (!std::is_sorted(first, last, KeyLess))
                std::stable_sort(first, last, KeyLess);
            runStart = runEnd;
        }
        entries = std::move(spread);
    }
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
        else
        {
            // A save is usually about as long as the file it replaces: room for that and a little
            // growth spares the copies of a block doubled from nothing.
            const auto previous = static_cast<uint64_t>(std::max<int64_t>(file.getSize(), 0));
            if (!MakeRoom(previous + previous / 8 + 4096))
                r = Result_Error;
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

UlvoFileStreamTOC::~UlvoFileStreamTOC()
{
    GiveSpare(std::move(block), blockCapacity);
}

uint64_t UlvoFileStreamTOC::WrittenEnd() const noexcept
{
    return std::max(blockSize, static_cast<uint64_t>(windowCursor - windowBase));
}

bool UlvoFileStreamTOC::MakeRoom(uint64_t needed)
{
    if (needed <= blockCapacity)
        return true;
    constexpr uint64_t limit = uint64_t(1) << 48;
    if (needed > limit)
        return false;
    uint64_t capacity = std::min(limit, std::max({ needed, blockCapacity * 2, uint64_t(64 * 1024) }));
    // Not zeroed: every byte below the end is written or filled before it is read.
    std::unique_ptr<uint8_t[]> grown = TakeSpare(capacity, capacity);
    if (grown == nullptr)
        grown.reset(new (std::nothrow) uint8_t[static_cast<size_t>(capacity)]);
    if (grown == nullptr)
        return false;
    const uint64_t position = static_cast<uint64_t>(windowCursor - windowBase);
    blockSize = WrittenEnd();
    if (blockSize > 0)
        std::memcpy(grown.get(), block.get(), static_cast<size_t>(blockSize));
    block = std::move(grown);
    blockCapacity = capacity;
    windowBase = block.get();
    windowCursor = windowBase + position;
    PlaceWindowEnd();
    return true;
}

void UlvoFileStreamTOC::PlaceWindowEnd() noexcept
{
    if (!windowAllowed || block == nullptr)
        windowEnd = nullptr;
    else
        windowEnd = tableWritten ? windowCursor : windowBase + blockCapacity;
}

Result UlvoFileStreamTOC::Read(void* destination, uint64_t count)
{
    if (!writing)
        return contents.Read(destination, count);
    const uint64_t position = static_cast<uint64_t>(windowCursor - windowBase);
    const uint64_t end = WrittenEnd();
    if (count == 0)
        return Result_Success;
    if (destination == nullptr || position > end || count > end - position)
        return Result_Error;
    std::memcpy(destination, windowCursor, static_cast<size_t>(count));
    windowCursor += count;
    return Result_Success;
}

Result UlvoFileStreamTOC::Seek(uint64_t position)
{
    if (!writing)
        return contents.Seek(position);
    if (block == nullptr)
        return Result_Error;
    // Writing may seek past the end, as in a file; the gap holds zeros.
    blockSize = WrittenEnd();
    if (position > blockSize)
    {
        if (!MakeRoom(position))
            return Result_OutOfRange;
        std::memset(windowBase + blockSize, 0, static_cast<size_t>(position - blockSize));
        blockSize = position;
    }
    windowCursor = windowBase + position;
    PlaceWindowEnd();
    return Result_Success;
}

Result UlvoFileStreamTOC::Tell(uint64_t* position)
{
    if (!writing)
        return contents.Tell(position);
    if (position == nullptr)
        return Result_Error;
    *position = static_cast<uint64_t>(windowCursor - windowBase);
    return Result_Success;
}

Result UlvoFileStreamTOC::Size(uint64_t* size)
{
    if (!writing)
        return contents.Size(size);
    if (size == nullptr)
        return Result_Error;
    *size = WrittenEnd();
    return Result_Success;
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
    // Nothing is added once the table closes the file. Writes that fit the window take
    // IBasicStream::Append's way; this one makes room first.
    const uint64_t position = static_cast<uint64_t>(windowCursor - windowBase);
    if (!writing || tableWritten || block == nullptr || source == nullptr || position + count < position
        || !MakeRoom(position + count))
    {
        writeFailed = true;
        return Result_Error;
    }
    if (count > 0)
        std::memcpy(windowCursor, source, static_cast<size_t>(count));
    windowCursor += count;
    windowAllowed = typeid(*this) == typeid(UlvoFileStreamTOC);
    PlaceWindowEnd();
    return Result_Success;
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
        PlaceWindowEnd();
    }
    if (writeFailed)
        return Result_BadWrite;
    const bool replaced = pz::Platform::FileReplace::ReplaceFileContents(target, block.get(), static_cast<size_t>(WrittenEnd()));
    GiveSpare(std::move(block), blockCapacity);
    blockCapacity = blockSize = 0;
    windowBase = windowCursor = windowEnd = nullptr;
    return replaced ? Result_Success : Result_BadWrite;
}
} // namespace pz::UlvoPersist
