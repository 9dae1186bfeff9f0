#include "SynthTestSupport.h"

#include "Engine/core/ReportCounter.h"
#include "synth/Soundbank.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace synth_test;
using nlohmann::json;

namespace
{
json sampleJson(const std::string& fileName, int midiNumber, int minRange, int maxRange)
{
    return { { "fileName", fileName }, { "midiNumber", midiNumber }, { "minRange", minRange }, { "maxRange", maxRange } };
}

json pianoDescription()
{
    json first = sampleJson("060_C4", 60, 55, 65);
    first["releaseTime"] = 0.02;
    first["tune"] = 12;
    first["loopStart"] = 0.25;
    first["loopEnd"] = 0.4;
    json second = sampleJson("072_C5", 72, 66, 80);
    second["attackTime"] = 0.005;
    second["releaseTime"] = nullptr;
    return { { "slug", "piano" }, { "name", "Piano" }, { "category", "instrument" }, { "instrumentSlug", "piano" },
             { "release", 0.5 }, { "samples", json::array({ first, second }) } };
}

class SoundbankFixture : public testing::Test
{
protected:
    TempFolder root;
    BankFolder bank { root.path, "piano" };

    void writePianoSamples()
    {
        bank.writeSample("060_C4", sine(441.0, 0.8, 44100, 22050), 44100);
        bank.writeSample("072_C5", sine(882.0, 0.25, 44100, 22050), 44100);
    }
};

TEST_F(SoundbankFixture, LoadsTheDescription)
{
    writePianoSamples();
    bank.writeDescription(pianoDescription());
    Soundbank soundbank;
    zbtest::ReportCounter reports;
    soundbank.load(bank.loaderPath(), 44100);
    EXPECT_EQ(reports.finish(), 0u) << reports.reportText();
    EXPECT_TRUE(soundbank.getLoadResult().ok);
    EXPECT_FLOAT_EQ(soundbank.release, 0.5f);
    EXPECT_FALSE(soundbank.drumKit);
    EXPECT_TRUE(soundbank.mutexSets.empty());
    ASSERT_EQ(soundbank.samples.size(), 2u);
    const auto& first = *soundbank.samples[0];
    EXPECT_EQ(first.fileName, "060_C4");
    EXPECT_EQ(first.minRange, 55);
    EXPECT_EQ(first.maxRange, 65);
    EXPECT_EQ(first.tune, 12);
    EXPECT_FLOAT_EQ(first.releaseTime, 0.02f);
    EXPECT_EQ(first.loopStart, 11025);
    EXPECT_EQ(first.loopEnd, 17640);
    EXPECT_EQ(first.numFrames.load(), 0) << "audio is read later";
    const auto& second = *soundbank.samples[1];
    EXPECT_FLOAT_EQ(second.attackTime, 0.005f);
    EXPECT_EQ(second.releaseTime, 0.0f) << "null gives 0";
    EXPECT_EQ(second.loopEnd, 0);
    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE(soundbank.ignoreNoteOffEventForNote(static_cast<uint32_t>(note)));
}

TEST_F(SoundbankFixture, DefaultsForReleaseRangesAndKits)
{
    json sample = { { "fileName", "036_kick" }, { "midiNumber", 36 }, { "loopStart", 0.5 }, { "loopEnd", 1.25 } };
    bank.writeSample("036_kick", sine(100.0, 0.5, 44100, 200), 44100);
    bank.writeDescription({ { "slug", "piano" }, { "category", "kit" }, { "samples", json::array({ sample }) } });
    Soundbank soundbank;
    zbtest::ReportCounter reports;
    soundbank.load(bank.loaderPath(), 44100);
    EXPECT_EQ(reports.finish(), 1u) << "kits do not loop: " << reports.reportText();
    EXPECT_FLOAT_EQ(soundbank.release, 0.133f);
    EXPECT_TRUE(soundbank.drumKit);
    EXPECT_EQ(soundbank.mutexSets, (std::vector<std::vector<uint8_t>> { { 37, 38 }, { 42, 44, 46 }, { 51, 53 } }));
    const auto& info = *soundbank.samples.at(0);
    EXPECT_EQ(info.minRange, 36);
    EXPECT_EQ(info.maxRange, 36);
    EXPECT_EQ(info.releaseTime, -1.0f);
    EXPECT_EQ(info.loopStart, 22050);
    EXPECT_EQ(info.loopEnd, 55125);
    EXPECT_FALSE(soundbank.ignoreNoteOffEventForNote(36)) << "a looping kit sample stops on note-off";
    EXPECT_TRUE(soundbank.ignoreNoteOffEventForNote(38));
}

TEST(Soundbank, MIDINoteFromFileName)
{
    const std::vector<std::pair<std::string, int>> cases = {
        { "060_C4", 60 }, { "60_x", 60 }, { "7_kick", 7 }, { "C4_060", -1 }, { "60", -1 }, { "", -1 }, { " 61x", 61 },
    };
    for (const auto& [name, note] : cases)
        EXPECT_EQ(getMIDINoteFromFilename(name), note) << name;
    EXPECT_EQ(getLastPathComponent("/banks/piano/"), "piano");
    EXPECT_EQ(getLastPathComponent("/banks/piano"), "piano");
    EXPECT_EQ(getLastPathComponent("piano"), "piano");
}

TEST_F(SoundbankFixture, RuleBreachesAreReportedAndLoadingGoesOn)
{
    writePianoSamples();
    json description = pianoDescription();
    description["slug"] = "organ";
    description["samples"][1]["minRange"] = 60;                   // overlaps 60..65
    description["samples"][1]["maxRange"] = 130;                  // beyond 127
    description["samples"].push_back(sampleJson("090_x", 91, 90, 90)); // missing file, note mismatch, a gap
    bank.writeDescription(description);
    Soundbank soundbank;
    zbtest::ReportCounter reports;
    soundbank.load(bank.loaderPath(), 44100);
    const std::string text = reports.reportText();
    for (const char* expected : { "slug organ doesn't match soundbank name piano", "maxRange out of range. maxRange:130",
                                  "Note already covered by another sample! note:60", "Missing sample",
                                  "src doesn't match midiNumber", "Non-kit soundbank has gaps in range" })
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // slug, maxRange, notes 60..65 and 90 covered twice, missing file, name mismatch, gaps: one report each
    EXPECT_EQ(reports.finish(), 12u) << text;
    EXPECT_EQ(soundbank.samples.size(), 3u);
    EXPECT_TRUE(soundbank.getLoadResult().ok);
}

TEST_F(SoundbankFixture, SampleNamesStayInsideTheBankFolder)
{
    writePianoSamples();
    // A file outside the bank folder that a crafted name could reach.
    bank.writeSample("../060_outside", sine(441.0, 0.8, 44100, 1000), 44100);
    json description = pianoDescription();
    description["samples"][0]["fileName"] = "../060_C4";
    description["samples"][1]["fileName"] = "..";
    description["samples"].push_back(sampleJson("", 81, 81, 81));
    bank.writeDescription(description);
    Soundbank soundbank;
    zbtest::ReportCounter reports;
    soundbank.load(bank.loaderPath(), 44100);
    EXPECT_NE(reports.reportText().find("Sample file name reduced to one path component"), std::string::npos);
    EXPECT_NE(reports.reportText().find("Invalid sample file name '..'"), std::string::npos);
    ASSERT_EQ(soundbank.samples.size(), 1u) << "the refused names are left out";
    EXPECT_EQ(soundbank.samples[0]->fileName, "060_C4");
}

struct CorruptCase
{
    const char* name;
    std::string text;
};

class CorruptDescriptions : public SoundbankFixture, public testing::WithParamInterface<CorruptCase>
{
};

TEST_P(CorruptDescriptions, GiveAClearErrorAndNoCrash)
{
    bank.writeDescriptionText(GetParam().text);
    Soundbank soundbank;
    zbtest::ReportCounter reports;
    testing::internal::CaptureStdout();
    soundbank.load(bank.loaderPath(), 44100);
    const std::string out = testing::internal::GetCapturedStdout();
    reports.finish();
    EXPECT_EQ(out, "AudioEngine: #### Soundbank::load Exception thrown while loading soundbank. Corrupt json file?");
    EXPECT_FALSE(soundbank.getLoadResult().ok);
    EXPECT_NE(soundbank.getLoadResult().message.find("piano.json"), std::string::npos);
    EXPECT_EQ(soundbank.getSampleRate(), 44100);
    // Whatever was read before the error stays usable.
    for (int note = 0; note < 128; ++note)
        soundbank.getSampleForNote(note);
}

const std::string kValid = pianoDescription().dump();

INSTANTIATE_TEST_SUITE_P(
    Table, CorruptDescriptions,
    testing::Values(CorruptCase { "Empty", "" }, CorruptCase { "Truncated", kValid.substr(0, kValid.size() / 2) },
                    CorruptCase { "NotAnObject", "[1, 2, 3]" }, CorruptCase { "Binary", std::string("\x00\xff{", 3) },
                    CorruptCase { "SlugNotText", R"({"slug": 5, "samples": []})" },
                    CorruptCase { "NoSlug", R"({"samples": []})" },
                    CorruptCase { "SamplesNotArray", R"({"slug": "piano", "samples": "060_C4"})" },
                    CorruptCase { "SampleNotObject", R"({"slug": "piano", "samples": [7]})" },
                    CorruptCase { "FileNameNotText", R"({"slug": "piano", "samples": [{"fileName": 60, "midiNumber": 60}]})" },
                    CorruptCase { "NoMidiNumber", R"({"slug": "piano", "samples": [{"fileName": "060_C4"}]})" },
                    CorruptCase { "MidiNumberText", R"({"slug": "piano", "samples": [{"fileName": "060_C4", "midiNumber": "60"}]})" },
                    CorruptCase { "OneshotNotBool",
                                  R"({"slug": "piano", "samples": [{"fileName": "060_C4", "midiNumber": 60, "oneshot": 1}]})" },
                    CorruptCase { "MutexSetsNotArrays", R"({"slug": "piano", "mutexSets": [5]})" },
                    CorruptCase { "MutexNoteText", R"({"slug": "piano", "mutexSets": [["a"]]})" },
                    CorruptCase { "DeepNesting", R"({"slug": "piano", "samples": )" + std::string(20000, '[') }),
    [](const testing::TestParamInfo<CorruptCase>& info) { return info.param.name; });

TEST_F(SoundbankFixture, MissingDescriptionIsReported)
{
    Soundbank soundbank;
    zbtest::ReportCounter reports;
    soundbank.load(bank.loaderPath(), 44100);
    EXPECT_NE(reports.reportText().find("could not open"), std::string::npos);
    EXPECT_FALSE(soundbank.getLoadResult().ok);
    EXPECT_TRUE(soundbank.samples.empty());
    EXPECT_EQ(soundbank.getSampleForNote(60), nullptr);
}

TEST_F(SoundbankFixture, HugeNumbersAreSaturatedNotTrusted)
{
    bank.writeSample("060_C4", sine(441.0, 0.8, 44100, 1000), 44100);
    bank.writeDescriptionText(R"({"slug": "piano", "mutexSets": [[1e300, -5]], "samples": [
        {"fileName": "060_C4", "midiNumber": 60, "minRange": -1e300, "maxRange": 1e300, "tune": 1e40,
         "loopStart": 1e-3, "loopEnd": 1e300, "crossfade": -1e300}]})");
    Soundbank soundbank;
    zbtest::ReportCounter reports;
    soundbank.load(bank.loaderPath(), 44100);
    ASSERT_EQ(soundbank.samples.size(), 1u);
    const auto sample = soundbank.getSampleForNote(60);
    EXPECT_NE(reports.reportText().find("Loop end beyond the sample data"), std::string::npos);
    ASSERT_TRUE(sample && sample->isPlayable());
    EXPECT_LE(sample->loopEnd, 1000) << "the loop is kept inside the data";
    EXPECT_EQ(sample->numFrames.load(), sample->loopEnd + 882);
    EXPECT_EQ(static_cast<int32_t>(sample->sampleData.size()), sample->numFrames.load());
}

