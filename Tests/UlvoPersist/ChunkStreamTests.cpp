// The chunk format and the field encodings, byte for byte, and how readers of other versions cope.
#include "UlvoTestObjects.h"

#include "UlvoDocCompatibility.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace
{
using namespace UlvoTest;
using pz::Result;
using pz::Result_Success;

std::vector<uint8_t> Save(UlvoPersistStream& object)
{
    UlvoMemoryStream stream;
    EXPECT_EQ(object.SaveObject(&stream, true), Result_Success);
    return stream.GetBuffer();
}

struct GoldenCase
{
    const char* name;
    std::function<std::unique_ptr<UlvoPersistStream>()> make;
    std::string hex;
};

ScriptedObject::PersistFunction Fields(std::function<Result(UlvoPersistDDX&)> v0)
{
    return [v0](uint16_t version, UlvoPersistDDX& ddx) { return version == 0 ? v0(ddx) : pz::Result_Error; };
}

std::unique_ptr<UlvoPersistStream> Scripted(std::function<Result(UlvoPersistDDX&)> v0)
{
    return std::make_unique<ScriptedObject>(MakeChunkId("test"), 0, false, Fields(std::move(v0)));
}

TEST(UlvoChunkStream, GoldenBytes)
{
    // Header: u64 size, u32 id ("test" reads "tset" on disk), u16 version.
    const std::string testHeader = " 74 73 65 74 00 00";
    const std::vector<GoldenCase> cases = {
        { "empty object", [] { return Scripted([](auto&) { return Result_Success; }); },
          "0E 00 00 00 00 00 00 00" + testHeader },
        { "string abc", [] { return Scripted([](auto& ddx) { std::string s = "abc"; return ddx.Xfer(s); }); },
          "16 00 00 00 00 00 00 00" + testHeader + " 04 00 00 00 61 62 63 00" },
        { "empty string", [] { return Scripted([](auto& ddx) { std::string s; return ddx.Xfer(s); }); },
          "12 00 00 00 00 00 00 00" + testHeader + " 00 00 00 00" },
        { "wide string beyond the BMP", [] { return Scripted([](auto& ddx) {
              juce::String s = juce::String::fromUTF8("\xF0\x9D\x84\x9E"); return ddx.Xfer(s); }); },
          "17 00 00 00 00 00 00 00" + testHeader + " 05 00 00 00 F0 9D 84 9E 00" },
        { "empty wide string", [] { return Scripted([](auto& ddx) { juce::String s; return ddx.Xfer(s); }); },
          "12 00 00 00 00 00 00 00" + testHeader + " 00 00 00 00" },
        { "integers and bools", [] { return Scripted([](auto& ddx) {
              bool t = true, f = false; uint16_t a = 0x1234; int32_t b = -2; int64_t c = 0x0102030405060708;
              uint8_t d = 0xAB;
              for (auto r : { ddx.Xfer(t), ddx.Xfer(f), ddx.Xfer(a), ddx.Xfer(b), ddx.Xfer(c), ddx.Xfer(d) })
                  if (r != Result_Success) return r;
              return Result_Success; }); },
          "1F 00 00 00 00 00 00 00" + testHeader + " 01 00 34 12 FE FF FF FF 08 07 06 05 04 03 02 01 AB" },
        { "float and double", [] { return Scripted([](auto& ddx) {
              float f = 1.0f; double d = -2.0;
              if (auto r = ddx.Xfer(f); r != Result_Success) return r;
              return ddx.Xfer(d); }); },
          "1A 00 00 00 00 00 00 00" + testHeader + " 00 00 80 3F 00 00 00 00 00 00 00 C0" },
        { "versions 0..1 with empty bodies",
          [] { return std::make_unique<ScriptedObject>(MakeChunkId("test"), 1, false,
                                                       [](uint16_t, auto&) { return Result_Success; }); },
          "2A 00 00 00 00 00 00 00 74 73 65 74 01 00"
          " 0E 00 00 00 00 00 00 00 74 73 65 74 00 00"
          " 0E 00 00 00 00 00 00 00 74 73 65 74 01 00" },
        { "empty table of contents", [] { return std::make_unique<UlvoPersistTOC>(); },
          "12 00 00 00 00 00 00 00 31 63 6F 74 00 00 00 00 00 00" },
        { "child chunk inside its parent", [] { return Scripted([](auto& ddx) {
              ScriptedObject child(MakeChunkId("kid1"), 0, false, Fields([](auto& d) { uint8_t v = 7; return d.Xfer(v); }));
              return ddx.Xfer(child); }); },
          "1D 00 00 00 00 00 00 00" + testHeader + " 0F 00 00 00 00 00 00 00 31 64 69 6B 00 00 07" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto object = c.make();
        EXPECT_EQ(Hex(Save(*object)), c.hex);
    }
}

TEST(UlvoChunkStream, CompatibilityRecordSizeAndReadFlag)
{
    auto record = UlvoDocCompatibility::MakeCurrent("Pryx", "1.2.3");
    const auto bytes = Save(record);
    const size_t strings = (4 + 4 + 1) + (4 + 5 + 1) + 3 * (4 + 8 + 1);
    EXPECT_EQ(bytes.size(), 14 + (14 + 4 + strings) + (14 + 4));
    EXPECT_EQ(Hex({ bytes.begin() + 8, bytes.begin() + 14 }), "63 63 6F 64 01 00");

    UlvoMemoryStream stream(bytes);
    UlvoDocCompatibility loaded;
    UlvoPersistDDX ddx(&stream, false, true);
    ASSERT_EQ(ddx.Xfer(loaded), Result_Success);
    EXPECT_TRUE(loaded.WasRead());
    EXPECT_EQ(loaded.GetCreatorCode(), MakeChunkId("zbme"));
    EXPECT_EQ(loaded.GetApplicationVersion(), "1.2.3");
    EXPECT_EQ(loaded.GetMinimumDocumentVersion(), "1.41.0.0");
}

TEST(UlvoChunkStream, AnObjectBeingSavedIsLockedAgainstOtherThreadsButNotItsOwn)
{
    std::promise<void> entered;
    std::atomic<bool> release { false };
    ScriptedObject object(MakeChunkId("test"), 0, false, [&](uint16_t, UlvoPersistDDX&) {
        // The saving thread itself may ask and mark while it holds the lock.
        object.SetModified(object.IsUnmodified());
        entered.set_value();
        while (!release)
            std::this_thread::yield();
        return Result_Success;
    });
    UlvoMemoryStream stream;
    std::thread saver([&] { EXPECT_EQ(object.SaveObject(&stream, true), Result_Success); });
    entered.get_future().wait();

    std::atomic<bool> marked { false };
    std::thread editor([&] {
        object.SetModified(true);
        marked = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(marked) << "the mark went in while the save was still writing";
    release = true;
    saver.join();
    editor.join();
    EXPECT_FALSE(object.IsUnmodified()) << "the save's clean state must come before the later mark";
}

TEST(UlvoChunkStream, FieldsLoadBack)
{
    struct Values
    {
        bool flag = false;
        int16_t small = 0;
        uint32_t word = 0;
        double real = 0;
        std::string text = "previous";
        juce::String wide = "previous";
        uint8_t block[3] = {};
    };
    auto exchange = [](Values& v) {
        return [&v](uint16_t, UlvoPersistDDX& ddx) {
            for (auto r : { ddx.Xfer(v.flag), ddx.Xfer(v.small), ddx.Xfer(v.word), ddx.Xfer(v.real), ddx.Xfer(v.text),
                            ddx.Xfer(v.wide), ddx.Xfer(sizeof v.block, v.block) })
                if (r != Result_Success)
                    return r;
            return Result_Success;
        };
    };
    Values out { true, -3, 0xDEADBEEF, 0.25, "", juce::String::fromUTF8("gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB5"), { 1, 2, 3 } };
    ScriptedObject writer(MakeChunkId("vals"), 0, false, exchange(out));
    const auto bytes = Save(writer);

    Values in;
    ScriptedObject reader(MakeChunkId("vals"), 0, false, exchange(in));
    UlvoMemoryStream stream(bytes);
    ASSERT_EQ(reader.Load(&stream), Result_Success);
    EXPECT_TRUE(in.flag);
    EXPECT_EQ(in.small, -3);
    EXPECT_EQ(in.word, 0xDEADBEEFu);
    EXPECT_EQ(in.real, 0.25);
    EXPECT_EQ(in.text, ""); // an empty string replaces the old value
    EXPECT_EQ(in.wide, out.wide);
    EXPECT_EQ(std::vector<uint8_t>(in.block, in.block + 3), (std::vector<uint8_t> { 1, 2, 3 }));
}

// Reads one field from hand-made bytes.
template <class T>
Result LoadField(const std::vector<uint8_t>& bytes, T& field)
{
    UlvoMemoryStream stream(bytes);
    UlvoPersistDDX ddx(&stream, false, true);
    return ddx.Xfer(field);
}

TEST(UlvoChunkStream, FieldReadsFromDamagedBytes)
{
    bool flag = false;
    EXPECT_EQ(LoadField({ 2 }, flag), Result_Success);
    EXPECT_TRUE(flag);

    juce::String wide = "kept";
    EXPECT_NE(LoadField({ 3, 0, 0, 0, 0xC3, 0x28, 0 }, wide), Result_Success); // not UTF-8
    EXPECT_EQ(wide, "kept");
    EXPECT_NE(LoadField({ 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 0 }, wide), Result_Success); // longer than the stream
    EXPECT_EQ(wide, "kept");

    std::string text = "kept";
    EXPECT_NE(LoadField({ 5, 0, 0, 0, 'a', 'b' }, text), Result_Success);
    EXPECT_EQ(text, "kept");

    uint32_t word = 7;
    EXPECT_NE(LoadField({ 1, 2 }, word), Result_Success);
    EXPECT_EQ(word, 7u);
}

TEST(UlvoChunkStream, OlderBuildSkipsNewerIncrements)
{
    Record newer;
    newer.number = 42;
    newer.name = "lead";
    newer.added = "only in version 1";
    auto bytes = Save(newer);
    const size_t recordSize = bytes.size();
    bytes.push_back(0x5A); // a field after the record

    Record older(0);
    UlvoMemoryStream stream(bytes);
    ASSERT_EQ(older.Load(&stream), Result_Success);
    EXPECT_EQ(older.number, 42);
    EXPECT_EQ(older.name, "lead");
    EXPECT_EQ(older.added, "default");
    uint64_t position = 0;
    stream.Tell(&position);
    EXPECT_EQ(position, recordSize);
}

TEST(UlvoChunkStream, NewerBuildKeepsDefaultsOfMissingIncrements)
{
    Record older(0);
    older.number = 7;
    older.name = "old";
    const auto bytes = Save(older);
    EXPECT_EQ(bytes[12], 0); // a single chunk of version 0

    Record newer;
    UlvoMemoryStream stream(bytes);
    ASSERT_EQ(newer.Load(&stream), Result_Success);
    EXPECT_EQ(newer.number, 7);
    EXPECT_EQ(newer.name, "old");
    EXPECT_EQ(newer.added, "default");
}

TEST(UlvoChunkStream, ForeignChunkFailsAndIsSteppedOver)
{
    ScriptedObject other(MakeChunkId("othr"), 0, false, Fields([](auto& ddx) { uint32_t v = 1; return ddx.Xfer(v); }));
    auto bytes = Save(other);
    const size_t chunkEnd = bytes.size();
    bytes.push_back(0x11);

    Record record;
    UlvoMemoryStream stream(bytes);
    EXPECT_EQ(record.Load(&stream), pz::Result_Error);
    uint64_t position = 0;
    stream.Tell(&position);
    EXPECT_EQ(position, chunkEnd);
}

// Builds a nested "recd" chunk of outer version outer from (version, body) inner chunks.
std::vector<uint8_t> NestedRecord(uint16_t outer, const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& inner)
{
    UlvoMemoryStream s;
    auto put = [&s](auto v) { s.Write(&v, sizeof v); };
    put(uint64_t(0));
    put(MakeChunkId("recd"));
    put(outer);
    for (const auto& [version, body] : inner)
    {
        put(uint64_t(14 + body.size()));
        put(MakeChunkId("recd"));
        put(version);
        s.Write(body.data(), body.size());
    }
    uint64_t size = s.GetBuffer().size();
    s.Seek(0);
    put(size);
    return s.GetBuffer();
}

TEST(UlvoChunkStream, DamagedNestingIsRefused)
{
    const std::vector<uint8_t> v0 = { 9, 0, 0, 0, 0, 0, 0, 0 }; // number 9, empty name
    const std::vector<uint8_t> v1 = { 0, 0, 0, 0 };             // empty added text
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    auto sizeTooSmall = NestedRecord(1, { { 0, v0 }, { 1, v1 } });
    sizeTooSmall[0] = 10;
    auto innerPastOuter = NestedRecord(1, { { 0, v0 }, { 1, v1 } });
    innerPastOuter[14] = 0x40; // the first inner chunk claims more than the outer body
    const std::vector<Case> cases = {
        { "well formed", NestedRecord(1, { { 0, v0 }, { 1, v1 } }), true },
        { "newer increment skipped", NestedRecord(2, { { 0, v0 }, { 1, v1 }, { 2, { 1, 2, 3 } } }), true },
        { "inner version above outer", NestedRecord(1, { { 0, v0 }, { 2, v1 } }), false },
        { "versions out of order", NestedRecord(1, { { 1, v1 }, { 0, v0 } }), false },
        { "missing increment", NestedRecord(1, { { 0, v0 } }), false },
        { "outer size below the header", sizeTooSmall, false },
        { "inner chunk past the outer end", innerPastOuter, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Record record;
        UlvoMemoryStream stream(c.bytes);
        EXPECT_EQ(record.Load(&stream) == Result_Success, c.loads);
        if (c.loads)
        {
            EXPECT_EQ(record.number, 9);
        }
    }
}

TEST(UlvoChunkStream, SchemaChecksAndMeasure)
{
    Record record;
    UlvoMemoryStream stream;
    uint64_t written = 0;
    EXPECT_EQ(record.LoadSchema(MakeChunkId("recd"), 2, &stream, 0), pz::Result_Param);
    EXPECT_EQ(record.SaveSchema(MakeChunkId("othr"), 0, &stream, &written, true), pz::Result_Param);
    EXPECT_TRUE(stream.GetBuffer().empty());

    ScriptedObject measured(MakeChunkId("meas"), 0, false, Fields([](auto& ddx) {
        uint32_t v = 1;
        std::string s = "abc";
        if (auto r = ddx.Xfer(v); r != Result_Success)
            return r;
        return ddx.Xfer(s);
    }));
    uint64_t size = 0;
    EXPECT_EQ(measured.Measure(&size), Result_Success);
    EXPECT_EQ(size, 12u);

    // A measuring exchange counts children in full, header included.
    ScriptedObject parent(MakeChunkId("prnt"), 0, false, Fields([&measured](auto& ddx) { return ddx.Xfer(measured); }));
    EXPECT_EQ(parent.Measure(&size), Result_Success);
    EXPECT_EQ(size, 26u);
}

TEST(UlvoChunkStream, HooksRunAroundTheChildAndAFailedHookStopsIt)
{
    std::vector<std::string> calls;
    ScriptedObject child(MakeChunkId("kid1"), 0, false, Fields([&calls](auto&) { calls.push_back("persist"); return Result_Success; }));
    child.onBegin = [&calls](auto&) { calls.push_back("begin"); return Result_Success; };
    child.onEnd = [&calls](auto&) { calls.push_back("end"); return Result_Success; };

    UlvoMemoryStream stream;
    UlvoPersistDDX saving(&stream, true, true);
    ASSERT_EQ(saving.Xfer(child), Result_Success);
    EXPECT_EQ(calls, (std::vector<std::string> { "begin", "persist", "end" }));

    calls.clear();
    child.onBegin = [](auto&) { return pz::Result_State; };
    UlvoMemoryStream untouched;
    UlvoPersistDDX failing(&untouched, true, true);
    EXPECT_EQ(failing.Xfer(child), pz::Result_State);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(untouched.GetBuffer().empty());
}

TEST(UlvoByteStreams, MemoryAndCountingStreams)
{
    UlvoMemoryStream memory;
    const uint8_t four[4] = { 1, 2, 3, 4 };
    ASSERT_EQ(memory.Write(four, 4), Result_Success);
    EXPECT_EQ(memory.Seek(4), Result_Success);
    EXPECT_EQ(memory.Seek(5), pz::Result_OutOfRange);
    ASSERT_EQ(memory.Seek(2), Result_Success);
    uint8_t out[4] = {};
    EXPECT_EQ(memory.Read(out, 4), pz::Result_Error);
    uint64_t position = 0;
    memory.Tell(&position);
    EXPECT_EQ(position, 2u);

    UlvoNullWriteStream counter;
    uint8_t buffer[14] = {};
    counter.Write(buffer, 14);
    counter.Seek(0);
    counter.Write(buffer, 8);
    counter.Seek(14);
    EXPECT_EQ(counter.GetHighWaterMark(), 14u);
    EXPECT_EQ(counter.Read(buffer, 1), pz::Result_NotImpl);
}
} // namespace

#include "UlvoPersistCatalogue.h"

namespace
{
TEST(UlvoCatalogue, FrameworkClassesMatchTheirRowsAndIdsKeepTheirValues)
{
    using namespace pz::UlvoPersist;
    // The adapters' ids as stored numbers.
    const std::vector<std::pair<const char*, uint32_t>> stored = {
        { "pryx::Track", 1953653611u }, { "pryx::MediaClip", 1668049264u }, { "pryx::Processor", 1886547811u },
        { "pryx::DSPProcessor", 1685287024u }, { "pryx::ProcessorChainRack", 1885562994u },
        { "pryx::MixerSource", 1835628659u }, { "pryx::ProcessorParameterBase", 1886547298u },
        { "pryx::ProcessorPin", 1886415214u },
    };
    for (const auto& [name, id] : stored)
    {
        SCOPED_TRACE(name);
        const auto* row = Catalogue::Find(name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->chunkId, id);
    }

    UlvoPersistTOC toc;
    UlvoDocCompatibility compat;
    const std::vector<std::pair<const char*, UlvoPersistStream*>> classes = {
        { "pz::UlvoPersist::UlvoPersistTOC", &toc },
        { "pz::UlvoPersist::UlvoDocCompatibility", &compat },
    };
    for (const auto& [name, object] : classes)
    {
        SCOPED_TRACE(name);
        const auto* row = Catalogue::Find(name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(object->GetChunkId(), row->chunkId);
        EXPECT_EQ(object->GetMaxVersion(), row->maxVersion);
        EXPECT_EQ(object->GetMinVersion(), 0);
        EXPECT_EQ(!object->IsUnindexed(), row->indexed);
    }
}
} // namespace

#include "PryxPersistObject.h"

namespace
{
// A model class that persists through a member adapter, as tracks and clips do.
class Owner : public pryx::IPersistObjectOwner
{
public:
    Owner() : persist(*this) {}
    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return &persist; }
    pz::Result ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
    {
        switch (version)
        {
            case 0: return ddx.Xfer(gain);
            case 1: return ddx.Xfer(label);
            default: return pz::Result_Error;
        }
    }
    pz::Result OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx) override
    {
        afterLoad += ddx.IsSaving() ? 0 : 1;
        return pz::Result_Success;
    }

    float gain = 0;
    juce::String label;
    int afterLoad = 0;
    pryx::PryxPersistObject<Owner, pz::UlvoPersist::MakeChunkId("ownr"), 1, 1> persist;
};

TEST(UlvoPersistAdapter, ForwardsFieldsAndHooksToItsOwner)
{
    using namespace pz::UlvoPersist;
    Owner saved;
    saved.gain = 0.5f;
    saved.label = "Bus";
    UlvoMemoryStream stream;
    UlvoPersistDDX saving(&stream, true, true);
    ASSERT_EQ(saving.Xfer(saved.GetPersistObject()), Result_Success);
    // Outer version 1 holding inner 0 (4 bytes) and inner 1 (8 bytes).
    EXPECT_EQ(stream.GetBuffer().size(), 14u + (14 + 4) + (14 + 8));
    EXPECT_FALSE(saved.GetPersistObject()->IsUnindexed());

    Owner loaded;
    stream.Seek(0);
    UlvoPersistDDX loading(&stream, false, true);
    ASSERT_EQ(loading.Xfer(loaded.GetPersistObject()), Result_Success);
    EXPECT_EQ(loaded.gain, 0.5f);
    EXPECT_EQ(loaded.label, "Bus");
    EXPECT_EQ(loaded.afterLoad, 1);
}
} // namespace
