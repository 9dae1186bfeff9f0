// Files with a table of contents: how they are written, found again, refused when damaged, and
// never left half-replaced by a failed save.
#include "AllocationProbe.h"
#include "UlvoTestObjects.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace UlvoTest;
using pz::Result;
using pz::Result_Success;

constexpr uint32_t DocuKind = MakeChunkId("docu");

Document MakeDocument(int records)
{
    Document doc;
    doc.title = "Session";
    for (int i = 0; i < records; ++i)
    {
        doc.records.emplace_back(1, true);
        doc.records.back().number = 100 + i;
        doc.records.back().name = "track " + juce::String(i);
        doc.records.back().added = "extra " + std::to_string(i);
    }
    return doc;
}

Result SaveDocument(UlvoFileStreamTOC& stream, Result openResult, Document& doc)
{
    if (openResult != Result_Success)
        return openResult;
    if (const Result r = doc.SaveObject(&stream, true); r != Result_Success)
        return r;
    return stream.Flush();
}

Result SaveDocument(const juce::File& file, Document& doc)
{
    Result open = pz::Result_Error;
    UlvoFileStreamTOC stream(file, true, DocuKind, &open);
    return SaveDocument(stream, open, doc);
}

Result LoadDocument(const juce::File& file, Document& doc)
{
    Result open = pz::Result_Error;
    UlvoFileStreamTOC stream(file, false, DocuKind, &open);
    if (open != Result_Success)
        return open;
    return doc.Load(&stream);
}

class UlvoFileStreamTOCTest : public ::testing::Test
{
protected:
    juce::File folder = MakeTestFolder("ulvo");
    juce::File file = folder.getChildFile("song.pryx");

    void TearDown() override { folder.deleteRecursively(); }

    std::vector<juce::String> FolderContents() const
    {
        std::vector<juce::String> names;
        for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
            names.push_back(f.getFileName());
        return names;
    }
};

// Top-level chunks of a file, walked by their sizes: (id, offset, size).
std::vector<std::tuple<uint32_t, uint64_t, uint64_t>> TopLevelChunks(const std::vector<uint8_t>& bytes)
{
    std::vector<std::tuple<uint32_t, uint64_t, uint64_t>> chunks;
    for (uint64_t at = 0; at + 14 <= bytes.size();)
    {
        uint64_t size = 0;
        uint32_t id = 0;
        std::memcpy(&size, bytes.data() + at, 8);
        std::memcpy(&id, bytes.data() + at + 8, 4);
        chunks.emplace_back(id, at, size);
        if (size < 14)
            break;
        at += size;
    }
    return chunks;
}

TEST_F(UlvoFileStreamTOCTest, FileEndsWithTableOfIndexedObjectsInOrder)
{
    auto doc = MakeDocument(3);
    ASSERT_EQ(SaveDocument(file, doc), Result_Success);
    const auto bytes = Bytes(file);

    const auto chunks = TopLevelChunks(bytes);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(std::get<0>(chunks[0]), DocuKind);
    EXPECT_EQ(std::get<0>(chunks[1]), MakeChunkId("toc1"));
    EXPECT_EQ(std::get<2>(chunks[1]), 18u + 16u * 5u);
    EXPECT_EQ(std::get<1>(chunks[1]) + std::get<2>(chunks[1]), bytes.size());

    // Entries ascend by chunk id, then instance: docc, docu, recd 0..2.
    Result open = pz::Result_Error;
    UlvoFileStreamTOC reader(file, false, DocuKind, &open);
    ASSERT_EQ(open, Result_Success);
    std::vector<std::pair<uint32_t, uint32_t>> keys;
    for (const auto& [key, offset] : reader.GetTOC().GetEntries())
        keys.push_back(key);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        { MakeChunkId("docc"), 0 }, { DocuKind, 0 }, { MakeChunkId("recd"), 0 }, { MakeChunkId("recd"), 1 }, { MakeChunkId("recd"), 2 },
    };
    EXPECT_EQ(keys, expected);
    uint64_t docOffset = 1;
    EXPECT_EQ(reader.GetTOC().Find(DocuKind, 0, &docOffset), Result_Success);
    EXPECT_EQ(docOffset, 0u);
    uint64_t position = 1;
    reader.Tell(&position);
    EXPECT_EQ(position, 0u); // opening leaves the stream at the start
}

