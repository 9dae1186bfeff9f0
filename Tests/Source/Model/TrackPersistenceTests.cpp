#include "Includes/UlvoPersistTools.h"
#include "Model/TrackImageCache.h"
#include "TrackTestSupport.h"
#include "UlvoPersistTOC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace pryx::test
{
using pz::UlvoPersist::UlvoMemoryStream;
using pz::UlvoPersist::UlvoPersistDDX;

namespace
{
std::shared_ptr<juce::Drawable> MakePicture()
{
    juce::Image picture(juce::Image::ARGB, 5, 3, true);
    picture.setPixelAt(1, 1, juce::Colour(0xff336699));
    picture.setPixelAt(4, 2, juce::Colour(0xffff0000));
    return std::make_shared<juce::DrawableImage>(picture);
}

// The v0 fields of a "trck" chunk as raw values, so a test can damage any one of them.
struct TrckFields
{
    std::string id = std::string(32, 'a');
    std::string parentId = std::string(32, '0');
    std::string colour = "ff00ff00";
    std::string name = "Name";
    std::string reserved;
    int32_t height = 64;
    int32_t storedHeight = 64;
    UPID selected = UPID::Placeholder();
    int32_t laneViewMode = 1;
    std::vector<uint8_t> imageBlock;
    std::optional<uint64_t> imageCount; // defaults to the block's length
};

// Writes a "trck" chunk from raw fields, with or without the version 1 part.
class RawTrck final : public pz::UlvoPersist::UlvoPersistObject<RawTrck>
{
public:
    RawTrck(TrckFields f, uint16_t maxVersion) : fields(std::move(f)), max(maxVersion) {}

    uint32_t GetChunkId() override { return Track::ChunkId; }
    uint16_t GetMaxVersion() override { return max; }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t version, UlvoPersistDDX& ddx) override
    {
        if (version == 1)
            return ddx.Xfer(zoom);
        AutomationTrackLaneCollection lanes(juce::Uuid(juce::String(fields.id.size() == 32 ? fields.id : std::string(32, 'a'))));
        uint64_t count = fields.imageCount.value_or(fields.imageBlock.size());
        for (auto r : { ddx.Xfer(fields.id), ddx.Xfer(fields.parentId), ddx.Xfer(fields.colour), ddx.Xfer(fields.name),
                        ddx.Xfer(fields.reserved), ddx.Xfer(fields.height), ddx.Xfer(fields.storedHeight),
                        PersistUPID(fields.selected, ddx), ddx.Xfer(lanes), ddx.Xfer(fields.laneViewMode), ddx.Xfer(count) })
            if (r != pz::Result_Success)
                return r;
        return fields.imageBlock.empty() ? pz::Result_Success : ddx.Xfer(fields.imageBlock.size(), fields.imageBlock.data());
    }

    TrckFields fields;
    uint16_t max;
    float zoom = 4.0f;
};

std::vector<uint8_t> RawTrckBytes(TrckFields fields, uint16_t maxVersion = 1)
{
    RawTrck raw(std::move(fields), maxVersion);
    return SaveChunk(raw);
}

template <typename T>
T ReadAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value {};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}
} // namespace

