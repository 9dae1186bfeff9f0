#include "Engine/Source/MetronomeTables.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <ostream>

namespace pryx
{
void PrintTo(const MetronomeClick& c, std::ostream* os)
{
    *os << "{step " << c.step << ", sound " << c.soundId << (c.accented ? ", strong}" : "}");
}
} // namespace pryx

namespace metronome_tables_tests
{
using namespace pryx;
using namespace pryx::MetronomeSoundId;

TEST(MetronomeTables, StylesHaveTheirNamesAndPatterns)
{
    const std::map<int32_t, juce::String> expected {
        { 1, "Strong / Weak" }, { 2, "Metronome" },      { 3, "Hi-Hat" },
        { 4, "Rock Beat" },     { 5, "4 On The Floor" }, { 6, "More Cowbell" },
    };
    EXPECT_EQ(MetronomeStyleNames(), expected);
    ASSERT_EQ(MetronomePatternTable().size(), expected.size());
    for (const auto& [id, pattern] : MetronomePatternTable())
    {
        EXPECT_EQ(pattern.id, id);
        EXPECT_EQ(pattern.name, expected.at(id));
        EXPECT_FALSE(pattern.compound.has_value()) << id;
    }
}

struct SoundCase
{
    int32_t id;
    const char* name;
    int bits;
    int64_t frames;
};

// Every sound is a WAVE file JUCE's reader opens from memory, in the format and length the
// metronome lays its clicks out with, audible and ending quietly.
TEST(MetronomeTables, SoundsAreReadableStereoWaveFiles)
{
    const SoundCase cases[] = {
        { StrongClick, "Strong Click", 16, 4096 }, { WeakClick, "Weak Click", 16, 4096 },
        { Kick, "Kick", 24, 4052 },                { Snare, "Snare", 24, 56643 },
        { OpenHat, "Open Hat", 16, 28352 },        { ClosedHat, "Closed Hat", 16, 7541 },
        { CatHi, "Cat Hi", 16, 19589 },            { CatLow, "Cat Low", 16, 19704 },
        { CowbellHi, "Cowbell Hi", 16, 5513 },     { CowbellLow, "Cowbell Low", 16, 5513 },
    };
    const auto& table = MetronomeSoundTable();
    ASSERT_EQ(table.size(), std::size(cases));
    juce::WavAudioFormat wav;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(table.count(c.id), 1u);
        const auto& sound = table.at(c.id);
        EXPECT_EQ(sound.id, c.id);
        EXPECT_EQ(sound.name, c.name);
        EXPECT_TRUE(sound.clipId.isNull());
        ASSERT_NE(sound.data, nullptr);
        ASSERT_GT(sound.size, 44);
        // The RIFF size covers the whole file.
        const uint32_t riffSize = (uint32_t)sound.data[4] | ((uint32_t)sound.data[5] << 8)
                                | ((uint32_t)sound.data[6] << 16) | ((uint32_t)sound.data[7] << 24);
        EXPECT_EQ((int64_t)riffSize + 8, sound.size);

        std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(
            new juce::MemoryInputStream(sound.data, (size_t)sound.size, false), true));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->numChannels, 2u);
        EXPECT_EQ(reader->sampleRate, 44100.0);
        EXPECT_EQ((int)reader->bitsPerSample, c.bits);
        EXPECT_FALSE(reader->usesFloatingPointData);
        ASSERT_EQ(reader->lengthInSamples, c.frames);

        juce::AudioBuffer<float> audio(2, (int)c.frames);
        ASSERT_TRUE(reader->read(&audio, 0, (int)c.frames, 0, true, true));
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto range = audio.findMinMax(ch, 0, (int)c.frames);
            const float peak = std::max(-range.getStart(), range.getEnd());
            EXPECT_GT(peak, 0.05f) << "channel " << ch << " is (nearly) silent";
            EXPECT_LE(peak, 1.0f);
            EXPECT_LT(std::abs(audio.getSample(ch, (int)c.frames - 1)), 1.0e-3f) << "ends with a step";
        }
    }
}

struct BarCase
{
    const char* what;
    int32_t style;
    int32_t numerator;
    int32_t stepCount;
    std::vector<MetronomeClick> clicks;
};

std::vector<MetronomeClick> hits(int32_t sound, std::initializer_list<int32_t> steps, std::set<int32_t> strong = {})
{
    std::vector<MetronomeClick> out;
    for (int32_t s : steps)
        out.push_back({ s, sound, strong.count(s) > 0 });
    return out;
}

