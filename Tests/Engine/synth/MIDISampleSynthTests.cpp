#include "SynthTestSupport.h"

#include "Engine/core/ReportCounter.h"
#include "synth/MIDISampleSynth.h"
#include "transport/ClockSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace synth_test;
using nlohmann::json;

namespace
{
// A synth playing a bank made by the test.
struct Rig
{
    explicit Rig(int32_t synthRate = 44100, int32_t numCh = 2)
    {
        synth->init(synthRate, numCh);
    }
    void install(const BankFolder& folder)
    {
        bank = std::make_shared<Soundbank>();
        bank->load(folder.loaderPath(), 44100);
        ASSERT_TRUE(bank->getLoadResult().ok) << bank->getLoadResult().message;
        synth->setSoundbank(bank);
        bank->loadAllSamples();
    }
    void send(const MIDIEvent& event, int64_t offset = 0) { synth->scheduleMIDIEvent(event, synth->getSampleClock() + offset); }
    std::vector<float> run(int32_t frames)
    {
        std::vector<float> buffer(static_cast<size_t>(frames) * static_cast<size_t>(synth->getNumChannels()));
        synth->generate(buffer.data(), frames);
        return buffer;
    }
    std::vector<std::shared_ptr<SampleSynthVoice>> active() const
    {
        return { synth->getActiveVoices().begin(), synth->getActiveVoices().end() };
    }

    std::shared_ptr<MIDISampleSynth> synth = std::make_shared<MIDISampleSynth>();
    std::shared_ptr<Soundbank> bank;
};

// Notes 55..65: 441 Hz at 0.8 (root 60, 0.02 s release); 66..80: 882 Hz at 0.25 (root 72, tuned +50 cents,
// the bank's release); 81..90: a one-shot of 0.1 s; 91..100: 441 Hz looped over frames 4400..8800.
class SampleSynthFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        piano.writeSample("060_C4", sine(441.0, 0.8, 44100, 22050), 44100);
        piano.writeSample("072_C5", sine(882.0, 0.25, 44100, 22050), 44100);
        piano.writeSample("084_shot", sine(441.0, 0.5, 44100, 4410), 44100);
        piano.writeSample("096_loop", sine(441.0, 0.5, 44100, 8820), 44100);
        json c4 = { { "fileName", "060_C4" }, { "midiNumber", 60 }, { "minRange", 55 }, { "maxRange", 65 }, { "releaseTime", 0.02 } };
        json c5 = { { "fileName", "072_C5" }, { "midiNumber", 72 }, { "minRange", 66 }, { "maxRange", 80 }, { "tune", 50 } };
        json shot = { { "fileName", "084_shot" }, { "midiNumber", 84 }, { "minRange", 81 }, { "maxRange", 90 }, { "oneshot", true } };
        json loop = { { "fileName", "096_loop" }, { "midiNumber", 96 }, { "minRange", 91 }, { "maxRange", 100 },
                      { "loopStart", 4400 / 44100.0 }, { "loopEnd", 8800 / 44100.0 } };
        piano.writeDescription({ { "slug", "piano" }, { "category", "instrument" }, { "release", 0.01 },
                                 { "samples", json::array({ c4, c5, shot, loop }) } });
    }

    TempFolder root;
    BankFolder piano { root.path, "piano" };
};

struct PitchCase
{
    int32_t synthRate;
    int note;
    float transpose;
    const char* expectedFile;
    double expectedFrequency;
};

class SampleSynthPitch : public SampleSynthFixture, public testing::WithParamInterface<PitchCase>
{
};