// ---------------------------------------------------------------------------------------------------------------
// Sample data preparation

class SampleLoading : public SoundbankFixture
{
protected:
    std::shared_ptr<MIDISampleInfo> loadOne(const json& sample, int32_t bankRate = 44100, bool creatorsKit = false)
    {
        json description = { { "slug", "piano" }, { "samples", json::array({ sample }) } };
        if (creatorsKit)
        {
            description["category"] = "kit";
            description["instrumentSlug"] = "creators-kit";
        }
        bank.writeDescription(description);
        soundbank.load(bank.loaderPath(), bankRate);
        return soundbank.getSampleForNote(sample["midiNumber"].get<int>());
    }
    Soundbank soundbank;
};

TEST_F(SampleLoading, HigherRatesAreConvertedDownLowerRatesKeptWithLoopsRescaled)
{
    bank.writeSample("060_hi", sine(441.0, 0.5, 48000, 4800), 48000);
    auto hi = loadOne({ { "fileName", "060_hi" }, { "midiNumber", 60 } });
    ASSERT_TRUE(hi && hi->isPlayable());
    EXPECT_EQ(hi->sampleRate, 44100);
    EXPECT_NEAR(hi->numFrames.load(), 4410, 60);
    std::vector<float> asFloat(hi->sampleData.begin(), hi->sampleData.end());
    EXPECT_NEAR(measureFrequency(asFloat, 1, 0, 44100, 200), 441.0, 1.0) << "the pitch survives the conversion";

    TempFolder otherRoot;
    BankFolder low(otherRoot.path, "low");
    low.writeSample("060_lo", sine(441.0, 0.5, 22050, 22050), 22050);
    low.writeDescription({ { "slug", "low" },
                           { "samples", json::array({ { { "fileName", "060_lo" }, { "midiNumber", 60 }, { "loopStart", 0.2 },
                                                        { "loopEnd", 0.6 } } }) } });
    Soundbank lowBank;
    lowBank.load(low.loaderPath(), 44100);
    EXPECT_EQ(lowBank.samples[0]->loopEnd, 26460);
    const auto lo = lowBank.getSampleForNote(60);
    ASSERT_TRUE(lo->isPlayable());
    EXPECT_EQ(lo->sampleRate, 22050);
    EXPECT_EQ(lo->loopStart, 4410);
    EXPECT_EQ(lo->loopEnd, 13230);
    EXPECT_EQ(lo->numFrames.load(), 13230 + 441);
}