std::vector<MetronomeClick> join(std::initializer_list<std::vector<MetronomeClick>> parts)
{
    std::vector<MetronomeClick> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Step counts are those of one bar in the step's note value: 4/4 in quarters is 4 steps, in
// eighths 8; 5/4 in eighths 10; 7/8 in eighths 7.
TEST(MetronomeTables, BarsLayTheirClicksOnTheRightSteps)
{
    const BarCase cases[] = {
        { "strong/weak 4/4", 1, 4, 4, join({ hits(StrongClick, { 0 }, { 0 }), hits(WeakClick, { 1, 2, 3 }) }) },
        { "strong/weak 7/8", 1, 7, 7, join({ hits(StrongClick, { 0 }, { 0 }), hits(WeakClick, { 1, 2, 3, 4, 5, 6 }) }) },
        { "metronome 3/4", 2, 3, 3, hits(WeakClick, { 0, 1, 2 }) },
        { "hi-hat 6/8", 3, 6, 6, hits(ClosedHat, { 0, 1, 2, 3, 4, 5 }) },
        { "rock 4/4", 4, 4, 8,
          join({ hits(Kick, { 0, 4, 5 }, { 0 }), hits(Snare, { 2, 6 }),
                 hits(ClosedHat, { 0, 1, 2, 3, 4, 5, 6, 7 }, { 0 }) }) },
        // The cycle of eight repeats from step 8; accents count from the bar, so step 8 is weak.
        { "rock 5/4", 4, 5, 10,
          join({ hits(Kick, { 0, 4, 5, 8 }, { 0 }), hits(Snare, { 2, 6 }),
                 hits(ClosedHat, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, { 0 }) }) },
        // Numerator 3 would take a compound layout, but the style has none.
        { "rock 3/4", 4, 3, 6,
          join({ hits(Kick, { 0, 4, 5 }, { 0 }), hits(Snare, { 2 }), hits(ClosedHat, { 0, 1, 2, 3, 4, 5 }, { 0 }) }) },
        { "four on the floor 4/4", 5, 4, 4, hits(Kick, { 0, 1, 2, 3 }) },
        { "cowbell 3/4", 6, 3, 3, join({ hits(CowbellHi, { 0 }, { 0 }), hits(CowbellLow, { 1, 2 }) }) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto& pattern = MetronomePatternTable().at(c.style);
        const auto& layout = ChooseMetronomeLayout(pattern, c.numerator);
        EXPECT_EQ(LayOutMetronomeBar(layout, c.numerator, c.stepCount), c.clicks);
    }
    // Rock Beat steps in eighths whatever the meter; the others in the meter's own note.
    EXPECT_EQ(MetronomePatternTable().at(4).simple.stepNoteValue, 8);
    for (int32_t style : { 1, 2, 3, 5, 6 })
        EXPECT_EQ(MetronomePatternTable().at(style).simple.stepNoteValue, 0) << style;
}

TEST(MetronomeTables, CompoundLayoutServesNumeratorsDivisibleByThree)
{
    MetronomePattern pattern;
    pattern.simple = MakeOneSoundLayout(WeakClick);
    pattern.compound = MakeTwoSoundLayout(StrongClick, WeakClick);
    for (int32_t numerator : { 3, 6, 9, 12 })
        EXPECT_EQ(&ChooseMetronomeLayout(pattern, numerator), &*pattern.compound) << numerator;
    for (int32_t numerator : { 2, 4, 5, 7 })
        EXPECT_EQ(&ChooseMetronomeLayout(pattern, numerator), &pattern.simple) << numerator;
}

// A metronome's private copies answer unknown ids with empty entries that lay out no clicks, and
// odd layouts (no cycle, no numerator, steps beyond the bar) never reach outside the bar.
TEST(MetronomeTables, UnknownIdsAndOddLayoutsAreHarmless)
{
    MetronomeSoundMap sounds = MetronomeSoundTable();
    const MetronomeSound& missing = sounds[7];
    EXPECT_EQ(missing.id, -1);
    EXPECT_EQ(missing.size, -1);
    EXPECT_EQ(missing.data, nullptr);
    EXPECT_TRUE(missing.name.isEmpty());
    EXPECT_TRUE(missing.clipId.isNull());

    MetronomePatternMap patterns = MetronomePatternTable();
    const MetronomePattern& none = patterns[42];
    EXPECT_EQ(none.id, 0);
    EXPECT_EQ(none.simple.cycleLength, 8);
    EXPECT_TRUE(LayOutMetronomeBar(ChooseMetronomeLayout(none, 4), 4, 4).empty());

    MetronomeLayout noCycle;
    noCycle.soundSteps = { { Kick, { 0, 2, 9, -3 } } };
    noCycle.cycleLength = 0;
    EXPECT_EQ(LayOutMetronomeBar(noCycle, 4, 4), hits(Kick, { 0, 2 }));

    const auto twoSound = MakeTwoSoundLayout(StrongClick, WeakClick);
    EXPECT_EQ(LayOutMetronomeBar(twoSound, 0, 4), hits(StrongClick, { 0 }, { 0 }));
    EXPECT_TRUE(LayOutMetronomeBar(twoSound, 4, 0).empty());
}
} // namespace metronome_tables_tests
