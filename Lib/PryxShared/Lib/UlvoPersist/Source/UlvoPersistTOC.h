#pragma once

// A persisted file is a sequence of top-level chunks, the first carrying the file kind, closed by
// the table of contents "toc1" that records where every indexed object's chunk starts.
#include "IPersistTOC.h"
#include "UlvoFileStream.h"
#include "UlvoPersistObject.h"

#include <memory>
#include <utility>
#include <vector>

namespace pz::UlvoPersist
{
class UlvoPersistTOC final : public UlvoPersistObject<UlvoPersistTOC>, public IPersistTOC
{
public:
    static constexpr const char* PersistClassName = "pz::UlvoPersist::UlvoPersistTOC";

    UlvoPersistTOC() = default;
    ~UlvoPersistTOC() override;

    uint32_t GetChunkId() override { return MakeChunkId("toc1"); }
    bool IsUnindexed() override { return true; }
    Result Persist(uint16_t version, UlvoPersistDDX& ddx) override;

    Result SetMode(int32_t newMode) override;
    Result GetMode(int32_t* outMode) override;
    Result Find(uint32_t chunkId, uint32_t instance, uint64_t* offset) override;
    Result Add(uint32_t chunkId, uint64_t offset, uint32_t* instance) override;
    Result Remove(uint32_t chunkId, uint32_t instance) override;
    Result Clear() override;
    Result ClaimInstance(uint32_t chunkId, uint32_t* instance) override;
    Result ResetInstance(uint32_t chunkId) override;

    using Key = std::pair<uint32_t, uint32_t>;
    using Entry = std::pair<Key, uint64_t>;

    // Entries in (chunk id, instance) order.
    const std::vector<Entry>& GetEntries() const;

private:
    struct Counter
    {
        uint32_t chunkId = 0;
        uint32_t next = 0;
        // One past the highest instance ever added: an instance at or above it is not in the table.
        uint64_t addedLimit = 0;
    };

    Counter& CounterFor(uint32_t chunkId);
    Counter* FindCounter(uint32_t chunkId);
    void SortEntries() const;
    std::vector<Entry>::const_iterator FindEntry(uint32_t chunkId, uint32_t instance) const;

    // A save appends in file order and sorts once when the table is written; a load reads it sorted.
    mutable std::vector<Entry> entries;
    mutable bool sorted = true;
    bool holdsLoadedEntries = false;
    // A handful of chunk ids, so a flat list with the last one used remembered.
    std::vector<Counter> counters;
    size_t lastCounter = 0;
    int32_t mode = 1;
};

// The file stream of documents and templates.
//
// Reading takes the whole file into memory in one read (a document is read from end to end, and
// small reads through the file cost more than the copy), checks that the first chunk carries the
// file kind, walks forward over the top-level chunks to "toc1" and loads it; indexed objects are
// then found through the table.
//
// Writing collects the file in memory. Flush writes the table and only then hands the bytes to
// disk in one piece: a temporary file beside the target, flushed to disk and renamed over it. Its
// result is the save's result. A stream destroyed without a successful Flush writes nothing and
// leaves the target as it was, so a save that failed part-way never replaces a document.
class UlvoFileStreamTOC : public UlvoFileStream
{
public:
    // outResult reports a failed open, a wrong file kind or a missing or damaged table.
    UlvoFileStreamTOC(const juce::File& file, bool writing, uint32_t fileKindId, Result* outResult);
    ~UlvoFileStreamTOC() override;

    IPersistTOC* GetTableOfContents() override { return &toc; }
    Result Read(void* destination, uint64_t count) override;
    // A failed write is remembered, so a later Flush does not complete a damaged file.
    Result Write(const void* source, uint64_t count) override;
    Result Seek(uint64_t position) override;
    Result Tell(uint64_t* position) override;
    Result Size(uint64_t* size) override;
    UlvoPersistTOC& GetTOC() noexcept { return toc; }

    // Writing: writes the table, completes the file and replaces the target. Runs at most once;
    // later calls answer the first result. Reading: nothing to do.
    Result Flush();

    // A save is written in memory and then replaces the file through FileReplace. Saves of
    // earlier versions wrote "Song.qop" through ".Song.qop.saving1" (or the first free number
    // above it); true for exactly those names, so one left by a killed save can be recognised.
    static juce::String MakeTempFileName(const juce::String& targetName, int number);
    static bool IsTempFileFor(const juce::String& fileName, const juce::String& targetName);

private:
    Result LocateTable(uint32_t fileKindId);
    Result LoadTable();
    Result Commit();
    // Writing: the end of the bytes written so far, and room for at least `needed` of them.
    uint64_t WrittenEnd() const noexcept;
    bool MakeRoom(uint64_t needed);
    void PlaceWindowEnd() noexcept;

    UlvoPersistTOC toc;
    // Reading: the whole file.
    UlvoMemoryStream contents;
    // Writing: the file so far, in a block that IBasicStream's window writes into directly.
    std::unique_ptr<uint8_t[]> block;
    uint64_t blockCapacity = 0;
    // Bytes written before the window's last move; the cursor may have gone further since.
    uint64_t blockSize = 0;
    // A class derived from this one may watch every call (tests fail writes so): only this class
    // itself opens the window.
    bool windowAllowed = false;
    juce::File target;
    bool writing = false;
    bool tableWritten = false;
    bool flushed = false;
    bool writeFailed = false;
    Result openResult = Result_Success;
    Result flushResult = Result_Success;
};
} // namespace pz::UlvoPersist