TEST_F(SampleLoading, LoopedSampleIsCutAfterItsLoopAndItsCrossfadeBaked)
{
    std::vector<float> ramp(12000);
    for (size_t k = 0; k < ramp.size(); ++k)
        ramp[k] = 0.5f * std::sin(static_cast<float>(k) * 0.05f);
    bank.writeSample("060_loop", ramp, 44100);
    json sample = { { "fileName", "060_loop" }, { "midiNumber", 60 }, { "loopStart", 4000 / 44100.0 },
                    { "loopEnd", 10000 / 44100.0 }, { "crossfade", 1000 / 44100.0 } };
    const auto info = loadOne(sample);
    ASSERT_TRUE(info->isPlayable());
    EXPECT_EQ(info->numFrames.load(), 10882);
    EXPECT_EQ(info->crossfade, 0);
    const int L = 6000;
    const auto at = [&](int frame) { return static_cast<int>(info->sampleData[static_cast<size_t>(frame)]); };
    const int original9000 = static_cast<int>(std::lround(0.5 * std::sin(9000 * 0.05f) * 32767));
    EXPECT_NEAR(at(9000), original9000, 2) << "the first crossfade frame keeps the recording";
    EXPECT_NEAR(at(9999), at(9999 - L), 80) << "the last is almost the frame one loop earlier";
    for (int frame = 10000; frame < 10882; ++frame)
        ASSERT_EQ(at(frame), at(frame - L)) << frame;

    // Without a crossfade the tail keeps the recording, with zeros past the end of the file.
    TempFolder otherRoot;
    BankFolder plain(otherRoot.path, "plain");
    plain.writeSample("060_loop", std::vector<float>(ramp.begin(), ramp.begin() + 10400), 44100);
    plain.writeDescription({ { "slug", "plain" },
                             { "samples", json::array({ { { "fileName", "060_loop" }, { "midiNumber", 60 },
                                                          { "loopStart", 4000 / 44100.0 }, { "loopEnd", 10000 / 44100.0 } } }) } });
    Soundbank plainBank;
    plainBank.load(plain.loaderPath(), 44100);
    const auto kept = plainBank.getSampleForNote(60);
    EXPECT_EQ(kept->numFrames.load(), 10882);
    EXPECT_NE(kept->sampleData[10100], 0);
    EXPECT_EQ(kept->sampleData[10500], 0);
}

