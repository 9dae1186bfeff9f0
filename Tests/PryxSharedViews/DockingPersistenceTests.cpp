// The saved docking layout as bytes: the "dcnt" chunk with its "dkin" records, how damaged or
// hostile layouts are read, and what reaches a file's table of contents.
#include "PryxShared/View/Docking/DockingPersistence.h"
#include "PryxShared/View/Persistence/PryxViewStatePersistObject.h"

#include "IPersistTOC.h"
#include "UlvoBasicStream.h"
#include "UlvoPersistCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace pryx::test::docking_persistence
{
using pz::UlvoPersist::MakeChunkId;
using pz::UlvoPersist::UlvoMemoryStream;
using pz::UlvoPersist::UlvoPersistDDX;
using pz::View::Docking::DockingContainerViewState;
using DockInfo = DockingContainerViewState::DockInfo;

const juce::Uuid TracksId("0123456789abcdef0123456789abcdef");
const juce::Uuid MixerId("fedcba9876543210fedcba9876543210");

// Little-endian byte builder for expected and hand-made chunks.
struct Bytes
{
    std::vector<uint8_t> data;
    Bytes& U8(uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    Bytes& I32(int32_t v) { return Raw(&v, 4); }
    Bytes& U64(uint64_t v) { return Raw(&v, 8); }
    Bytes& Text(const std::string& s) { return Raw(s.data(), s.size()); }
    Bytes& Raw(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
        return *this;
    }
    // A chunk header (whole size, id as its four characters reversed, version) and the body.
    Bytes& Chunk(const char (&id)[5], const Bytes& body, uint16_t version = 0)
    {
        U64(14 + body.data.size());
        const uint32_t code = MakeChunkId(id);
        Raw(&code, 4);
        Raw(&version, 2);
        return Raw(body.data.data(), body.data.size());
    }
};

Bytes DkinBody(const std::string& idText, int32_t position, int32_t state, uint8_t visible, int32_t x, int32_t y,
               int32_t w, int32_t h)
{
    Bytes b;
    if (idText.empty())
        b.I32(0);
    else
        b.I32(static_cast<int32_t>(idText.size() + 1)).Text(idText).U8(0);
    return std::move(b.I32(position).I32(state).U8(visible).I32(x).I32(y).I32(w).I32(h));
}

// Holds a layout the way a container does: what it shows, and what it was last given.
class LayoutOwner : public pz::View::Persistence::IViewStatePersistObject<DockingContainerViewState>
{
public:
    void CaptureViewState(DockingContainerViewState& state) override { state = shown; }
    void ApplyViewState(const DockingContainerViewState& state) override { shown = state; }
    pz::Result persistViewState(uint16_t version, UlvoPersistDDX& ddx, DockingContainerViewState& state) override
    {
        return pz::View::Docking::ExchangeDockingLayout(version, ddx, state);
    }

    DockingContainerViewState shown;
    pz::View::Persistence::PryxViewStatePersistObject<LayoutOwner, DockingContainerViewState,
                                                      pz::View::Docking::DockingLayoutChunkId, 0, 1>
        persist { *this, pz::View::Docking::DockingLayoutPersistClassName };
};

std::vector<uint8_t> Save(LayoutOwner& owner)
{
    UlvoMemoryStream stream;
    UlvoPersistDDX ddx(&stream, true, true);
    EXPECT_EQ(ddx.Xfer(owner.persist), pz::Result_Success);
    return stream.GetBuffer();
}

// Loads one "dcnt" chunk and, when it holds a record, applies it; answers the exchange's result.
pz::Result Load(LayoutOwner& owner, UlvoMemoryStream& stream)
{
    UlvoPersistDDX ddx(&stream, false, true);
    const pz::Result r = ddx.Xfer(owner.persist);
    owner.persist.ApplyPersistedViewState();
    return r;
}

DockingContainerViewState TwoViews()
{
    DockingContainerViewState state;
    state.dockInfos.emplace_back(TracksId, 5, 1, true, juce::Rectangle<int>(0, 40, 800, 600));
    state.dockInfos.emplace_back(MixerId, 4, 2, false, juce::Rectangle<int>(-3, -7, 800, 240));
    return state;
}

TEST(DockingLayoutBytes, EmptyAndTwoRecordLayoutsHaveTheirExactBytes)
{
    LayoutOwner empty;
    EXPECT_EQ(Save(empty), Bytes().Chunk("dcnt", Bytes().I32(0)).data);

    LayoutOwner two;
    two.shown = TwoViews();
    const Bytes expected = Bytes().Chunk(
        "dcnt", Bytes()
                    .I32(2)
                    .Chunk("dkin", DkinBody("0123456789abcdef0123456789abcdef", 5, 1, 1, 0, 40, 800, 600))
                    .Chunk("dkin", DkinBody("fedcba9876543210fedcba9876543210", 4, 2, 0, -3, -7, 800, 240)));
    const auto saved = Save(two);
    EXPECT_EQ(saved, expected.data);
    // A record's body is 62 bytes: its chunk is 76 long.
    ASSERT_GE(saved.size(), 18u + 8u);
    uint64_t firstRecord = 0;
    std::memcpy(&firstRecord, saved.data() + 18, 8);
    EXPECT_EQ(firstRecord, 76u);
    // A save drops its record; the layout shown stays.
    EXPECT_EQ(two.persist.GetPersistedViewState(), nullptr);
    EXPECT_EQ(two.shown, TwoViews());
}

TEST(DockingLayoutBytes, EveryFieldComesBackAndANullIdIsWrittenAsZeros)
{
    LayoutOwner source;
    source.shown = TwoViews();
    source.shown.dockInfos.emplace_back(juce::Uuid::null(), 1, 1, true, juce::Rectangle<int>(-100, -200, 0, 0));
    UlvoMemoryStream stream(Save(source));
    const auto& bytes = stream.GetBuffer();
    const std::string zeros(32, '0');
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), zeros.begin(), zeros.end()), bytes.end());

    LayoutOwner target;
    target.shown.dockInfos.emplace_back(MixerId, 3, 1, true, juce::Rectangle<int>(1, 2, 3, 4));
    EXPECT_EQ(Load(target, stream), pz::Result_Success);
    EXPECT_EQ(target.shown, source.shown);
    EXPECT_TRUE(target.shown.dockInfos[2].typeId.isNull());
}