TEST(TrackPersistence, RoundTripKeepsEveryStoredField)
{
    struct Case
    {
        const char* name;
        std::function<std::shared_ptr<juce::Drawable>()> image;
    };
    const std::vector<Case> cases {
        { "icon", [] { return TrackImageCache::getInstance()->GetIcon(35); } },
        { "picture", [] { return MakePicture(); } },
        { "no image", [] { return std::shared_ptr<juce::Drawable>(); } },
    };

    for (const auto& c : cases)
    {
        TrackFixture f;
        auto source = f.MakeTrack();
        source->SetParentId(juce::Uuid());
        source->SetName(juce::String::fromUTF8("Gitarre \xc3\xbc"));
        source->SetReservedText("memo");
        source->SetColours(0x00c8c8c8, 0xffc8c8c8, 0xff000001);
        source->SetHeight(500, true);
        source->SetCurrentHeight(30);
        source->SetLaneViewMode(2);
        source->SetWaveformZoom(2.5f);
        source->SetSelectedAutomationParameter(UPID(5, 19, 3, -1, "cutoff", "Cutoff"));
        source->SetImage(c.image());
        const auto laneA = source->AddAutomationLane(UPID(0, 0, 0, -1, "Volume"));
        const auto laneB = source->AddAutomationLane(UPID(0, 1, 0, -1, "Pan"));
        source->SetAutomationLaneHeight(laneB, 120);
        source->MoveAutomationLane(laneB, 0);

        const auto bytes = SaveChunk(*source->GetPersistObject());
        auto loaded = f.MakeTrack();
        ASSERT_EQ(LoadChunk(*loaded->GetPersistObject(), bytes), pz::Result_Success) << c.name;

        EXPECT_EQ(loaded->GetId(), source->GetId()) << c.name;
        EXPECT_EQ(loaded->GetParentId(), source->GetParentId());
        EXPECT_EQ(loaded->GetName(), source->GetName());
        EXPECT_EQ(loaded->GetReservedText(), "memo");
        EXPECT_EQ(loaded->GetColour(0), 0x00c8c8c8u);
        EXPECT_EQ(loaded->GetHeight(true), 500);
        EXPECT_EQ(loaded->GetCurrentHeight(), 30);
        EXPECT_EQ(loaded->GetLaneViewMode(), 2);
        EXPECT_EQ(loaded->GetWaveformZoom(), 2.5f);
        EXPECT_EQ(loaded->GetSelectedAutomationParameter(), source->GetSelectedAutomationParameter());
        EXPECT_EQ(loaded->GetAutomationLaneOrder(), (std::vector<juce::Uuid> { laneB, laneA }));
        EXPECT_EQ(loaded->GetAutomationLaneHeight(laneB), 120);
        EXPECT_EQ(loaded->GetAutomationLaneParameter(laneA), UPID(0, 0, 0, -1, "Volume"));
        EXPECT_EQ(loaded->GetAutomationLaneIndex(laneA), 1);

        const auto original = source->GetImage();
        if (original == nullptr)
        {
            EXPECT_EQ(loaded->GetImage(), nullptr);
        }
        else if (auto* picture = dynamic_cast<juce::DrawableImage*>(original.get()))
        {
            auto* loadedPicture = dynamic_cast<juce::DrawableImage*>(loaded->GetImage().get());
            ASSERT_NE(loadedPicture, nullptr);
            const auto& a = picture->getImage();
            const auto& b = loadedPicture->getImage();
            ASSERT_EQ(b.getBounds(), a.getBounds());
            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    EXPECT_EQ(b.getPixelAt(x, y).getARGB(), a.getPixelAt(x, y).getARGB()) << x << "," << y;
        }
        else
        {
            EXPECT_EQ(loaded->GetImage(), original) << "icons are shared, not copied";
        }
    }
}

