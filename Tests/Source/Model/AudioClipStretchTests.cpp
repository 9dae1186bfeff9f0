#include "ClipTestSupport.h"
#include "Model/AudioClip.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace pryx::test::audio_clip_stretch_tests
{
namespace
{
constexpr int Rate = 44100;
constexpr double ToneHz = 441.0;

// A 2 s stereo sine WAV (right channel at half level).
juce::File WriteSineWav(const juce::File& folder, const juce::String& name)
{
    const int frames = 2 * Rate;
    juce::AudioBuffer<float> buffer(2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const auto v = static_cast<float>(0.8 * std::sin(2.0 * 3.141592653589793 * ToneHz * i / Rate));
        buffer.setSample(0, i, v);
        buffer.setSample(1, i, 0.5f * v);
    }
    const juce::File file = folder.getChildFile(name);
    return WriteFloatWav(file, buffer, Rate);
}

double RisingCrossingsHz(const juce::AudioBuffer<float>& x, int channel, int from, int to)
{
    int first = -1, last = -1, count = 0;
    const float* d = x.getReadPointer(channel);
    for (int k = from + 1; k < to; ++k)
        if (d[k - 1] < 0.0f && d[k] >= 0.0f)
        {
            if (first < 0)
                first = k;
            else
                ++count;
            last = k;
        }
    return count > 0 ? count * static_cast<double>(Rate) / (last - first) : 0.0;
}

double Rms(const juce::AudioBuffer<float>& x, int channel, int from, int to)
{
    double sum = 0.0;
    for (int k = from; k < to; ++k)
        sum += static_cast<double>(x.getSample(channel, k)) * x.getSample(channel, k);
    return std::sqrt(sum / std::max(1, to - from));
}

struct AudioClipStretchFixture : ::testing::Test
{
    InstalledClock clock;
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("AudioClipStretchTests-" + juce::Uuid().toString());

    AudioClipStretchFixture()
    {
        folder.createDirectory();
        WriteSineWav(folder, "tone120.wav");
        // The project runs at twice the tempo the recording was made at.
        clock.tempo.SetTempoAt(0, 240.0);
    }
    ~AudioClipStretchFixture() override { folder.deleteRecursively(); }

    std::unique_ptr<AudioClip> MakeFollowingClip()
    {
        auto clip = std::make_unique<AudioClip>();
        clip->SetMediaFolder(folder.getFullPathName());
        clip->SetFilePath("tone120.wav");
        EXPECT_TRUE(clip->OpenMediaFile()) << clip->GetSourceError();
        clip->SetTimebase(false);
        EXPECT_EQ(clip->AddRegion(Ticks(0), Secs(0.0), Time::MakeInvalid(), Time::MakeInvalid()), 0);
        clip->SetRegionFadeInLength(0, Secs(0.0));
        clip->SetRegionFadeOutLength(0, Secs(0.0));
        clip->SetOriginalTempo(120.0);
        clip->SetFollowTempoStretched(true);
        return clip;
    }

    // Renders blocks of 512 frames over [from, to) into `all` at the same frames.
    static void Render(AudioClip& clip, juce::AudioBuffer<float>& all, int from, int to)
    {
        juce::AudioBuffer<float> out(2, 512);
        for (int f = from; f < to; f += 512)
        {
            const int n = std::min(512, to - f);
            out.setSize(2, n, false, false, true);
            out.clear();
            int64_t first = -2;
            ASSERT_EQ(clip.RenderRegion(0, Secs(static_cast<double>(f) / Rate), n, out, first, Rate), pz::Result_Success);
            for (int c = 0; c < 2; ++c)
                all.copyFrom(c, f, out, c, 0, n);
        }
    }
};
} // namespace

TEST_F(AudioClipStretchFixture, FollowingADoubledTempoPlaysHalfAsLongAtTheSamePitch)
{
    auto clip = MakeFollowingClip();
    ASSERT_TRUE(clip->IsFollowTempoStretched());
    ASSERT_TRUE(clip->HasStretcher());

    // 2 s of source at 120 bpm are 4 beats: 1 s at 240 bpm.
    const RegionSyncPoints points = clip->GetRegionFollowTempoSyncPoints(0);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[0].sourceTime.GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(points[0].targetTime.GetValue(), 0.0);
    EXPECT_NEAR(points[1].sourceTime.GetValue(), 2.0, 1e-9);
    EXPECT_NEAR(points[1].targetTime.GetValue(), 1.0, 1e-9);
    EXPECT_NEAR(ClipClock::ConvertTo(clip->GetRegionRenderEnd(0), Time::Seconds).GetValue(), 1.0, 1e-6);

    juce::AudioBuffer<float> all(2, Rate * 3 / 2);
    all.clear();
    Render(*clip, all, 0, all.getNumSamples());
    const int from = Rate / 10, to = Rate * 9 / 10;
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_NEAR(RisingCrossingsHz(all, c, from, to), ToneHz, ToneHz * 0.005) << "channel " << c;
        const double level = (c == 0 ? 0.8 : 0.4) / std::sqrt(2.0);
        EXPECT_NEAR(Rms(all, c, from, to), level, level * 0.15) << "channel " << c;
    }
    EXPECT_EQ(Rms(all, 0, Rate, all.getNumSamples()), 0.0) << "nothing after the stretched end";
}