TEST(UlvoPersistTOC, AddsOutOfOrderAreFoundAndATakenInstanceIsRefused)
{
    UlvoPersistTOC toc;
    const uint32_t a = MakeChunkId("aaaa"), b = MakeChunkId("bbbb");
    // Added in file order, which is not key order.
    uint32_t instance = 9;
    ASSERT_EQ(toc.Add(b, 0, &instance), Result_Success);
    EXPECT_EQ(instance, 0u);
    ASSERT_EQ(toc.Add(a, 10, &instance), Result_Success);
    ASSERT_EQ(toc.Add(b, 20, &instance), Result_Success);
    EXPECT_EQ(instance, 1u);
    ASSERT_EQ(toc.Add(a, 30, nullptr), Result_Success);

    std::vector<std::pair<uint32_t, uint32_t>> keys;
    for (const auto& [key, offset] : toc.GetEntries())
        keys.push_back(key);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = { { a, 0 }, { a, 1 }, { b, 0 }, { b, 1 } };
    EXPECT_EQ(keys, expected);
    uint64_t offset = 0;
    ASSERT_EQ(toc.Find(b, 1, &offset), Result_Success);
    EXPECT_EQ(offset, 20u);

    // After a reset the next add would reuse instance 0; once removed, it may be added again.
    EXPECT_EQ(toc.ResetInstance(MakeChunkId("none")), pz::Result_Error);
    ASSERT_EQ(toc.ResetInstance(a), Result_Success);
    EXPECT_EQ(toc.Add(a, 40, nullptr), pz::Result_Error);
    ASSERT_EQ(toc.Remove(a, 0), Result_Success);
    EXPECT_EQ(toc.Remove(a, 0), pz::Result_Error);
    ASSERT_EQ(toc.ResetInstance(a), Result_Success);
    ASSERT_EQ(toc.Add(a, 50, &instance), Result_Success);
    EXPECT_EQ(instance, 0u);
    ASSERT_EQ(toc.Find(a, 0, &offset), Result_Success);
    EXPECT_EQ(offset, 50u);
    EXPECT_EQ(toc.Find(a, 2, &offset), pz::Result_Error);
}

TEST_F(UlvoFileStreamTOCTest, DocumentLoadsBack)
{
    auto doc = MakeDocument(3);
    ASSERT_EQ(SaveDocument(file, doc), Result_Success);

    Document loaded;
    ASSERT_EQ(LoadDocument(file, loaded), Result_Success);
    EXPECT_EQ(loaded.title, "Session");
    EXPECT_TRUE(loaded.compat.WasRead());
    ASSERT_EQ(loaded.records.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(loaded.records[static_cast<size_t>(i)].number, 100 + i);
        EXPECT_EQ(loaded.records[static_cast<size_t>(i)].added, "extra " + std::to_string(i));
    }
    EXPECT_TRUE(FolderContents() == std::vector<juce::String> { "song.pryx" });
}

TEST_F(UlvoFileStreamTOCTest, TableIsWrittenOnce)
{
    auto doc = MakeDocument(1);
    Result open = pz::Result_Error;
    UlvoFileStreamTOC stream(file, true, DocuKind, &open);
    ASSERT_EQ(open, Result_Success);
    ASSERT_EQ(doc.SaveObject(&stream, true), Result_Success);
    EXPECT_FALSE(file.exists()); // nothing replaces the target before the table is written
    ASSERT_EQ(stream.Flush(), Result_Success);
    const auto bytes = Bytes(file);
    EXPECT_EQ(stream.Flush(), Result_Success);
    EXPECT_EQ(Bytes(file), bytes);
}