TEST_P(SampleSynthPitch, NotesPickTheirSampleAndTransposeByTheRightRatio)
{
    const PitchCase c = GetParam();
    Rig rig(c.synthRate);
    rig.install(piano);
    rig.synth->setPitchShift(c.transpose);
    rig.send(noteOn(c.note));
    const auto block = rig.run(c.synthRate / 5);
    const auto voices = rig.active();
    ASSERT_EQ(voices.size(), 1u);
    const auto& voice = voices[0];
    EXPECT_EQ(voice->getSample()->fileName, c.expectedFile);
    const double rootFrequency = voice->getSample()->midiNumber == 60 ? 441.0 : 882.0;
    EXPECT_NEAR(voice->getStep(), c.expectedFrequency / rootFrequency * 44100.0 / c.synthRate, 1e-4);
    EXPECT_NEAR(measureFrequency(block, 2, 0, c.synthRate), c.expectedFrequency, c.expectedFrequency * 0.002);
    EXPECT_EQ(block[100], block[101]) << "a mono sample sounds on both channels";
}

const double kCent = std::pow(2.0, 1.0 / 1200.0);

INSTANTIATE_TEST_SUITE_P(
    Table, SampleSynthPitch,
    testing::Values(PitchCase { 44100, 60, 0.0f, "060_C4", 441.0 },
                    PitchCase { 44100, 65, 0.0f, "060_C4", 441.0 * std::pow(2.0, 5.0 / 12.0) },
                    PitchCase { 44100, 55, 0.0f, "060_C4", 441.0 * std::pow(2.0, -5.0 / 12.0) },
                    PitchCase { 44100, 67, 0.0f, "072_C5", 882.0 * std::pow(2.0, -5.0 / 12.0) * std::pow(kCent, 50) },
                    PitchCase { 48000, 60, 0.0f, "060_C4", 441.0 },
                    PitchCase { 48000, 72, 0.0f, "072_C5", 882.0 * std::pow(kCent, 50) },
                    // transposed: the sample of the transposed note plays, at the transposed pitch
                    PitchCase { 44100, 58, 12.0f, "072_C5", 882.0 * std::pow(2.0, -2.0 / 12.0) * std::pow(kCent, 50) },
                    // no sample holds 60 - 12: the played note's sample, 12 semitones down
                    PitchCase { 44100, 60, -12.0f, "060_C4", 220.5 },
                    PitchCase { 44100, 62, -0.5f, "060_C4", 441.0 * std::pow(2.0, 1.5 / 12.0) }));

TEST_F(SampleSynthFixture, VelocitySetsTheGain)
{
    for (const auto& [velocity, gain] : std::vector<std::pair<int, double>> { { 127, 1.0 }, { 64, (64.0 / 127) * (64.0 / 127) }, { 20, (20.0 / 127) * (20.0 / 127) } })
    {
        Rig rig;
        rig.install(piano);
        rig.send(noteOn(60, velocity));
        EXPECT_NEAR(peak(rig.run(4410)), 0.8 * gain, 0.002) << velocity;
    }
}

TEST_F(SampleSynthFixture, NoteOffReleasesOverTheSampleOrBankReleaseTime)
{
    // Note 60 has its own 0.02 s release; note 67 takes 10 x the bank's 0.01 (0.1 s).
    for (const auto& [note, releaseFrames] : std::vector<std::pair<int, int>> { { 60, 882 }, { 67, 4410 } })
    {
        Rig rig;
        rig.install(piano);
        rig.send(noteOn(note));
        rig.run(1000);
        rig.send(noteOff(note));
        const auto tail = rig.run(releaseFrames + 10);
        EXPECT_GT(peak(tail, 0, 200), 0.1f) << note;
        EXPECT_GT(peak(tail, static_cast<size_t>(releaseFrames) * 2 - 400, static_cast<size_t>(releaseFrames) * 2), 0.0f) << note;
        EXPECT_EQ(peak(tail, static_cast<size_t>(releaseFrames + 1) * 2), 0.0f) << note;
        EXPECT_TRUE(rig.active().empty());
    }
}