TEST_F(SampleLoading, TrailingNearSilenceIsTrimmedToWholeFrames)
{
    std::vector<float> stereo = sine(440.0, 0.5, 44100, 3000, 2);
    for (size_t i = 2 * 2000 + 1; i < stereo.size(); ++i)
        stereo[i] = (i % 2 == 0 ? 8.0f : -9.0f) / 32768.0f; // within the threshold of 10
    bank.writeSample("060_st", stereo, 44100, 2);
    const auto info = loadOne({ { "fileName", "060_st" }, { "midiNumber", 60 } });
    ASSERT_TRUE(info->isPlayable());
    EXPECT_EQ(info->numCh, 2);
    EXPECT_EQ(info->numFrames.load(), 2001);
    EXPECT_EQ(info->sampleData.size(), 4002u);

    TempFolder otherRoot;
    BankFolder silent(otherRoot.path, "silent");
    silent.writeSample("060_s", std::vector<float>(5000, 0.0f), 44100);
    silent.writeDescription({ { "slug", "silent" }, { "samples", json::array({ { { "fileName", "060_s" }, { "midiNumber", 60 } } }) } });
    Soundbank silentBank;
    zbtest::ReportCounter reports;
    silentBank.load(silent.loaderPath(), 44100);
    const auto quiet = silentBank.getSampleForNote(60);
    EXPECT_NE(reports.reportText().find("Leading silence detected"), std::string::npos);
    EXPECT_EQ(quiet->numFrames.load(), 100) << "a silent sample keeps 100 frames";
}