TEST_F(UlvoFileStreamTOCTest, DroppedWriterLeavesNoFile)
{
    auto doc = MakeDocument(1);
    {
        Result open = pz::Result_Error;
        UlvoFileStreamTOC stream(file, true, DocuKind, &open);
        ASSERT_EQ(doc.SaveObject(&stream, true), Result_Success);
    }
    EXPECT_TRUE(FolderContents().empty());
}

TEST_F(UlvoFileStreamTOCTest, TemporariesOfEarlierSavesAreRecognisedByNameAndASaveLeavesThemAlone)
{
    // A leftover from a killed save, a link whose target must not be written, and a user's file
    // named like the temporary without a number.
    ASSERT_TRUE(folder.getChildFile(".song.pryx.saving1").replaceWithText("left over"));
    ASSERT_TRUE(folder.getChildFile("elsewhere").createSymbolicLink(folder.getChildFile(".song.pryx.saving2"), false));
    ASSERT_TRUE(folder.getChildFile(".song.pryx.saving").replaceWithText("mine"));
    {
        auto doc = MakeDocument(1);
        Result open = pz::Result_Error;
        UlvoFileStreamTOC stream(file, true, DocuKind, &open);
        ASSERT_EQ(open, Result_Success);
        ASSERT_EQ(SaveDocument(stream, open, doc), Result_Success);
    }
    EXPECT_FALSE(folder.getChildFile("elsewhere").exists()) << "nothing was written through the link";
    EXPECT_EQ(folder.getChildFile(".song.pryx.saving1").loadFileAsString(), "left over");
    EXPECT_EQ(folder.getChildFile(".song.pryx.saving").loadFileAsString(), "mine");

    struct Case
    {
        const char* name;
        bool temporary;
    };
    const Case cases[] = {
        { ".song.pryx.saving1", true },
        { ".song.pryx.saving27", true },
        { ".song.pryx.saving2147483647", true },
        { ".song.pryx.saving", false },
        { ".song.pryx.saving0", false },
        { ".song.pryx.saving01", false },
        { ".song.pryx.saving2147483648", false },
        { ".song.pryx.saving1 ", false },
        { ".song.pryx.saving1.bak", false },
        { ".song.pryx.saving-1", false },
        { "song.pryx.saving1", false },
        { ".Song.pryx.saving1", false },
        { ".other.pryx.saving1", false },
        { ".song.pryx.copying", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UlvoFileStreamTOC::IsTempFileFor(c.name, "song.pryx"), c.temporary) << c.name;
    EXPECT_FALSE(UlvoFileStreamTOC::IsTempFileFor("..saving1", ""));
    for (const int number : { 1, 9, 10, 12345 })
        EXPECT_TRUE(UlvoFileStreamTOC::IsTempFileFor(UlvoFileStreamTOC::MakeTempFileName("song.pryx", number), "song.pryx"));
}

TEST_F(UlvoFileStreamTOCTest, SkippingStepsOverChunksWithAndWithoutTheTable)
{
    auto doc = MakeDocument(3);
    ASSERT_EQ(SaveDocument(file, doc), Result_Success);
    Result open = pz::Result_Error;
    UlvoFileStreamTOC reader(file, false, DocuKind, &open);
    ASSERT_EQ(open, Result_Success);

    // Through the table: skipping claims an instance, so the next load reads the following record.
    Record skipped(1, true), next(1, true);
    ASSERT_EQ(skipped.Skip(&reader), Result_Success);
    ASSERT_EQ(next.Load(&reader), Result_Success);
    EXPECT_EQ(next.number, 101);
    EXPECT_EQ(skipped.number, 0);

    // In order: a skip ends where the chunk ends.
    reader.GetTOC().SetMode(0);
    ASSERT_EQ(reader.Seek(0), Result_Success);
    Document whole;
    ASSERT_EQ(whole.Skip(&reader), Result_Success);
    uint64_t position = 0, tableOffset = 0;
    reader.Tell(&position);
    const auto chunks = TopLevelChunks(Bytes(file));
    tableOffset = std::get<1>(chunks[1]);
    EXPECT_EQ(position, tableOffset);
}

TEST_F(UlvoFileStreamTOCTest, ChunksLargerThanTheWriteWindowLoadBack)
{
    auto doc = MakeDocument(3);
    doc.records[1].name = juce::String::repeatedString("0123456789abcdef", 40000); // 640 KB
    doc.records[2].added = std::string(300000, 'z');
    ASSERT_EQ(SaveDocument(file, doc), Result_Success);

    Document loaded;
    ASSERT_EQ(LoadDocument(file, loaded), Result_Success);
    ASSERT_EQ(loaded.records.size(), 3u);
    EXPECT_EQ(loaded.records[1].name, doc.records[1].name);
    EXPECT_EQ(loaded.records[2].added, doc.records[2].added);
    EXPECT_EQ(loaded.records[2].number, 102);
}

namespace pryx::test::file_stream_toc
{
// A stream over a vector that does each call the plain way, with its own table: what a saved file
// must hold byte for byte, however the file stream gathers its bytes.
class PlainStreamWithTable final : public IBasicStream
{
public:
    Result Read(void*, uint64_t) override { return pz::Result_NotImpl; }
    Result Write(const void* source, uint64_t count) override
    {
        if (position + count > bytes.size())
            bytes.resize(position + count);
        std::memcpy(bytes.data() + position, source, count);
        position += count;
        return Result_Success;
    }
    Result Seek(uint64_t to) override
    {
        if (to > bytes.size())
            bytes.resize(to);
        position = to;
        return Result_Success;
    }
    Result Tell(uint64_t* out) override { *out = position; return Result_Success; }
    Result Size(uint64_t* out) override { *out = bytes.size(); return Result_Success; }
    IPersistTOC* GetTableOfContents() override { return &toc; }

    // The object, then the table, as a document file is laid out.
    std::vector<uint8_t> Save(UlvoPersistStream& root)
    {
        EXPECT_EQ(root.SaveObject(this, true), Result_Success);
        UlvoPersistDDX ddx(this, true, true);
        EXPECT_EQ(ddx.Xfer(toc), Result_Success);
        return bytes;
    }

private:
    std::vector<uint8_t> bytes;
    uint64_t position = 0;
    UlvoPersistTOC toc;
};

// A child that goes back to fill in a count after its items, and leaves a gap of zeros by seeking
// past the end before its last field.
ScriptedObject BackFillingChild(uint32_t items)
{
    return ScriptedObject(MakeChunkId("bfil"), 0, true, [items](uint16_t, UlvoPersistDDX& ddx) {
        IBasicStream& stream = *ddx.GetStream();
        uint64_t countAt = 0, end = 0;
        uint32_t count = 0;
        for (auto r : { stream.Tell(&countAt), ddx.Xfer(count) })
            if (r != Result_Success)
                return r;
        for (uint32_t i = 0; i < items; ++i)
        {
            double value = i * 0.5;
            if (const auto r = ddx.Xfer(value); r != Result_Success)
                return r;
        }
        count = items;
        uint8_t last = 0x5A;
        for (auto r : { stream.Tell(&end), stream.Seek(countAt), ddx.Xfer(count), stream.Seek(end + 3), ddx.Xfer(last) })
            if (r != Result_Success)
                return r;
        return Result_Success;
    });
}
} // namespace pryx::test::file_stream_toc

TEST_F(UlvoFileStreamTOCTest, SavedFileHoldsTheBytesOfAPlainSeekAndWriteStream)
{
    struct Case
    {
        const char* name;
        int records;
        size_t longField; // bytes of one record's text, to outgrow any room set aside for the save
        uint32_t backFilled;
    };
    // Saved in turn over one file, so later saves start from the size of an earlier, shorter file.
    const std::vector<Case> cases = {
        { "empty document, no earlier file", 0, 0, 0 },
        { "a few records", 3, 10, 2 },
        { "many small records", 2000, 20, 100 },
        { "one field far larger than the earlier file", 40, 3 * 1024 * 1024, 5000 },
        { "shorter again", 5, 0, 1 },
    };
    using namespace pryx::test::file_stream_toc;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto doc = MakeDocument(c.records);
        if (c.records > 1)
            doc.records[1].added = std::string(c.longField, 'q');
        auto child = BackFillingChild(c.backFilled);
        auto outer = std::make_unique<ScriptedObject>(MakeChunkId("test"), 1, true, [&](uint16_t version, UlvoPersistDDX& ddx) {
            if (version == 1)
                return ddx.Xfer(child);
            return ddx.Xfer(doc);
        });
        // Both sides see objects in the same state: a save may normalise what it writes.
        PlainStreamWithTable plain;
        const auto expected = plain.Save(*outer);

        Result open = pz::Result_Error;
        UlvoFileStreamTOC stream(file, true, MakeChunkId("test"), &open);
        ASSERT_EQ(open, Result_Success);
        ASSERT_EQ(outer->SaveObject(&stream, true), Result_Success);
        ASSERT_EQ(stream.Flush(), Result_Success);
        const auto saved = Bytes(file);
        ASSERT_EQ(saved.size(), expected.size());
        EXPECT_TRUE(saved == expected);
    }
}