TEST_F(AudioClipStretchFixture, LocateMidClipRestartsWhereTheNewPositionNeeds)
{
    auto jumped = MakeFollowingClip();
    auto fresh = MakeFollowingClip();
    juce::AudioBuffer<float> a(2, Rate), b(2, Rate);
    a.clear();
    b.clear();
    Render(*jumped, a, 0, Rate * 3 / 10);
    // The play position jumps to 0.6 s: the stretcher restarts there as a fresh one placed there would.
    const int at = Rate * 6 / 10;
    Render(*jumped, a, at, at + Rate / 5);
    Render(*fresh, b, at, at + Rate / 5);
    for (int c = 0; c < 2; ++c)
        for (int k = at; k < at + Rate / 5; ++k)
            ASSERT_EQ(a.getSample(c, k), b.getSample(c, k)) << c << ":" << k;
    EXPECT_GT(Rms(a, 0, at + 2048, at + Rate / 5), 0.4);

    // Following playback after a message-thread seek also lands there.
    jumped->SyncStretchToTime(Secs(0.6));
    juce::AudioBuffer<float> again(2, Rate);
    again.clear();
    Render(*jumped, again, at, at + Rate / 5);
    for (int k = at; k < at + Rate / 5; ++k)
        ASSERT_EQ(again.getSample(0, k), b.getSample(0, k)) << k;
}

TEST_F(AudioClipStretchFixture, CopiesAndReloadedClipsBuildTheirOwnStretcher)
{
    auto clip = MakeFollowingClip();
    juce::AudioBuffer<float> expected(2, Rate / 2), got(2, Rate / 2);
    expected.clear();
    Render(*clip, expected, 0, Rate / 2);

    AudioClip copy(*clip);
    EXPECT_TRUE(copy.HasStretcher());

    AudioClip loaded;
    loaded.SetMediaFolder(folder.getFullPathName());
    ASSERT_EQ(LoadChunk(*loaded.GetPersistObject(), SaveChunk(*clip->GetPersistObject())), pz::Result_Success);
    // What the end of a nested load does (a top-level load has no end hook).
    ASSERT_TRUE(loaded.OpenMediaFile());
    loaded.RefreshStretch();
    ASSERT_TRUE(loaded.IsFollowTempoStretched());
    ASSERT_TRUE(loaded.HasStretcher());
    EXPECT_EQ(loaded.GetRegionFollowTempoSyncPoints(0).size(), 2u);

    for (AudioClip* other : { &copy, &loaded })
    {
        got.clear();
        Render(*other, got, 0, Rate / 2);
        for (int k = 0; k < Rate / 2; ++k)
            ASSERT_EQ(got.getSample(0, k), expected.getSample(0, k)) << k;
    }
}

TEST_F(AudioClipStretchFixture, DefaultStretchPlaysItsSyncPoints)
{
    // 2 s of source spread over 3 s of timeline.
    auto clip = std::make_unique<AudioClip>();
    clip->SetMediaFolder(folder.getFullPathName());
    clip->SetFilePath("tone120.wav");
    ASSERT_TRUE(clip->OpenMediaFile());
    clip->SetTimebase(true);
    ASSERT_EQ(clip->AddRegion(Secs(0.0), Secs(0.0), Time::MakeInvalid(), Time::MakeInvalid()), 0);
    clip->SetRegionFadeInLength(0, Secs(0.0));
    clip->SetRegionFadeOutLength(0, Secs(0.0));
    RegionSyncPoints points(2);
    points[1].sourceTime = Secs(2.0);
    points[1].targetTime = Secs(3.0);
    clip->SetRegionDefaultSyncPoints(0, points);
    clip->SetDefaultStretched(true);
    ASSERT_TRUE(clip->HasStretcher());
    clip->SetRegionRenderEnd(0, Secs(3.0));
    ASSERT_NEAR(ClipClock::ConvertTo(clip->GetRegionRenderEnd(0), Time::Seconds).GetValue(), 3.0, 1e-6);

    juce::AudioBuffer<float> all(2, Rate * 7 / 2);
    all.clear();
    Render(*clip, all, 0, all.getNumSamples());
    EXPECT_NEAR(RisingCrossingsHz(all, 0, Rate / 10, Rate * 29 / 10), ToneHz, ToneHz * 0.005);
    EXPECT_GT(Rms(all, 0, Rate * 5 / 2, Rate * 29 / 10), 0.4) << "still sounding after the source's own length";
    EXPECT_EQ(Rms(all, 0, Rate * 3, all.getNumSamples()), 0.0);

    clip->SetDefaultStretched(false);
    EXPECT_FALSE(clip->HasStretcher());
    EXPECT_TRUE(clip->GetRegionDefaultSyncPoints(0).empty());
}

TEST_F(AudioClipStretchFixture, TurningFollowTempoOffDropsTheStretcherAndPlaysPlainly)
{
    auto clip = MakeFollowingClip();
    clip->SetFollowTempoStretched(false);
    EXPECT_FALSE(clip->HasStretcher());
    EXPECT_TRUE(clip->GetRegionFollowTempoSyncPoints(0).empty());

    // An absolute clip cannot follow the tempo.
    auto absolute = std::make_unique<AudioClip>();
    absolute->SetMediaFolder(folder.getFullPathName());
    absolute->SetFilePath("tone120.wav");
    ASSERT_TRUE(absolute->OpenMediaFile());
    absolute->SetTimebase(true);
    ASSERT_EQ(absolute->AddRegion(Secs(0.0), Secs(0.0), Time::MakeInvalid(), Time::MakeInvalid()), 0);
    absolute->SetFollowTempoStretched(true);
    EXPECT_FALSE(absolute->IsFollowTempoStretched());
    EXPECT_FALSE(absolute->HasStretcher());
}
} // namespace pryx::test::audio_clip_stretch_tests