TEST_F(SampleSynthFixture, OneShotPlaysToItsEndAndLoopsKeepSounding)
{
    Rig rig;
    rig.install(piano);
    rig.send(noteOn(84));
    rig.send(noteOn(96), 1);
    rig.run(100);
    rig.send(noteOff(84));
    rig.send(noteOff(96), 44100); // one second later
    auto block = rig.run(4000);
    ASSERT_EQ(rig.active().size(), 2u) << "the one-shot plays on after its note-off";
    EXPECT_EQ(rig.active()[0]->getEnvelope().getLevel(), 1.0) << "at full level";
    block = rig.run(40000);
    ASSERT_EQ(rig.active().size(), 1u) << "the one-shot ended with its sample";
    EXPECT_EQ(rig.active()[0]->getNote(), 96);
    EXPECT_NEAR(peak(block, 70000), 0.5, 0.01) << "the loop still sounds after its sample's end";
    EXPECT_NEAR(measureFrequency(block, 2, 0, 44100, 10000), 441.0, 0.5);
}

TEST_F(SampleSynthFixture, PitchBendMovesSoundingVoices)
{
    Rig rig;
    rig.install(piano);
    rig.send(noteOn(60));
    MIDIEvent bend;
    bend.status = MIDIEvent::PITCH_WHEEL;
    bend.a.value14 = 16383;
    rig.send(bend, 1);
    const auto block = rig.run(8820);
    EXPECT_NEAR(measureFrequency(block, 2, 0, 44100, 10), 441.0 * std::pow(2.0, 2.0 * 8191 / 8192 / 12), 1.0);

    // A note started under the bend takes it at once.
    rig.send(noteOn(62));
    rig.run(1);
    EXPECT_NEAR(rig.active().back()->getBendRatio(), std::pow(2.0, 2.0 * 8191 / 8192 / 12), 1e-5);
}

TEST_F(SampleSynthFixture, RepeatedNoteReleasesItsEarlierVoice)
{
    Rig rig;
    rig.install(piano);
    rig.send(noteOn(67));
    rig.run(100);
    rig.send(noteOn(67));
    rig.run(10);
    const auto voices = rig.active();
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_TRUE(voices[0]->isReleasing());
    EXPECT_FALSE(voices[1]->isReleasing());
}

TEST_F(SampleSynthFixture, NotesWithoutSampleAndSynthsWithoutBankStaySilent)
{
    Rig rig;
    rig.install(piano);
    rig.send(noteOn(30));
    EXPECT_EQ(peak(rig.run(256)), 0.0f);
    EXPECT_TRUE(rig.active().empty());
    EXPECT_EQ(rig.synth->getNumFreeVoices(), 100u);

    Rig bare;
    EXPECT_TRUE(bare.synth->isReady());
    bare.send(noteOn(60));
    EXPECT_EQ(peak(bare.run(256)), 0.0f);
    EXPECT_TRUE(bare.active().empty());
}

TEST_F(SampleSynthFixture, InstallingABank)
{
    Rig rig;
    rig.install(piano);
    rig.send(noteOn(60));
    rig.run(64);
    rig.synth->setSoundbank(rig.bank);
    rig.run(64);
    EXPECT_EQ(rig.active().size(), 1u) << "the same bank again changes nothing";

    auto other = std::make_shared<Soundbank>();
    other->load(piano.loaderPath(), 44100);
    rig.synth->setSoundbank(other);
    EXPECT_TRUE(rig.active().empty()) << "a new bank stops every voice";
    EXPECT_EQ(rig.synth->getNumFreeVoices(), 100u);
    rig.send(noteOn(60));
    rig.run(8);
    EXPECT_EQ(rig.active().at(0)->getSoundbank(), other);
    EXPECT_TRUE(other->samples[0]->isPlayable()) << "a sample not read yet is read by the note that needs it";
}