TEST_F(UlvoFileStreamTOCTest, IndexedObjectsAreFoundFromAnyPosition)
{
    auto doc = MakeDocument(3);
    ASSERT_EQ(SaveDocument(file, doc), Result_Success);
    Result open = pz::Result_Error;
    UlvoFileStreamTOC reader(file, false, DocuKind, &open);
    ASSERT_EQ(open, Result_Success);

    uint64_t size = 0;
    reader.Size(&size);
    for (const uint64_t from : { uint64_t(0), uint64_t(31), size })
    {
        SCOPED_TRACE(from);
        Record third(1, true);
        ASSERT_EQ(reader.Seek(from), Result_Success);
        ASSERT_EQ(third.LoadInstance(&reader, 2, true), Result_Success);
        EXPECT_EQ(third.number, 102);
        uint64_t position = 0;
        reader.Tell(&position);
        EXPECT_EQ(position, from);
    }

    // Loading claims instances in turn: the n-th record read is instance n, wherever the stream is.
    for (int i = 0; i < 3; ++i)
    {
        Record record(1, true);
        reader.Seek(0);
        ASSERT_EQ(record.Load(&reader), Result_Success);
        EXPECT_EQ(record.number, 100 + i);
    }

    // The nested compatibility record is read on its own.
    UlvoDocCompatibility stored;
    reader.Seek(size);
    ASSERT_EQ(stored.LoadInstance(&reader, 0, false), Result_Success);
    EXPECT_EQ(stored.GetDocumentVersion(), "1.41.0.0");
}