TEST(DockingLayoutBytes, StoredRecordsAreReadLeniently)
{
    struct Case
    {
        const char* name;
        Bytes record;
        DockInfo expected;
    };
    const std::vector<Case> cases = {
        { "id with dashes", Bytes().Chunk("dkin", DkinBody("01234567-89ab-cdef-0123-456789abcdef", 1, 1, 1, 0, 0, 10, 20)),
          DockInfo(TracksId, 1, 1, true, { 0, 0, 10, 20 }) },
        { "upper-case id", Bytes().Chunk("dkin", DkinBody("FEDCBA9876543210FEDCBA9876543210", 2, 1, 1, 0, 0, 0, 0)),
          DockInfo(MixerId, 2, 1, true, {}) },
        { "empty id text", Bytes().Chunk("dkin", DkinBody("", 3, 2, 1, 5, 6, 7, 8)),
          DockInfo(juce::Uuid::null(), 3, 2, true, { 5, 6, 7, 8 }) },
        { "visible byte 2", Bytes().Chunk("dkin", DkinBody("0123456789abcdef0123456789abcdef", 1, 1, 2, 0, 0, 0, 0)),
          DockInfo(TracksId, 1, 1, true, {}) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        UlvoMemoryStream stream(Bytes().Chunk("dcnt", Bytes().I32(1).Raw(c.record.data.data(), c.record.data.size())).data);
        LayoutOwner owner;
        EXPECT_EQ(Load(owner, stream), pz::Result_Success);
        ASSERT_EQ(owner.shown.dockInfos.size(), 1u);
        EXPECT_EQ(owner.shown.dockInfos[0], c.expected);

        // Written back in the one form the program writes.
        const auto again = Save(owner);
        const std::string hex = juce::String::toHexString(c.expected.typeId.getRawData(), 16, 0).toStdString();
        const Bytes canonical = Bytes().Chunk(
            "dcnt", Bytes().I32(1).Chunk("dkin", DkinBody(hex, c.expected.position, c.expected.state, 1, c.expected.x,
                                                          c.expected.y, c.expected.width, c.expected.height)));
        EXPECT_EQ(again, canonical.data);
    }
}

// A damaged or hostile "dcnt" never fails the document: the layout read is empty, the stream
// stands after the chunk, and the next chunk still reads.
TEST(DockingLayoutBytes, ADamagedLayoutLoadsAsEmptyAndTheNextChunkStillReads)
{
    const Bytes good = Bytes().Chunk("dkin", DkinBody("0123456789abcdef0123456789abcdef", 1, 1, 1, 0, 0, 10, 10));
    struct Case
    {
        const char* name;
        Bytes body;
    };
    const std::vector<Case> cases = {
        { "second nested chunk has another id",
          Bytes().I32(2).Raw(good.data.data(), good.data.size()).Chunk("dkix", DkinBody("", 1, 1, 1, 0, 0, 0, 0)) },
        { "count larger than the bytes can hold", Bytes().I32(0x7fffffff).Raw(good.data.data(), good.data.size()) },
        { "negative count", Bytes().I32(-1) },
        { "count without records", Bytes().I32(3) },
        { "record of another version", Bytes().I32(1).Chunk("dkin", DkinBody("", 1, 1, 1, 0, 0, 0, 0), 1) },
        { "record cut short", Bytes().I32(1).Chunk("dkin", Bytes().I32(33).Text("0123")) },
        { "id length past the record", Bytes().I32(1).Chunk("dkin", Bytes().I32(1000).U8(0)) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes next = Bytes().Chunk("next", Bytes().I32(42));
        Bytes file = Bytes().Chunk("dcnt", c.body);
        const size_t layoutEnd = file.data.size();
        file.Raw(next.data.data(), next.data.size());
        UlvoMemoryStream stream(file.data);

        LayoutOwner owner;
        owner.shown = TwoViews();
        EXPECT_EQ(Load(owner, stream), pz::Result_Success);
        EXPECT_TRUE(owner.shown.dockInfos.empty());
        uint64_t position = 0;
        stream.Tell(&position);
        EXPECT_EQ(position, layoutEnd);
    }
}

TEST(DockingLayoutBytes, OnlyVersionZeroIsExchanged)
{
    DockingContainerViewState layout = TwoViews();
    UlvoMemoryStream stream;
    UlvoPersistDDX ddx(&stream, true, true);
    EXPECT_NE(pz::View::Docking::ExchangeDockingLayout(1, ddx, layout), pz::Result_Success);
    EXPECT_TRUE(stream.GetBuffer().empty());

    // A record of another version exchanges nothing and succeeds.
    DockInfo info(TracksId, 1, 1, true, {});
    EXPECT_EQ(info.Persist(1, ddx), pz::Result_Success);
    EXPECT_TRUE(stream.GetBuffer().empty());
}

TEST(DockingLayoutBytes, AFailingFieldEndsTheRecordAndLaterFieldsKeepTheirValues)
{
    // The stream ends inside the state field.
    UlvoMemoryStream stream(DkinBody("0123456789abcdef0123456789abcdef", 4, 2, 1, 0, 0, 0, 0).data);
    stream.GetBuffer().resize(4 + 32 + 1 + 4 + 2);
    DockInfo info(MixerId, 9, 9, false, { 11, 12, 13, 14 });
    UlvoPersistDDX ddx(&stream, false, true);
    EXPECT_NE(info.Persist(0, ddx), pz::Result_Success);
    EXPECT_EQ(info, DockInfo(TracksId, 4, 9, false, { 11, 12, 13, 14 }));

    // A failed id read leaves the null id.
    UlvoMemoryStream noId(Bytes().I32(33).Text("0123").data);
    UlvoPersistDDX readNoId(&noId, false, true);
    EXPECT_NE(info.Persist(0, readNoId), pz::Result_Success);
    EXPECT_TRUE(info.typeId.isNull());
}

// A stream with a table of contents that only records what was entered.
class RecordingTOC final : public pz::UlvoPersist::IPersistTOC
{
public:
    pz::Result SetMode(int32_t) override { return pz::Result_Success; }
    pz::Result GetMode(int32_t* mode) override
    {
        *mode = 0;
        return pz::Result_Success;
    }
    pz::Result Find(uint32_t, uint32_t, uint64_t*) override { return pz::Result_Error; }
    pz::Result Add(uint32_t chunkId, uint64_t, uint32_t*) override
    {
        added.push_back(chunkId);
        return pz::Result_Success;
    }
    pz::Result Remove(uint32_t, uint32_t) override { return pz::Result_Success; }
    pz::Result Clear() override { return pz::Result_Success; }
    pz::Result ClaimInstance(uint32_t, uint32_t*) override { return pz::Result_Error; }
    pz::Result ResetInstance(uint32_t) override { return pz::Result_Success; }

    std::vector<uint32_t> added;
};

class StreamWithTOC final : public pz::UlvoPersist::IBasicStream
{
public:
    pz::Result Read(void* d, uint64_t n) override { return inner.Read(d, n); }
    pz::Result Write(const void* s, uint64_t n) override { return inner.Write(s, n); }
    pz::Result Seek(uint64_t p) override { return inner.Seek(p); }
    pz::Result Tell(uint64_t* p) override { return inner.Tell(p); }
    pz::Result Size(uint64_t* s) override { return inner.Size(s); }
    pz::UlvoPersist::IPersistTOC* GetTableOfContents() override { return &toc; }

    UlvoMemoryStream inner;
    RecordingTOC toc;
};

TEST(DockingLayoutBytes, TheLayoutIsInTheTableOfContentsAndItsRecordsAreNot)
{
    LayoutOwner owner;
    owner.shown = TwoViews();
    StreamWithTOC stream;
    UlvoPersistDDX ddx(&stream, true, true);
    ASSERT_EQ(ddx.Xfer(owner.persist), pz::Result_Success);
    EXPECT_EQ(stream.toc.added, std::vector<uint32_t> { MakeChunkId("dcnt") });

    // The register of persisted classes agrees with both.
    DockInfo info;
    const auto* dkin = pz::UlvoPersist::Catalogue::Find(DockInfo::PersistClassName);
    const auto* dcnt = pz::UlvoPersist::Catalogue::Find(pz::View::Docking::DockingLayoutPersistClassName);
    ASSERT_NE(dkin, nullptr);
    ASSERT_NE(dcnt, nullptr);
    EXPECT_EQ(info.GetChunkId(), dkin->chunkId);
    EXPECT_EQ(info.IsUnindexed(), !dkin->indexed);
    EXPECT_EQ(owner.persist.GetChunkId(), dcnt->chunkId);
    EXPECT_EQ(owner.persist.IsUnindexed(), !dcnt->indexed);
    EXPECT_EQ(owner.persist.GetMaxVersion(), dcnt->maxVersion);
}
} // namespace pryx::test::docking_persistence
