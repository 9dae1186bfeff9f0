#include "ClipTestSupport.h"
#include "Model/AudioClip.h"
#include "Model/MediaCache.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace pryx::test::media_cache_tests
{
namespace
{
constexpr int Rate = 44100;

// A 32-bit float stereo WAV whose left channel is `level` throughout.
juce::File WriteWav(const juce::File& file, int frames, float level)
{
    juce::AudioBuffer<float> buffer(2, frames);
    buffer.clear();
    juce::FloatVectorOperations::fill(buffer.getWritePointer(0), level, frames);
    return WriteFloatWav(file, buffer, Rate);
}

struct MediaCacheFixture : ::testing::Test
{
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("MediaCacheTests-" + juce::Uuid().toString());
    MediaCache& cache = MediaCache::GetInstance();
    const size_t openBefore = cache.GetOpenCount();

    MediaCacheFixture() { folder.getChildFile("sub").createDirectory(); }
    ~MediaCacheFixture() override { folder.deleteRecursively(); }

    std::unique_ptr<AudioClip> MakeClip(const juce::String& mediaFolder, const juce::String& name)
    {
        auto clip = std::make_unique<AudioClip>();
        clip->SetMediaFolder(mediaFolder);
        clip->SetFilePath(name);
        EXPECT_TRUE(clip->OpenMediaFile()) << clip->GetSourceError();
        return clip;
    }
};

TEST_F(MediaCacheFixture, ClipsOfOneFileShareOneReaderAndOneCopyOfTheSamples)
{
    WriteWav(folder.getChildFile("hit.wav"), 1000, 0.5f);
    // The same file reached by another spelling of its path is still one file.
    const juce::String roundabout = folder.getFullPathName() + "/sub/..";
    std::vector<std::unique_ptr<AudioClip>> clips;
    clips.push_back(MakeClip(folder.getFullPathName(), "hit.wav"));
    clips.push_back(MakeClip(roundabout, "hit.wav"));
    clips.push_back(std::make_unique<AudioClip>(*clips[0]));

    const auto media = clips[0]->GetMedia();
    ASSERT_NE(media, nullptr);
    for (const auto& clip : clips)
    {
        EXPECT_EQ(clip->GetMedia(), media);
        EXPECT_EQ(clip->GetAudioSource(), clips[0]->GetAudioSource());
        EXPECT_EQ(clip->GetNumChannels(), 2);
    }
    EXPECT_EQ(media->samples.getNumSamples(), 1000);
    EXPECT_EQ(media->samples.getSample(0, 999), 0.5f);
    EXPECT_EQ(cache.GetOpenCount(), openBefore + 1);

    // Another file is another entry.
    WriteWav(folder.getChildFile("other.wav"), 500, 0.25f);
    auto other = MakeClip(folder.getFullPathName(), "other.wav");
    EXPECT_NE(other->GetMedia(), media);
    EXPECT_EQ(cache.GetOpenCount(), openBefore + 2);
}

TEST_F(MediaCacheFixture, TheEntryGoesWithTheLastClip)
{
    WriteWav(folder.getChildFile("hit.wav"), 1000, 0.5f);
    auto first = MakeClip(folder.getFullPathName(), "hit.wav");
    auto second = MakeClip(folder.getFullPathName(), "hit.wav");
    std::weak_ptr<const MediaCache::Media> watched = first->GetMedia();

    first.reset();
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(cache.GetOpenCount(), openBefore + 1);

    // Letting go without being destroyed releases the entry too.
    second->SetAudioSource({});
    EXPECT_TRUE(second->IsAudioSourceMissing());
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(cache.GetOpenCount(), openBefore);

    // Opening again decodes afresh.
    EXPECT_TRUE(second->OpenMediaFile());
    EXPECT_EQ(cache.GetOpenCount(), openBefore + 1);
}

TEST_F(MediaCacheFixture, AChangedFileIsDecodedAgainWhileOldClipsKeepWhatTheyHad)
{
    const juce::File file = folder.getChildFile("take.wav");
    WriteWav(file, 1000, 0.5f);
    auto before = MakeClip(folder.getFullPathName(), "take.wav");
    // Rewritten at once, with the same length: the clock may not have moved.
    WriteWav(file, 1000, -0.25f);
    auto after = MakeClip(folder.getFullPathName(), "take.wav");

    ASSERT_NE(before->GetMedia(), after->GetMedia());
    EXPECT_EQ(before->GetMedia()->samples.getSample(0, 10), 0.5f);
    EXPECT_EQ(after->GetMedia()->samples.getSample(0, 10), -0.25f);
}

TEST_F(MediaCacheFixture, FilesThatCannotBePlayedAreRefusedAndNotKept)
{
    folder.getChildFile("text.wav").replaceWithText("not audio at all");
    struct Case
    {
        const char* name;
        const char* error;
    };
    for (const Case& c : { Case { "absent.wav", "not found" }, Case { "text.wav", "Not a readable" }, Case { "sub", "not found" } })
    {
        SCOPED_TRACE(c.name);
        juce::String error;
        EXPECT_EQ(cache.Open(folder.getChildFile(c.name), error), nullptr);
        EXPECT_TRUE(error.contains(c.error)) << error;
        EXPECT_EQ(cache.GetOpenCount(), openBefore);
    }
}

TEST_F(MediaCacheFixture, ClipsOpeningOneFileTogetherEndWithOneEntry)
{
    WriteWav(folder.getChildFile("hit.wav"), 20000, 0.5f);
    constexpr int Threads = 6;
    std::vector<std::shared_ptr<const MediaCache::Media>> opened(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            juce::String error;
            opened[static_cast<size_t>(t)] = cache.Open(folder.getChildFile("hit.wav"), error);
        });
    for (auto& thread : threads)
        thread.join();
    for (const auto& media : opened)
        EXPECT_EQ(media, opened[0]);
    EXPECT_EQ(cache.GetOpenCount(), openBefore + 1);
    opened.clear();
    EXPECT_EQ(cache.GetOpenCount(), openBefore);
}
} // namespace
} // namespace pryx::test::media_cache_tests