TEST_F(UlvoFileStreamTOCTest, FilesOfAnotherKindOrWithoutTableAreRefused)
{
    auto doc = MakeDocument(1);
    ASSERT_EQ(SaveDocument(file, doc), Result_Success);
    const auto good = Bytes(file);
    const auto chunks = TopLevelChunks(good);
    const auto tableStart = static_cast<size_t>(std::get<1>(chunks[1]));

    auto withoutTable = std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(tableStart));
    auto tableFirst = std::vector<uint8_t>(good.begin() + static_cast<long>(tableStart), good.end());
    auto zeroSize = good;
    std::fill(zeroSize.begin(), zeroSize.begin() + 8, 0); // the walk must not stand still
    auto hugeSize = good;
    hugeSize[7] = 0x7F;
    auto offsetPastTable = good;
    // First entry's offset (after the table header and count, chunk id and instance).
    offsetPastTable[tableStart + 14 + 4 + 8] = 0xF0;

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t kind;
    };
    const std::vector<Case> cases = {
        { "another kind", good, MakeChunkId("tmpl") },
        { "no table", withoutTable, DocuKind },
        { "table first", tableFirst, DocuKind },
        { "chunk size zero", zeroSize, DocuKind },
        { "chunk size past the end", hugeSize, DocuKind },
        { "entry offset past the table", offsetPastTable, DocuKind },
        { "empty file", {}, DocuKind },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteBytes(file, c.bytes);
        Result open = Result_Success;
        UlvoFileStreamTOC reader(file, false, c.kind, &open);
        EXPECT_EQ(open, pz::Result_Error);
        uint64_t position = 1;
        reader.Tell(&position);
        EXPECT_EQ(position, 0u);
    }
}