TEST(TrackPersistence, EmptyTrackLayout)
{
    TrackFixture f;
    auto track = f.MakeTrack();
    const auto bytes = SaveChunk(*track->GetPersistObject());

    // Outer chunk of version 1 holding the inner chunks of versions 0 and 1.
    ASSERT_GT(bytes.size(), 28u);
    EXPECT_EQ(ReadAt<uint64_t>(bytes, 0), bytes.size());
    EXPECT_EQ(ReadAt<uint32_t>(bytes, 8), 1953653611u);
    EXPECT_EQ(ReadAt<uint16_t>(bytes, 12), 1);
    const uint64_t inner0 = ReadAt<uint64_t>(bytes, 14);
    EXPECT_EQ(ReadAt<uint32_t>(bytes, 22), 1953653611u);
    EXPECT_EQ(ReadAt<uint16_t>(bytes, 26), 0);

    size_t p = 28;
    const auto text = [&](size_t expectedLength) {
        const uint32_t length = ReadAt<uint32_t>(bytes, p);
        EXPECT_EQ(length, expectedLength == 0 ? 0u : expectedLength + 1);
        const std::string value = length == 0 ? std::string() : std::string(bytes.begin() + static_cast<long>(p) + 4,
                                                                             bytes.begin() + static_cast<long>(p) + 4 + length - 1);
        p += 4 + length;
        return value;
    };
    EXPECT_EQ(text(32), track->GetId().toString().toStdString());
    EXPECT_EQ(text(32), std::string(32, '0'));
    EXPECT_EQ(text(1), "0");
    EXPECT_EQ(text(0), "");
    EXPECT_EQ(text(0), "");
    EXPECT_EQ(ReadAt<int32_t>(bytes, p), 64);
    EXPECT_EQ(ReadAt<int32_t>(bytes, p + 4), 64);
    p += 8;
    // The placeholder parameter: 13, 19, -1, -1 and two empty texts.
    EXPECT_EQ(ReadAt<int32_t>(bytes, p), 13);
    EXPECT_EQ(ReadAt<int32_t>(bytes, p + 4), 19);
    EXPECT_EQ(ReadAt<int32_t>(bytes, p + 8), -1);
    EXPECT_EQ(ReadAt<int32_t>(bytes, p + 12), -1);
    p += 24;
    // "lanc": header, owner id, lane count 0.
    const uint64_t lancSize = ReadAt<uint64_t>(bytes, p);
    EXPECT_EQ(lancSize, 14u + 37u + 8u);
    EXPECT_EQ(ReadAt<uint32_t>(bytes, p + 8), pz::UlvoPersist::MakeChunkId("lanc"));
    p += lancSize;
    EXPECT_EQ(ReadAt<int32_t>(bytes, p), 1);
    EXPECT_EQ(ReadAt<uint64_t>(bytes, p + 4), 0u);
    p += 12;
    EXPECT_EQ(p, 14 + inner0);

    // Version 1 part: the waveform zoom alone.
    EXPECT_EQ(ReadAt<uint64_t>(bytes, p), 18u);
    EXPECT_EQ(ReadAt<uint16_t>(bytes, p + 12), 1);
    EXPECT_EQ(ReadAt<float>(bytes, p + 14), 1.0f);
    EXPECT_EQ(p + 18, bytes.size());
}

TEST(TrackPersistence, ImageBlocks)
{
    TrackFixture f;
    auto track = f.MakeTrack();
    const auto imageCountOf = [&](std::shared_ptr<juce::Drawable> image) {
        track->SetImage(std::move(image));
        const auto bytes = SaveChunk(*track->GetPersistObject());
        // The count sits right before the version 1 part (18 bytes) and the block.
        return bytes;
    };
    const auto withIcon = imageCountOf(TrackImageCache::getInstance()->GetIcon(47));
    const auto withNone = imageCountOf(nullptr);
    const auto withEmptyPicture = imageCountOf(std::make_shared<juce::DrawableImage>());
    EXPECT_EQ(withEmptyPicture, withNone);
    ASSERT_EQ(withIcon.size(), withNone.size() + 4);
    EXPECT_EQ(ReadAt<uint64_t>(withIcon, withIcon.size() - 18 - 12), 4u);
    EXPECT_EQ(ReadAt<int32_t>(withIcon, withIcon.size() - 18 - 4), 47);

    const auto withPicture = imageCountOf(MakePicture());
    const uint8_t pngSignature[] = { 0x89, 0x50, 0x4e, 0x47 };
    const auto found = std::search(withPicture.begin(), withPicture.end(), pngSignature, pngSignature + 4);
    EXPECT_NE(found, withPicture.end());
}

TEST(TrackPersistence, ColourTextIsShortHexAndLoadsLeniently)
{
    EXPECT_EQ(Track::ColourToHex(0xffc8c8c8), "ffc8c8c8");
    EXPECT_EQ(Track::ColourToHex(0), "0");
    EXPECT_EQ(Track::ColourToHex(0x00000a0b), "a0b");

    struct Case { std::string text; uint32_t expected; };
    for (const auto& c : std::vector<Case> {
             { "#xFFC8C8 -C8", 0xffc8c8c8 }, { "0", 0 }, { "123456789", 0x23456789 }, { "zz", 0 }, { "c8C8c8", 0xc8c8c8 } })
    {
        TrckFields fields;
        fields.colour = c.text;
        TrackFixture f;
        auto track = f.MakeTrack();
        ASSERT_EQ(LoadChunk(*track->GetPersistObject(), RawTrckBytes(fields)), pz::Result_Success) << c.text;
        EXPECT_EQ(track->GetColour(0), c.expected) << c.text;
    }
}

