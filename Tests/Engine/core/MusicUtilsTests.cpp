#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/MusicUtils.h"
#include "Engine/core/ReportCounter.h"

using namespace MusicUtils;
using zb::KeySig;
using zb::Scale;
using zb::Snap;
using zb::Tonic;

using zbtest::ReportCounter;

namespace
{
TEST(MusicTime, SnapSlugsRoundTripAndFallBack)
{
    for (int i = 0; i < 24; ++i)
    {
        const auto snap = static_cast<Snap>(i);
        EXPECT_EQ(slugToSnap(snapToSlug(snap)), snap) << i;
    }
    EXPECT_EQ(slugToSnap("sixteenthNoteTriplet"), Snap::To16thTriplet);

    ReportCounter reports;
    EXPECT_EQ(slugToSnap("QuarterNote"), Snap::ToQuarter);
    EXPECT_EQ(snapToSlug(static_cast<Snap>(24)), "quarterNote");
    EXPECT_EQ(reports.finish(), 2u);
    EXPECT_NE(reports.reportText().find("MusicUtils::snapToSlug: snap value not found. snap:24  \n"), std::string::npos);
}

TEST(MusicTime, SnapLengths)
{
    struct Case
    {
        Snap snap;
        zb::TimeSignature sig;
        double beats;
        int reports;
    };
    const Case cases[] = {
        { Snap::ToNone, { 7, 8 }, 0.0, 0 },        { Snap::To1Bar, { 3, 4 }, 3.0, 0 },
        { Snap::To1Bar, { 6, 8 }, 3.0, 0 },        { Snap::To4Bars, { 7, 4 }, 28.0, 0 },
        { Snap::To8Bars, { 12, 8 }, 48.0, 0 },     { Snap::To1Bar, { 5, 6 }, 4.0, 1 },
        { Snap::To1Bar, { 0, 4 }, 4.0, 1 },        { Snap::To1Bar, { 100, 4 }, 4.0, 1 },
        { Snap::ToHalfTriplet, { 4, 4 }, 4.0 / 3.0, 0 }, { static_cast<Snap>(24), { 4, 4 }, 1.0, 1 },
        { static_cast<Snap>(-1), { 4, 4 }, 1.0, 1 },
    };
    for (const auto& c : cases)
    {
        ReportCounter reports;
        EXPECT_DOUBLE_EQ(snapToBeats(c.snap, c.sig), c.beats) << static_cast<int>(c.snap);
        EXPECT_EQ(reports.finish(), static_cast<uint64_t>(c.reports)) << static_cast<int>(c.snap);
    }
    ReportCounter reports;
    EXPECT_DOUBLE_EQ(snapToSeconds(Snap::ToQuarter, 120.0, {}), 0.5);
    EXPECT_DOUBLE_EQ(snapToSeconds(Snap::ToQuarter, 999.0, {}), 60.0 / 999.0);
    EXPECT_EQ(reports.finish(), 0u);
    ReportCounter badTempo;
    EXPECT_DOUBLE_EQ(snapToSeconds(Snap::ToQuarter, 7.9, {}), 0.5);
    EXPECT_DOUBLE_EQ(snapToSeconds(Snap::ToQuarter, 1000.0, {}), 0.5);
    EXPECT_EQ(badTempo.finish(), 2u);
}

TEST(MusicTime, TickConversions)
{
    ReportCounter quiet;
    EXPECT_DOUBLE_EQ(ticksToSecs(15360, 15360, 120), 0.5);
    EXPECT_DOUBLE_EQ(ticksToSecs(0, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(secsToTicks(1.0, 15360, 120), 30720.0);
    EXPECT_DOUBLE_EQ(ticksToSamples(15360, 15360, 120, 48000), 24000.0);
    EXPECT_DOUBLE_EQ(samplesToTicks(24000, 15360, 120, 48000), 15360.0);
    EXPECT_DOUBLE_EQ(quantizeToSnap(7679, Snap::To8th, 15360, {}), 7680.0);
    EXPECT_DOUBLE_EQ(quantizeToSnap(3840, Snap::To8th, 15360, {}), 7680.0);
    EXPECT_DOUBLE_EQ(quantizeToSnap(1234.5, Snap::ToNone, 15360, {}), 1234.5);
    EXPECT_TRUE(std::isinf(ticksToSecs(960, 960, 0)));
    EXPECT_EQ(timeSigToString(4, 2), "4/4");
    EXPECT_EQ(timeSigToString(6, 3), "6/8");
    EXPECT_EQ(quiet.finish(), 0u);

    ReportCounter reports;
    EXPECT_DOUBLE_EQ(secsToTicks(1.0, 15360, 0), 0.0);
    EXPECT_DOUBLE_EQ(secsToTicks(1.0, 0, 120), 0.0);
    EXPECT_EQ(reports.finish(), 2u);
    EXPECT_NE(reports.reportText().find("FUNCTION: zb::MusicUtils::secsToTicks"), std::string::npos);
}

TEST(MusicTime, CurvesConvertEveryPoint)
{
    EXPECT_TRUE(secsToTicksCurve({}, 960, 120).empty());
    ReportCounter reports;
    const auto ticks = secsToTicksCurve({ { -1.0, 5.0 }, { 0.5, 7.0 } }, 960, 120);
    const auto secs = ticksToSecsCurve(ticks, 960, 120);
    EXPECT_EQ(reports.finish(), 2u);
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_DOUBLE_EQ(ticks[0].position, -1920.0);
    EXPECT_DOUBLE_EQ(ticks[1].position, 960.0);
    EXPECT_DOUBLE_EQ(ticks[1].value, 7.0);
    EXPECT_DOUBLE_EQ(secs[0].position, -1.0);
    EXPECT_DOUBLE_EQ(secs[1].position, 0.5);
}

TEST(MusicKeys, SlugsAndAliases)
{
    EXPECT_EQ(slugToTonic("tonic_Bb"), Tonic::As_Bb);
    EXPECT_EQ(slugToTonic("tonic_Fs_Gb"), Tonic::Fs_Gb);
    EXPECT_EQ(slugToScale("scale_blues"), Scale::MinorBlues);
    EXPECT_EQ(scaleToSlug(Scale::HarmonicMinor), "scale_harmonic_minor");
    EXPECT_EQ(tonicToSlug(Tonic::Undefined), "tonic_undefined");
    ReportCounter reports;
    EXPECT_EQ(slugToTonic("tonic_H"), Tonic::Undefined);
    EXPECT_EQ(slugToScale("scale_lydian"), Scale::Undefined);
    EXPECT_EQ(scaleToSlug(static_cast<Scale>(42)), "scale_undefined");
    EXPECT_EQ(reports.finish(), 3u);
}

TEST(MusicKeys, ScalesAndKeySignatures)
{
    std::vector<bool> states;
    ASSERT_TRUE(tonicScaleToPitchClassStates(Tonic::D, Scale::Major, states));
    const std::vector<bool> dMajor { false, true, true, false, true, false, true, true, false, true, false, true };
    EXPECT_EQ(states, dMajor);
    EXPECT_FALSE(tonicScaleToPitchClassStates(Tonic::Undefined, Scale::Major, states));
    EXPECT_EQ(states, std::vector<bool>(12, false));

    Tonic tonic;
    Scale scale;
    ASSERT_TRUE(tonicScaleToPitchClassStates(Tonic::A, Scale::Minor, states));
    pitchClassStatesToTonicScale(states, tonic, scale);
    EXPECT_EQ(scale, Scale::Major);
    EXPECT_EQ(tonic, Tonic::C);
    ASSERT_TRUE(tonicScaleToPitchClassStates(Tonic::D, Scale::MinorBlues, states));
    pitchClassStatesToTonicScale(states, tonic, scale);
    EXPECT_EQ(scale, Scale::MajorBlues);
    EXPECT_EQ(tonic, Tonic::F);
    pitchClassStatesToTonicScale(std::vector<bool>(12, true), tonic, scale);
    EXPECT_EQ(scale, Scale::Chromatic);
    EXPECT_EQ(tonic, Tonic::Undefined);
    std::vector<bool> eleven(12, true);
    eleven[3] = false;
    pitchClassStatesToTonicScale(eleven, tonic, scale);
    EXPECT_EQ(scale, Scale::Undefined);

    EXPECT_EQ(getKeySignatureFromScaleAndTonic(Scale::Major, Tonic::Fs_Gb), (KeySig { -6, 0 }));
    EXPECT_EQ(getKeySignatureFromScaleAndTonic(Scale::Minor, Tonic::Ds_Eb), (KeySig { -6, 1 }));
    ReportCounter quiet;
    EXPECT_EQ(getKeySignatureFromScaleAndTonic(Scale::Chromatic, Tonic::C), KeySig {});
    EXPECT_EQ(keySigToString(KeySig {}), "");
    EXPECT_EQ(quiet.finish(), 0u);
    ReportCounter reports;
    EXPECT_EQ(getKeySignatureFromScaleAndTonic(Scale::Major, static_cast<Tonic>(13)), KeySig {});
    EXPECT_EQ(keySigToString({ 8, 0 }), "");
    EXPECT_EQ(reports.finish(), 2u);

    EXPECT_EQ(transposeKeySig({ 0, 0 }, 7), (KeySig { 1, 0 }));
    EXPECT_EQ(transposeKeySig({ 0, 0 }, -5), (KeySig { 1, 0 }));
    EXPECT_EQ(transposeKeySig({ 0, 0 }, 6), (KeySig { -6, 0 }));
    EXPECT_EQ(keySigToString(transposeKeySig({ 0, 0 }, 1)), "D\u266D major");
}

TEST(MusicKeys, Transpositions)
{
    EXPECT_EQ(getTransposition(0, 1), -5);
    EXPECT_EQ(getTransposition(0, -1), 5);
    EXPECT_EQ(getTransposition(0, 6), 6);
    EXPECT_EQ(getTransposition(3, 3), 0);
    ReportCounter reports;
    EXPECT_EQ(getTransposition(8, 0), 0);
    EXPECT_EQ(reports.finish(), 2u);
    EXPECT_NE(reports.reportText().find("Unknown keySig, treating as undefined. sf:8, mi:0"), std::string::npos);
    EXPECT_EQ(wrapSemitones(-13), -1);
    EXPECT_EQ(wrapSemitones(7), -5);
}

TEST(MusicKeys, KeyTexts)
{
    struct Case
    {
        const char* text;
        KeySig key;
    };
    const Case cases[] = {
        { "Am", { 0, 1 } },        { "A min", { 0, 1 } },     { "A Minor", { 0, 1 } },
        { "Amin", { 0, 1 } },      { "A mi", { 0, 1 } },      { "F#", { 6, 0 } },
        { "F# maj", { 6, 0 } },    { "F\u266F major", { 6, 0 } }, { "Bbm", { -5, 1 } },
        { "Cb", { -7, 0 } },       { "C major", { 0, 0 } },   { "\u0410m", { 0, 1 } },
        { "", {} },                { "-", {} },               { "H", {} },
        { "am", {} },              { "E#", {} },              { "D##", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseKeySig(c.text), c.key) << c.text;

    zb::Result r = validateKeyString("C major");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "");
    r = validateKeyString("C");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Use this:'C major' ");
    r = validateKeyString("Q");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "");
    r = validateKeyString("");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "Empty keyStr will map to 'undefined' key ");
}

TEST(MusicPitch, NoteNames)
{
    struct Case
    {
        const char* text;
        bool ok;
        float note;
        int reports;
    };
    const Case cases[] = {
        { "C4", true, 60, 0 },    { "A4", true, 69, 0 },     { "C#4", true, 61, 0 },   { "Db4", true, 61, 0 },
        { "C-1", true, 0, 0 },    { "G9", true, 127, 0 },    { "C", true, 0, 0 },      { "A", true, 9, 0 },
        { "Bb", true, 10, 0 },    { "B\u266D3", true, 58, 0 }, { "C 4", true, 60, 0 }, { "60", true, 60, 0 },
        { "127.9", true, 127.9f, 0 }, { "G#9", false, -1, 1 }, { "c4", false, -1, 0 },  { "H4", false, -1, 0 },
        { "E#4", false, -1, 0 },  { "Cb4", false, -1, 0 },   { "C#x", false, -1, 1 },  { "128", false, -1, 1 },
        { ".", false, -1, 1 },    { "", false, -1, 1 },
    };
    for (const auto& c : cases)
    {
        float note = 42.0f;
        ReportCounter reports;
        EXPECT_EQ(parseNote(c.text, note), c.ok) << c.text;
        EXPECT_FLOAT_EQ(note, c.note) << c.text;
        EXPECT_EQ(reports.finish(), static_cast<uint64_t>(c.reports)) << c.text;
    }
    ReportCounter reports;
    EXPECT_FALSE(parseNote("C4", nullptr));
    EXPECT_EQ(reports.finish(), 1u);
}

TEST(MusicPitch, Frequencies)
{
    EXPECT_DOUBLE_EQ(midiToFreq(69), 440.0);
    EXPECT_DOUBLE_EQ(midiToFreq(57), 220.0);
    EXPECT_NEAR(freqToMidi(880), 81.0, 1e-12);
    EXPECT_DOUBLE_EQ(semitonesToRatio(12), 2.0);
    EXPECT_NEAR(ratioToSemitones(0.5), -12.0, 1e-12);
    ReportCounter reports;
    EXPECT_NEAR(midiToFreq(128), 13289.75, 0.01);
    EXPECT_DOUBLE_EQ(freqToMidi(0), 69.0);
    EXPECT_EQ(reports.finish(), 3u);
}

TEST(MusicLevels, FaderPanAndTexts)
{
    EXPECT_EQ(faderPositionToGain(-1.0f), 0.0f);
    EXPECT_EQ(faderPositionToGain(1.5f), 2.0f);
    EXPECT_EQ(faderPositionToGain(0.70710677f), 1.0f);
    EXPECT_EQ(gainToFaderPosition(8.0f), 1.0f);
    EXPECT_NEAR(gainToFaderPosition(1.0f), 0.70710677f, 1e-6f);

    float l = 0, r = 0;
    panToGains(0.0f, l, r);
    EXPECT_EQ(l, 1.0f);
    EXPECT_EQ(r, 1.0f);
    panToGains(-0.5f, l, r);
    EXPECT_NEAR(l, 1.3066f, 1e-4f);
    EXPECT_NEAR(r, 0.5412f, 1e-4f);
    panToGains(2.0f, l, r);
    EXPECT_EQ(l, 0.0f);
    EXPECT_NEAR(r, 1.4142135f, 1e-6f);

    EXPECT_NEAR(linearToDb(0.0), -6153.05, 0.01);
    EXPECT_NEAR(dbToLinear(-6.0206), 0.5, 1e-4);

    struct TextCase
    {
        double gain;
        const char* text;
    };
    const TextCase volumes[] = {
        { 0.0, "-\u267E dB" }, { 1e-10, "-200.0 dB" }, { 0.999, "0.0 dB" },
        { 1.0, "0.0 dB" },    { 2.0, "+6.0 dB" },     { 0.5, "-6.0 dB" },
    };
    for (const auto& v : volumes)
        EXPECT_EQ(volumeToDisplayString(v.gain), v.text) << v.gain;
    EXPECT_EQ(panToDisplayString(0.004), "Center");
    EXPECT_EQ(panToDisplayString(0.005), "1% R");
    EXPECT_EQ(panToDisplayString(7), "100% R");
    EXPECT_EQ(panToDisplayString(-0.25), "25% L");
    EXPECT_EQ(toPercentString(0.125), "13");
    EXPECT_EQ(toPercentString(-3), "0");
}
} // namespace