TEST_F(UlvoFileStreamTOCTest, DamagedFilesFailCleanlyWithinTheirSize)
{
    auto doc = MakeDocument(3);
    ASSERT_EQ(SaveDocument(file, doc), Result_Success);
    const auto good = Bytes(file);
    // The file stream's own buffer is the only allocation a read may make beyond the file's bytes.
    const size_t allowance = good.size() + 16 * 1024;

    for (size_t length = 0; length < good.size(); ++length)
    {
        WriteBytes(file, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(length)));
        AllocationProbe probe;
        Document loaded;
        EXPECT_NE(LoadDocument(file, loaded), Result_Success) << "truncated to " << length;
        EXPECT_LE(probe.GetLargest(), allowance) << "truncated to " << length;
    }

    for (size_t at = 0; at < good.size(); ++at)
    {
        auto damaged = good;
        damaged[at] ^= (at % 2 == 0) ? 0xFF : 0x80; // a high byte of a count or size, or a low one
        WriteBytes(file, damaged);
        AllocationProbe probe;
        Document loaded;
        LoadDocument(file, loaded); // either result is fine; it must return
        EXPECT_LE(probe.GetLargest(), allowance) << "byte " << at << " flipped";
    }
}

// Fails every write that reaches past a given length of the file.
class FailingStream : public UlvoFileStreamTOC
{
public:
    FailingStream(const juce::File& file, uint64_t limit, Result* open)
        : UlvoFileStreamTOC(file, true, DocuKind, open), failBeyond(limit)
    {
    }

    Result Write(const void* source, uint64_t count) override
    {
        uint64_t position = 0;
        if (Tell(&position) != Result_Success || position + count > failBeyond)
            return pz::Result_BadWrite;
        return UlvoFileStreamTOC::Write(source, count);
    }

private:
    uint64_t failBeyond;
};

TEST_F(UlvoFileStreamTOCTest, FailedSaveLeavesTheOldFileAndNoTemporaryFile)
{
    auto old = MakeDocument(1);
    ASSERT_EQ(SaveDocument(file, old), Result_Success);
    const auto oldBytes = Bytes(file);

    auto bigger = MakeDocument(3);
    UlvoNullWriteStream counter;
    ASSERT_EQ(bigger.SaveObject(&counter, false), Result_Success);
    const uint64_t bodyLength = counter.GetHighWaterMark();

    for (const uint64_t limit : { uint64_t(40), bodyLength / 2, bodyLength /* the table */ })
    {
        SCOPED_TRACE(limit);
        {
            Result open = pz::Result_Error;
            FailingStream stream(file, limit, &open);
            EXPECT_NE(SaveDocument(stream, open, bigger), Result_Success);
        }
        EXPECT_EQ(Bytes(file), oldBytes);
        EXPECT_TRUE(FolderContents() == std::vector<juce::String> { "song.pryx" });
    }

    {
        // A save that fails and is then flushed anyway still does not replace the document.
        Result open = pz::Result_Error;
        FailingStream stream(file, 40, &open);
        EXPECT_NE(bigger.SaveObject(&stream, true), Result_Success);
        EXPECT_NE(stream.Flush(), Result_Success);
        EXPECT_NE(stream.Flush(), Result_Success);
    }
    EXPECT_EQ(Bytes(file), oldBytes);
    EXPECT_TRUE(FolderContents() == std::vector<juce::String> { "song.pryx" });

    ASSERT_EQ(SaveDocument(file, bigger), Result_Success);
    Document loaded;
    ASSERT_EQ(LoadDocument(file, loaded), Result_Success);
    EXPECT_EQ(loaded.records.size(), 3u);
    EXPECT_TRUE(FolderContents() == std::vector<juce::String> { "song.pryx" });
}