TEST_F(SampleSynthFixture, InitTopsUpTheFreeVoicesAndFollowsTheClockRate)
{
    Rig rig;
    rig.install(piano);
    for (int n = 0; n < 3; ++n)
        rig.send(noteOn(60 + n));
    rig.run(8);
    rig.synth->init(44100, 2);
    EXPECT_EQ(rig.synth->getNumFreeVoices(), 100u);
    EXPECT_EQ(rig.synth->getNumActiveVoices(), 3u);

    class Clock48k : public ClockSource
    {
    public:
        int32_t getSampleRate() override { return 48000; }
        bool isRealTime() override { return false; }
        bool isPlaying() override { return false; }
    };
    rig.synth->setClockSource(std::make_shared<Clock48k>());
    EXPECT_EQ(rig.synth->getSampleRate(), 48000);
}

TEST(MIDISampleSynth, KitsUseMutexGroupsAndIgnoreNoteOffs)
{
    TempFolder root;
    BankFolder kit(root.path, "kit");
    json samples = json::array();
    for (const int note : { 42, 44, 46, 50 })
    {
        const std::string name = "0" + std::to_string(note) + "_hit";
        kit.writeSample(name, sine(300.0 + note, 0.5, 44100, 8000), 44100);
        samples.push_back({ { "fileName", name }, { "midiNumber", note } });
    }
    kit.writeDescription({ { "slug", "kit" }, { "category", "kit" }, { "instrumentSlug", "drum-kit" }, { "samples", samples } });
    Rig rig;
    rig.install(kit);
    EXPECT_FALSE(rig.synth->isReady());
    EXPECT_TRUE(rig.synth->isDrumKit());

    rig.send(noteOn(42));
    rig.send(noteOn(50));
    rig.send(noteOff(50), 2);
    rig.send(cc(64, 127), 3);
    rig.send(cc(64, 0), 4);
    rig.send(cc(123, 0), 5);
    rig.run(16);
    for (const auto& voice : rig.active())
        EXPECT_FALSE(voice->isReleasing()) << "note-off, pedal release and all-notes-off leave kit voices alone: " << voice->getNote();

    rig.send(noteOn(44));
    rig.send(noteOn(50));
    rig.run(4);
    std::vector<std::pair<int, bool>> states;
    for (const auto& voice : rig.active())
        states.emplace_back(voice->getNote(), voice->isReleasing());
    EXPECT_EQ(states, (std::vector<std::pair<int, bool>> { { 42, true }, { 50, true }, { 44, false }, { 50, false } }));
}

TEST(MIDISampleSynth, StereoSamplesFoldForOneChannelAndMonoSpreadsToTwo)
{
    TempFolder root;
    BankFolder bank(root.path, "dc");
    std::vector<float> stereo;
    for (int k = 0; k < 2000; ++k)
    {
        stereo.push_back(0.5f);
        stereo.push_back(0.25f);
    }
    bank.writeSample("060_st", stereo, 44100, 2);
    bank.writeDescription({ { "slug", "dc" }, { "samples", json::array({ { { "fileName", "060_st" }, { "midiNumber", 60 } } }) } });

    Rig two;
    two.install(bank);
    two.send(noteOn(60));
    auto block = two.run(100);
    EXPECT_NEAR(block[100], 0.5f, 1e-4);
    EXPECT_NEAR(block[101], 0.25f, 1e-4);

    zbtest::ReportCounter reports; // a channel count other than 2 is reported, and still played
    Rig one(44100, 1);
    reports.finish();
    one.install(bank);
    one.send(noteOn(60));
    block = one.run(100);
    EXPECT_NEAR(block[50], 0.375f, 1e-4);
}