TEST_F(SampleLoading, LeadingSilenceIsReportedUnlessCreatorsKit)
{
    for (const auto& [peakValue, creatorsKit, reported] : std::vector<std::tuple<int, bool, bool>> {
             { 2, false, true }, { 3, false, false }, { 2, true, false } })
    {
        TempFolder otherRoot;
        BankFolder quiet(otherRoot.path, "quiet");
        std::vector<float> data(4000, 0.0f);
        data[10] = static_cast<float>(peakValue) / 32768.0f;
        for (size_t k = 2500; k < data.size(); ++k)
            data[k] = 0.5f;
        quiet.writeSample("036_q", data, 44100);
        json description = { { "slug", "quiet" }, { "samples", json::array({ { { "fileName", "036_q" }, { "midiNumber", 36 } } }) } };
        if (creatorsKit)
        {
            description["category"] = "kit";
            description["instrumentSlug"] = "creators-kit";
        }
        quiet.writeDescription(description);
        Soundbank quietBank;
        quietBank.load(quiet.loaderPath(), 44100);
        zbtest::ReportCounter reports;
        const auto info = quietBank.getSampleForNote(36);
        EXPECT_EQ(reports.reportText().find("Leading silence") != std::string::npos, reported) << peakValue << creatorsKit;
        EXPECT_TRUE(info->isPlayable());
    }
}

TEST_F(SampleLoading, UnreadableSamplesStaySilentAndAreNotReadAgain)
{
    // A header that promises far more data than the file holds.
    const auto le16 = [](uint32_t v) { return std::string { static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF) }; };
    const auto le32 = [&](uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); };
    const std::string fmt = le16(1) + le16(1) + le32(44100) + le32(88200) + le16(2) + le16(16);
    writeText(bank.dir / "060_t.wav", "RIFF" + le32(36 + 1048576) + "WAVE" + "fmt " + le32(16) + fmt + "data" + le32(1048576)
                                          + std::string(100, '\x11'));
    zbtest::ReportCounter reports;
    const auto info = loadOne({ { "fileName", "060_t" }, { "midiNumber", 60 } });
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->isPlayable());
    EXPECT_TRUE(info->loadFailed.load());
    EXPECT_NE(reports.reportText().find("sampleData empty"), std::string::npos);
    soundbank.loadAllSamples();
    EXPECT_FALSE(info->isPlayable());
}

TEST_F(SampleLoading, FirstListedSampleWinsAndNoteOutOfRangeIsReported)
{
    writePianoSamples();
    bank.writeDescription({ { "slug", "piano" },
                            { "samples", json::array({ sampleJson("060_C4", 60, 55, 65), sampleJson("072_C5", 72, 60, 80) }) } });
    zbtest::ReportCounter reports;
    soundbank.load(bank.loaderPath(), 44100);
    EXPECT_EQ(soundbank.getSampleForNote(60)->fileName, "060_C4");
    EXPECT_EQ(soundbank.getSampleForNote(70)->fileName, "072_C5");
    EXPECT_EQ(soundbank.getSampleForNote(81), nullptr);
    EXPECT_EQ(soundbank.getSampleForNote(-3), nullptr);
    EXPECT_FALSE(soundbank.ignoreNoteOffEventForNote(200));
    EXPECT_NE(reports.reportText().find("midiNote 200 out of valid range"), std::string::npos);
    soundbank.loadAllSamples();
    EXPECT_TRUE(soundbank.samples[1]->isPlayable());
}
} // namespace