TEST_F(UlvoFileStreamTOCTest, SaveReportsAFolderItCannotWriteTo)
{
    const auto blocker = folder.getChildFile("not a folder");
    blocker.replaceWithText("x");
    Result open = Result_Success;
    UlvoFileStreamTOC stream(blocker.getChildFile("song.pryx"), true, DocuKind, &open);
    EXPECT_NE(open, Result_Success);
    EXPECT_NE(stream.Flush(), Result_Success);
}

TEST_F(UlvoFileStreamTOCTest, PlainFileStreamModes)
{
    const auto missing = folder.getChildFile("missing.bin");
    UlvoFileStream reader;
    EXPECT_EQ(reader.Open(missing, IFileStream::OpenRead), pz::Result_Error);
    EXPECT_EQ(reader.Open(missing, 7), pz::Result_Param);

    {
        UlvoFileStream writer;
        ASSERT_EQ(writer.Open(missing, IFileStream::OpenReadWrite), Result_Success);
        const uint8_t bytes[6] = { 1, 2, 3, 4, 5, 6 };
        ASSERT_EQ(writer.Write(bytes, 6), Result_Success);
        ASSERT_EQ(writer.Seek(1), Result_Success);
        uint8_t two[2] = {};
        ASSERT_EQ(writer.Read(two, 2), Result_Success);
        EXPECT_EQ(two[0], 2);
        uint8_t tooMany[8] = {};
        EXPECT_EQ(writer.Read(tooMany, 8), pz::Result_Error);
        uint64_t position = 0;
        writer.Tell(&position);
        EXPECT_EQ(position, 3u); // a short read moves nothing
        EXPECT_EQ(writer.Close(), Result_Success);
    }
    {
        // Read and write on an existing file overwrites from the start and keeps the tail.
        UlvoFileStream writer(missing, IFileStream::OpenReadWrite);
        const uint8_t shorter[2] = { 9, 9 };
        ASSERT_EQ(writer.Write(shorter, 2), Result_Success);
    }
    EXPECT_EQ(Hex(Bytes(missing)), "09 09 03 04 05 06");
}

TEST(UlvoDocCompatibility, StoredVersionAgainstTheReadersMinimum)
{
    const auto reader = UlvoDocCompatibility::MakeCurrent("Pryx", "1.0");
    struct Case
    {
        const char* stored;
        bool compatible;
    };
    const std::vector<Case> cases = {
        { "1.40.9.9", false }, { "1.41.0.0", true }, { "1.41.7.3", true }, { "2.0.0.0", true },
        { "1,41,0,0", true },  { "0.99.0.0", false }, { "1.x.0.0", false }, { "", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // The stored record goes through the bytes, as a loader sees it.
        UlvoDocCompatibility written;
        written.Set(UlvoDocCompatibility::CreatorCode, "Pryx", "0.9", c.stored, c.stored, "1.0.0.0");
        UlvoMemoryStream stream;
        ASSERT_EQ(written.SaveObject(&stream, true), Result_Success);
        stream.Seek(0);
        UlvoDocCompatibility stored;
        ASSERT_EQ(stored.Load(&stream), Result_Success);
        EXPECT_EQ(stored.IsCompatible(reader), c.compatible);
        EXPECT_EQ(stored.CheckCompatible(reader),
                  c.compatible ? Result_Success : UlvoDocCompatibility::ResultNotCompatible);
    }
    EXPECT_STREQ(UlvoDocCompatibility::NotCompatibleMessage, "Project version is not compatible");
    EXPECT_EQ(static_cast<int>(UlvoDocCompatibility::ResultNotCompatible), 11);
}
} // namespace