TEST(MIDISampleSynth, HostileLoopsAndTuningNeverReadOutsideTheData)
{
    TempFolder root;
    BankFolder bank(root.path, "odd");
    json samples = json::array();
    const std::vector<json> extras = {
        { { "loopStart", 0.05 }, { "loopEnd", 0.01 } }, // reversed: the loop is dropped
        { { "loopStart", 0.05 }, { "loopEnd", 0 } },    // no end: no loop
        { { "tune", 1e40 } },                           // no usable pitch: silent
        { { "loopStart", 0.05 }, { "loopEnd", 100 } },  // beyond the data: cut to its end
    };
    for (int n = 0; n < 4; ++n)
    {
        const std::string name = "06" + std::to_string(n) + "_x";
        bank.writeSample(name, sine(441.0, 0.5, 44100, 4410), 44100);
        json sample = { { "fileName", name }, { "midiNumber", 60 + n } };
        sample.update(extras[static_cast<size_t>(n)]);
        samples.push_back(sample);
    }
    bank.writeDescription({ { "slug", "odd" }, { "samples", samples } });
    zbtest::ReportCounter reports;
    Rig rig;
    rig.install(bank);
    for (int n = 0; n < 4; ++n)
        rig.send(noteOn(60 + n));
    const auto block = rig.run(3 * 4410);
    reports.finish();
    for (const float v : block)
        ASSERT_TRUE(std::isfinite(v));
    const auto voices = rig.active();
    ASSERT_EQ(voices.size(), 1u) << "the samples without a loop ended, the silent one never started";
    EXPECT_EQ(voices[0]->getNote(), 63);
    EXPECT_EQ(voices[0]->getSample()->loopEnd, 4410);
}

// Another thread reads samples, installs banks and re-runs init while notes render: nothing waits on the
// audio side, and no voice reads data that is still being prepared.
TEST(MIDISampleSynth, BankChangesAndSampleLoadingWhileRendering)
{
    TempFolder root;
    BankFolder folder(root.path, "r");
    json samples = json::array();
    for (int n = 0; n < 6; ++n)
    {
        const std::string name = "0" + std::to_string(60 + n) + "_x";
        folder.writeSample(name, sine(441.0, 0.5, 44100, 6000), 44100);
        samples.push_back({ { "fileName", name }, { "midiNumber", 60 + n } });
    }
    folder.writeDescription({ { "slug", "r" }, { "samples", samples } });
    MIDISampleSynth synth;
    synth.init(44100, 2);
    auto first = std::make_shared<Soundbank>();
    first->load(folder.loaderPath(), 44100);
    synth.setSoundbank(first);

    std::atomic<bool> done { false };
    std::thread control([&] {
        first->loadAllSamples();
        for (int i = 0; i < 10; ++i)
        {
            auto next = std::make_shared<Soundbank>();
            next->load(folder.loaderPath(), 44100);
            synth.setSoundbank(next);
            next->loadAllSamples();
            synth.init(44100, 2);
        }
        done = true;
    });
    std::vector<float> buffer(512);
    for (int k = 0; !done; ++k)
    {
        synth.scheduleMIDIEvent(noteOn(60 + k % 6), synth.getSampleClock());
        synth.scheduleMIDIEvent(noteOff(60 + (k + 3) % 6), synth.getSampleClock() + 100);
        synth.generate(buffer.data(), 256);
        for (const float v : buffer)
            ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 8.0f);
    }
    control.join();
}

TEST(MIDISampleSynth, PlaysThroughTheGraphPorts)
{
    TempFolder root;
    BankFolder bank(root.path, "g");
    bank.writeSample("060_g", sine(441.0, 0.5, 44100, 4410), 44100);
    bank.writeDescription({ { "slug", "g" }, { "samples", json::array({ { { "fileName", "060_g" }, { "midiNumber", 60 } } }) } });
    class Clock : public ClockSource
    {
    public:
        int32_t getSampleRate() override { return 44100; }
        bool isRealTime() override { return false; }
        bool isPlaying() override { return false; }
    };
    Rig rig;
    rig.install(bank);
    auto clock = std::make_shared<Clock>();
    rig.synth->setClockSource(clock);
    MIDIEvent e = noteOn(60);
    e.sampleTime = 3;
    rig.synth->addMIDIEvent(e);
    rig.synth->getAudioOutput()->getBuffer().assign(2 * 64, 1.0f);
    rig.synth->process(64);
    const auto& out = rig.synth->getAudioOutput()->getBuffer();
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[2 * 3], 0.0f) << "a sine starts at 0";
    EXPECT_NE(out[2 * 4], 0.0f);
}
} // namespace