TEST(TrackPersistence, OlderChunkWithoutVersion1LoadsWithDefaultZoom)
{
    TrckFields fields;
    fields.name = "Old";
    fields.height = 10; // loaded as stored, not clamped
    TrackFixture f;
    auto track = f.MakeTrack();
    track->SetWaveformZoom(1.0f);
    ASSERT_EQ(LoadChunk(*track->GetPersistObject(), RawTrckBytes(fields, 0)), pz::Result_Success);
    EXPECT_EQ(track->GetName(), "Old");
    EXPECT_EQ(track->GetCurrentHeight(), 10);
    EXPECT_EQ(track->GetWaveformZoom(), 1.0f);
    EXPECT_EQ(track->GetId(), juce::Uuid(juce::String(std::string(32, 'a'))));

    // The same fields with the version 1 part carry the zoom.
    auto newer = f.MakeTrack();
    ASSERT_EQ(LoadChunk(*newer->GetPersistObject(), RawTrckBytes(fields, 1)), pz::Result_Success);
    EXPECT_EQ(newer->GetWaveformZoom(), 4.0f);
}

TEST(TrackPersistence, DamagedFieldsFailCleanly)
{
    struct Case
    {
        const char* name;
        std::function<void(TrckFields&)> damage;
        pz::Result expected;
        std::function<void(const TestTrack&)> check;
    };
    const std::vector<Case> cases {
        { "parent id of 31 digits", [](TrckFields& t) { t.parentId = std::string(31, '0'); }, pz::Result_BadRead,
          [](const TestTrack& t) { EXPECT_EQ(t.GetName(), "Keep"); } },
        { "id with a non-hex digit", [](TrckFields& t) { t.id = std::string(31, 'a') + "x"; }, pz::Result_BadRead, nullptr },
        { "lane mode 0", [](TrckFields& t) { t.laneViewMode = 0; }, pz::Result_OutOfRange,
          [](const TestTrack& t) { EXPECT_EQ(t.GetLaneViewMode(), 0); } },
        { "lane mode 16", [](TrckFields& t) { t.laneViewMode = 16; }, pz::Result_OutOfRange, nullptr },
        { "lane mode 15", [](TrckFields& t) { t.laneViewMode = 15; }, pz::Result_Success,
          [](const TestTrack& t) { EXPECT_EQ(t.GetLaneViewMode(), 15); } },
        { "name not UTF-8", [](TrckFields& t) { t.name = "\xff\xfe"; }, pz::Result_Error, nullptr },
        { "image count beyond the chunk", [](TrckFields& t) { t.imageCount = 1ull << 40; t.imageBlock = { 1, 2 }; },
          pz::Result_Error, nullptr },
        { "icon number", [](TrckFields& t) { t.imageBlock = { 47, 0, 0, 0 }; }, pz::Result_Success,
          [](const TestTrack& t) { EXPECT_EQ(t.GetImage(), TrackImageCache::getInstance()->GetIcon(47)); } },
        { "unknown icon number", [](TrckFields& t) { t.imageBlock = { 62, 0, 0, 0 }; }, pz::Result_Success,
          [](const TestTrack& t) { EXPECT_EQ(t.GetImage(), nullptr); } },
        { "picture bytes that are no PNG", [](TrckFields& t) { t.imageBlock = { 'G', 'I', 'F', '8', '9', 'a', 0, 0 }; },
          pz::Result_Success, [](const TestTrack& t) { EXPECT_EQ(t.GetImage(), nullptr); } },
        { "PNG signature with broken data",
          [](TrckFields& t) { t.imageBlock = { 0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 1 }; },
          pz::Result_Success, [](const TestTrack& t) { EXPECT_EQ(t.GetImage(), nullptr); } },
    };

    for (const auto& c : cases)
    {
        TrckFields fields;
        c.damage(fields);
        TrackFixture f;
        auto track = f.MakeTrack();
        track->SetName("Keep");
        track->SetImage(TrackImageCache::getInstance()->GetIcon(40));
        const auto result = LoadChunk(*track->GetPersistObject(), RawTrckBytes(fields));
        if (c.expected == pz::Result_Success)
            EXPECT_EQ(result, pz::Result_Success) << c.name;
        else
            EXPECT_NE(result, pz::Result_Success) << c.name;
        if (c.check)
            c.check(*track);
    }
}

