#include "../Time/TimeTestSupport.h"
#include "ClipTestSupport.h"
#include "Model/AudioClip.h"
#include "Model/ClipClock.h"
#include "Time/TempoMap.h"
#include "Model/AudioTrack.h"
#include "TrackKindTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_cryptography/juce_cryptography.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

namespace pryx::test::audio_clip_tests
{
namespace
{
constexpr int Rate = 44100;


Time Secs(double s) { return Time::FromSeconds(s); }

// A distinct exact value for every frame of every channel.
float SourceValue(int channel, int64_t frame)
{
    return (channel == 0 ? 1.0f : -1.0f) * static_cast<float>(frame % 40000) * 1.0e-5f;
}

// Writes a 32-bit float WAV of `frames` frames into `folder`.
juce::File WriteWav(const juce::File& folder, const juce::String& name, int frames, int channels = 2)
{
    const juce::File file = folder.getChildFile(name);
    juce::AudioBuffer<float> buffer(channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample(c, i, SourceValue(c, i));
    return WriteFloatWav(file, buffer, Rate);
}

struct AudioClipFixture : ::testing::Test
{
    InstalledClock clock;
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("AudioClipTests-" + juce::Uuid().toString());

    AudioClipFixture() { folder.createDirectory(); }
    ~AudioClipFixture() override { folder.deleteRecursively(); }

    // A clip on `name` whose one region starts at `position` seconds.
    std::unique_ptr<AudioClip> MakeClip(const juce::String& name, double position, double dataStart, int frames = Rate * 3 / 2)
    {
        WriteWav(folder, name, frames);
        auto clip = std::make_unique<AudioClip>();
        clip->SetMediaFolder(folder.getFullPathName());
        clip->SetFilePath(name);
        EXPECT_TRUE(clip->OpenMediaFile()) << clip->GetSourceError();
        clip->SetTimebase(true);
        EXPECT_EQ(clip->AddRegion(Secs(position), Secs(dataStart), Time::MakeInvalid(), Time::MakeInvalid()), 0);
        // New audio regions get short declicking fades; the exact checks below want none.
        clip->SetRegionFadeInLength(0, Secs(0.0));
        clip->SetRegionFadeOutLength(0, Secs(0.0));
        return clip;
    }

    static int64_t Frames(const Time& t) { return std::llround(ClipClock::ConvertTo(t, Time::Seconds).GetValue() * Rate); }

    // Renders [0, total) in blocks of `block` frames; frames no block wrote are 0.
    static juce::AudioBuffer<float> RenderAll(AudioClip& clip, int64_t total, int block)
    {
        juce::AudioBuffer<float> all(2, static_cast<int>(total));
        all.clear();
        juce::AudioBuffer<float> out(2, block);
        for (int64_t f = 0; f < total; f += block)
        {
            const int n = static_cast<int>(std::min<int64_t>(block, total - f));
            out.setSize(2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill(out.getWritePointer(c), 99.0f, n);
            int64_t first = -2;
            EXPECT_EQ(clip.RenderRegion(0, Secs(static_cast<double>(f) / Rate), n, out, first, Rate), pz::Result_Success);
            if (first < 0)
            {
                EXPECT_EQ(first, -1);
                EXPECT_EQ(out.getSample(0, 0), 99.0f) << "an unwritten block is left as it was";
                continue;
            }
            for (int c = 0; c < 2; ++c)
                all.copyFrom(c, static_cast<int>(f), out, c, 0, n);
        }
        return all;
    }
};

TEST_F(AudioClipFixture, RendersSampleExactAtTheClipPositionInAnyBlockSize)
{
    auto clip = MakeClip("tone.wav", 1.0, 0.25);
    const int64_t R = Frames(clip->GetRegionRenderStart(0));
    const int64_t E = Frames(clip->GetRegionRenderEnd(0));
    ASSERT_EQ(R, Rate);
    ASSERT_GT(E, R);
    ASSERT_LE(E, R + Rate * 3 / 2);
    const int64_t D = Rate / 4, fileFrames = Rate * 3 / 2;
    for (int block : { 441, 512 })
    {
        SCOPED_TRACE(block);
        const auto all = RenderAll(*clip, Rate * 3, block);
        int mismatches = 0;
        for (int c = 0; c < 2; ++c)
            for (int64_t t = 0; t < Rate * 3; ++t)
            {
                // Past the file's end the region is silent.
                const int64_t sourceFrame = D + t - R;
                const float expected = t >= R && t < E && sourceFrame < fileFrames ? SourceValue(c, sourceFrame) : 0.0f;
                if (all.getSample(c, static_cast<int>(t)) != expected && ++mismatches < 5)
                    ADD_FAILURE() << "channel " << c << " frame " << t << ": " << all.getSample(c, static_cast<int>(t))
                                  << " != " << expected;
            }
    }
}

TEST_F(AudioClipFixture, ALoopedRegionRepeatsItsDataWithAShortGuardAtEachSeam)
{
    auto clip = MakeClip("loop.wav", 0.5, 0.0);
    clip->SetRegionDataLength(0, Secs(0.1));
    clip->SetRegionLoop(0, true);
    clip->SetRegionRenderEnd(0, Secs(0.5 + 0.35));
    ASSERT_TRUE(clip->GetRegionLooped(0));
    const int64_t R = Frames(clip->GetRegionRenderStart(0));
    const int64_t E = Frames(clip->GetRegionRenderEnd(0));
    ASSERT_EQ(R, Rate / 2);
    ASSERT_EQ(E - R, 4410 * 35 / 10);

    const auto all = RenderAll(*clip, Rate * 2, 512);
    const int64_t period = 4410, guard = 221; // round(44100 x 0.005) = 221 (220.5 rounds up)
    for (int64_t t = R; t < E; ++t)
    {
        const int64_t inCycle = (t - R) % period;
        const int64_t cycleEnd = t - inCycle + period;
        double gain = 1.0;
        if (cycleEnd < E && t >= cycleEnd - guard)
            gain = static_cast<double>(cycleEnd - t) / guard;
        ASSERT_NEAR(all.getSample(0, static_cast<int>(t)), SourceValue(0, inCycle) * gain, 1e-6) << t;
    }
    EXPECT_EQ(all.getSample(0, static_cast<int>(E)), 0.0f);
    EXPECT_EQ(all.getSample(0, static_cast<int>(R - 1)), 0.0f);
}

TEST_F(AudioClipFixture, FadeInRampsFromSilenceAndAPreFadeReadsFromTheFileStart)
{
    for (bool pre : { false, true })
    {
        SCOPED_TRACE(pre);
        auto clip = MakeClip(pre ? "pre.wav" : "fade.wav", 1.0, 0.005);
        clip->SetRegionFadeInPre(0, pre);
        clip->SetRegionFadeInLength(0, Secs(0.01));
        const int64_t R = Frames(clip->GetRegionRenderStart(0));
        ASSERT_EQ(R, Rate);
        const auto all = RenderAll(*clip, Rate * 2, 441);
        const int64_t fadeStart = pre ? R - 441 : R;
        // Data start 220 frames, fade 441: a pre-fade starts reading at source frame 0.
        const int64_t firstSource = pre ? 0 : 220;
        for (int64_t k = 0; k < 441; ++k)
            ASSERT_NEAR(all.getSample(1, static_cast<int>(fadeStart + k)),
                        SourceValue(1, firstSource + k) * static_cast<double>(k) / 441.0, 1e-6)
                << k;
        EXPECT_EQ(all.getSample(1, static_cast<int>(fadeStart - 1)), 0.0f);
        EXPECT_EQ(all.getSample(1, static_cast<int>(fadeStart + 441)), SourceValue(1, firstSource + 441));
    }
}

TEST_F(AudioClipFixture, ResamplesAtADifferentDeviceRate)
{
    auto clip = MakeClip("rate.wav", 0.0, 0.0);
    juce::AudioBuffer<float> out(2, 512);
    int64_t first = -2;
    ASSERT_EQ(clip->RenderRegion(0, Secs(0.0), 512, out, first, Rate * 2), pz::Result_Success);
    ASSERT_EQ(first, 0);
    // Every other output frame lands on a source frame; between them the curve is interpolated.
    for (int i = 2; i < 500; i += 2)
        ASSERT_EQ(out.getSample(0, i), SourceValue(0, i / 2)) << i;
    EXPECT_NEAR(out.getSample(0, 101), (SourceValue(0, 50) + SourceValue(0, 51)) / 2.0, 1e-6);
}

TEST_F(AudioClipFixture, MissingOrBrokenFilesGiveAnErrorAndSilence)
{
    WriteWav(folder, "whole.wav", 4000);
    juce::MemoryBlock whole;
    ASSERT_TRUE(folder.getChildFile("whole.wav").loadFileAsData(whole));
    folder.getChildFile("cut.wav").replaceWithData(whole.getData(), 20);
    folder.getChildFile("text.wav").replaceWithText("not audio at all");
    folder.getChildFile("empty.wav").create();

    for (const char* name : { "absent.wav", "cut.wav", "text.wav", "empty.wav", "../whole.wav" })
    {
        SCOPED_TRACE(name);
        AudioClip clip;
        clip.SetMediaFolder(folder.getChildFile("sub").getFullPathName());
        folder.getChildFile("sub").createDirectory();
        if (juce::String(name) != "../whole.wav")
            folder.getChildFile(name).copyFileTo(folder.getChildFile("sub").getChildFile(name));
        clip.SetFilePath(name);
        EXPECT_FALSE(clip.OpenMediaFile());
        EXPECT_TRUE(clip.GetSourceError().isNotEmpty());
        EXPECT_TRUE(clip.IsAudioSourceMissing());
        EXPECT_EQ(clip.GetNumChannels(), 0);
        EXPECT_EQ(clip.AddRegion(Secs(0.0), Secs(0.0), Time::MakeInvalid(), Time::MakeInvalid()), -1);
        EXPECT_EQ(clip.GetRegionCount(), 0);
    }

    // A clip whose file went away after its region was made plays silence.
    auto clip = MakeClip("gone.wav", 0.0, 0.0);
    folder.getChildFile("gone.wav").deleteFile();
    EXPECT_FALSE(clip->OpenMediaFile());
    EXPECT_TRUE(clip->GetSourceError().contains("gone.wav"));
    juce::AudioBuffer<float> out(2, 256);
    juce::FloatVectorOperations::fill(out.getWritePointer(0), 99.0f, 256);
    int64_t first = -2;
    EXPECT_EQ(clip->RenderRegion(0, Secs(0.0), 256, out, first, Rate), pz::Result_Success);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(out.getMagnitude(0, 256), 0.0f);
    EXPECT_EQ(clip->RenderRegion(1, Secs(0.0), 256, out, first, Rate), pz::Result_OutOfRange);
}

TEST_F(AudioClipFixture, ABusyClipLeavesTheBlockAlone)
{
    auto clip = MakeClip("busy.wav", 0.0, 0.0);
    juce::AudioBuffer<float> out(2, 64);
    juce::FloatVectorOperations::fill(out.getWritePointer(0), 99.0f, 64);
    int64_t first = -2;
    {
        const juce::ScopedWriteLock lock(clip->GetRegionLock());
        std::thread audio([&] { EXPECT_EQ(clip->RenderRegion(0, Secs(0.0), 64, out, first, Rate), pz::Result_Success); });
        audio.join();
    }
    EXPECT_EQ(first, -2);
    EXPECT_EQ(out.getSample(0, 10), 99.0f);
}

TEST_F(AudioClipFixture, PersistRoundTripAndDamagedChunks)
{
    auto clip = MakeClip("saved.wav", 1.0, 0.25);
    clip->SetOriginalTempo(97.5);
    const auto bytes = SaveChunk(*clip->GetPersistObject());
    ASSERT_NE(FindChunkId(bytes, "aclp"), std::string::npos);
    ASSERT_NE(FindChunkId(bytes, "clip"), std::string::npos);

    AudioClip loaded;
    loaded.SetMediaFolder(folder.getFullPathName());
    ASSERT_EQ(LoadChunk(*loaded.GetPersistObject(), bytes), pz::Result_Success);
    EXPECT_EQ(loaded.GetOriginalTempo(), 97.5);
    EXPECT_EQ(loaded.GetFileName(), "saved.wav");
    EXPECT_EQ(loaded.GetId(), clip->GetId());
    // A chunk loaded on its own skips the post-load hook that opens the file (the track test covers it).
    EXPECT_TRUE(loaded.OpenMediaFile()) << loaded.GetSourceError();
    EXPECT_EQ(loaded.GetNumChannels(), 2);
    EXPECT_EQ(SaveChunk(*loaded.GetPersistObject()), bytes);

    // A copy plays the same file through the same shared media.
    const AudioClip copy(*clip);
    EXPECT_FALSE(copy.IsAudioSourceMissing()) << copy.GetSourceError();
    EXPECT_EQ(copy.GetMedia(), clip->GetMedia());
    EXPECT_EQ(copy.GetOriginalTempo(), 97.5);

    std::vector<std::unique_ptr<AudioClip>> targets;
    ExpectTruncationsFail(bytes, [&]() -> pz::UlvoPersist::UlvoPersistStream& {
        return *targets.emplace_back(std::make_unique<AudioClip>())->GetPersistObject();
    });
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        auto damaged = bytes;
        damaged[i] ^= 0xFF;
        AudioClip target;
        (void)LoadChunk(*target.GetPersistObject(), damaged);
    }
    auto newer = bytes;
    newer[FindChunkId(newer, "aclp") + 4] = 1;
    AudioClip refused;
    EXPECT_NE(LoadChunk(*refused.GetPersistObject(), newer), pz::Result_Success);

    // The tempo is the last eight bytes of the body.
    auto badTempo = bytes;
    const double nan = std::nan("");
    std::memcpy(badTempo.data() + badTempo.size() - sizeof(double), &nan, sizeof(double));
    AudioClip rejected;
    EXPECT_NE(LoadChunk(*rejected.GetPersistObject(), badTempo), pz::Result_Success);
}

TEST_F(AudioClipFixture, AssetDigestCoversTheNameTheSizeAndTheFileHead)
{
    auto expected = [](const juce::String& name, int64_t size, const void* head, size_t headSize) {
        juce::MemoryBlock block;
        block.append(name.toRawUTF8(), name.getNumBytesAsUTF8());
        const juce::String digits(size);
        block.append(digits.toRawUTF8(), digits.getNumBytesAsUTF8());
        if (headSize > 0)
            block.append(head, headSize);
        return juce::MD5(block).toHexString();
    };

    WriteWav(folder, "small.wav", 100); // well under 1024 bytes
    WriteWav(folder, "large.wav", 4000);
    for (const char* name : { "small.wav", "large.wav" })
    {
        SCOPED_TRACE(name);
        juce::MemoryBlock bytes;
        ASSERT_TRUE(folder.getChildFile(name).loadFileAsData(bytes));
        AudioClip clip;
        clip.SetMediaFolder(folder.getFullPathName());
        clip.SetFilePath(name);
        const auto digest = clip.GetAssetMD5();
        EXPECT_EQ(digest, expected(name, static_cast<int64_t>(bytes.getSize()), bytes.getData(),
                                   std::min<size_t>(bytes.getSize(), 1024)));
        EXPECT_TRUE(digest.containsOnly("0123456789abcdef"));
        EXPECT_EQ(digest.length(), 32);

        // Cached: a changed file keeps the stored digest.
        folder.getChildFile(name).replaceWithText("changed");
        EXPECT_EQ(clip.GetAssetMD5(), digest);
    }

    AudioClip missing;
    missing.SetMediaFolder(folder.getFullPathName());
    missing.SetFilePath("absent.wav");
    EXPECT_EQ(missing.GetAssetMD5(), expected("absent.wav", 0, nullptr, 0));
}

TEST(AudioClipNames, ReplacePathSeparators)
{
    EXPECT_EQ(ReplacePathSeparators("a/b\\c"), "a-b-c");
}

struct AudioClipTrackFixture : TrackKindFixture<AudioTrack>
{
    std::shared_ptr<TestKindServices> kindServices = std::make_shared<TestKindServices>();
    std::shared_ptr<AudioTrack> MakeTrackIn(std::shared_ptr<IProcessorGraph> graph) override
    {
        return std::make_shared<AudioTrack>(std::move(graph), base.services, kindServices);
    }
};

TEST_F(AudioClipTrackFixture, ATrackWithClipsSavesAndReloadsThemSharingTheirMedia)
{
    InstalledClock clock;
    const juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                  .getChildFile("AudioClipTrack-" + juce::Uuid().toString());
    ASSERT_TRUE(folder.createDirectory());
    WriteWav(folder, "take.wav", 8000);

    constexpr size_t Clips = 3;
    const size_t openBefore = MediaCache::GetInstance().GetOpenCount();
    auto track = MakeTrack();
    track->SetAudioFolder(folder.getFullPathName());
    std::vector<juce::Uuid> ids;
    for (size_t i = 0; i < Clips; ++i)
    {
        auto clip = std::make_shared<AudioClip>();
        clip->SetMediaFolder(folder.getFullPathName());
        clip->SetFilePath("take.wav");
        ASSERT_TRUE(clip->OpenMediaFile());
        ASSERT_EQ(clip->AddRegion(Secs(0.5 + static_cast<double>(i)), Secs(0.0), Time::MakeInvalid(), Time::MakeInvalid()), 0);
        track->GetClips()->AddClip(clip);
        ids.push_back(clip->GetId());
    }
    const auto bytes = SaveChunk(*track);

    auto loaded = MakeTrackElsewhere();
    loaded->SetAudioFolder(folder.getFullPathName());
    ASSERT_EQ(LoadChunk(*loaded, bytes), pz::Result_Success);
    ASSERT_EQ(loaded->GetClips()->GetClipCount(), Clips);
    std::shared_ptr<const MediaCache::Media> shared;
    for (size_t i = 0; i < Clips; ++i)
    {
        const auto reloaded = loaded->GetClips()->GetClipAt(static_cast<uint32_t>(i));
        ASSERT_NE(reloaded, nullptr);
        EXPECT_EQ(reloaded->GetId(), ids[i]);
        EXPECT_EQ(reloaded->GetRegionCount(), 1);
        ASSERT_FALSE(reloaded->IsAudioSourceMissing()) << reloaded->GetSourceError();
        if (shared == nullptr)
            shared = reloaded->GetMedia();
        // One reader and one copy of the samples for all of them.
        EXPECT_EQ(reloaded->GetMedia(), shared);
    }
    // The saved clips and the reloaded ones hold the file once.
    EXPECT_EQ(MediaCache::GetInstance().GetOpenCount(), openBefore + 1);
    folder.deleteRecursively();
}
} // namespace
} // namespace pryx::test::audio_clip_tests