TEST(TrackPersistence, TruncatedAndScrambledChunksNeverCrash)
{
    TrackFixture f;
    auto source = f.MakeTrack();
    source->SetName("Full");
    source->SetImage(MakePicture());
    source->AddAutomationLane(UPID(0, 0, 0, -1, "Volume"));
    const auto bytes = SaveChunk(*source->GetPersistObject());

    for (size_t length = 0; length < bytes.size(); ++length)
    {
        auto target = f.MakeTrack();
        EXPECT_NE(LoadChunk(*target->GetPersistObject(), std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length))),
                  pz::Result_Success)
            << length;
    }

    juce::Random random(1234);
    for (int round = 0; round < 300; ++round)
    {
        auto damaged = bytes;
        for (int i = 0; i < 3; ++i)
            damaged[static_cast<size_t>(random.nextInt(static_cast<int>(damaged.size())))] = static_cast<uint8_t>(random.nextInt(256));
        auto target = f.MakeTrack();
        LoadChunk(*target->GetPersistObject(), damaged);
    }
}

// Two tracks inside a document file with its table of contents, as a project holds them.
TEST(TrackPersistence, TracksInADocumentFileFindTheirOwnChunks)
{
    class Holder final : public pz::UlvoPersist::UlvoPersistObject<Holder>
    {
    public:
        explicit Holder(std::vector<Track*> held) : tracks(std::move(held)) {}
        uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("docu"); }
        bool IsUnindexed() override { return false; }
        pz::Result Persist(uint16_t version, UlvoPersistDDX& ddx) override
        {
            for (auto* track : tracks)
                if (const auto r = ddx.Xfer(track->GetPersistObject()); r != pz::Result_Success)
                    return r;
            return pz::Result_Success;
        }
        std::vector<Track*> tracks;
    };

    const char* root = std::getenv("PRYX_TEST_ROOT");
    const auto folder = juce::File(root != nullptr ? juce::String(root) : juce::File::getSpecialLocation(juce::File::tempDirectory).getFullPathName())
                            .getChildFile("track-documents");
    folder.createDirectory();
    const auto file = folder.getChildFile("two-tracks.pryx");
    const uint32_t kind = pz::UlvoPersist::MakeChunkId("docu");

    TrackFixture f;
    auto first = f.MakeTrack();
    auto second = f.MakeTrack();
    first->SetName("First");
    first->AddAutomationLane(UPID(0, 0, 0, -1, "Volume"));
    second->SetName("Second");
    second->SetImage(MakePicture());
    second->AddAutomationLane(UPID(0, 1, 0, -1, "Pan"));
    second->AddAutomationLane(UPID(0, 2, 0, -1, "Mute"));
    {
        pz::Result open = pz::Result_Error;
        pz::UlvoPersist::UlvoFileStreamTOC writer(file, true, kind, &open);
        ASSERT_EQ(open, pz::Result_Success);
        Holder holder({ first.get(), second.get() });
        ASSERT_EQ(holder.SaveObject(&writer, true), pz::Result_Success);
        ASSERT_EQ(writer.Flush(), pz::Result_Success);
    }

    auto loadedFirst = f.MakeTrack();
    auto loadedSecond = f.MakeTrack();
    pz::Result open = pz::Result_Error;
    pz::UlvoPersist::UlvoFileStreamTOC reader(file, false, kind, &open);
    ASSERT_EQ(open, pz::Result_Success);
    Holder holder({ loadedFirst.get(), loadedSecond.get() });
    ASSERT_EQ(holder.Load(&reader), pz::Result_Success);
    EXPECT_EQ(loadedFirst->GetName(), "First");
    EXPECT_EQ(loadedFirst->GetAutomationLaneParameters(), first->GetAutomationLaneParameters());
    EXPECT_EQ(loadedSecond->GetName(), "Second");
    EXPECT_EQ(loadedSecond->GetAutomationLaneOrder(), second->GetAutomationLaneOrder());
    EXPECT_NE(dynamic_cast<juce::DrawableImage*>(loadedSecond->GetImage().get()), nullptr);
    folder.deleteRecursively();
}
} // namespace pryx::test
