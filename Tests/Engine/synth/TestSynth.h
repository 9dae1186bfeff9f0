#pragma once

#include "synth/MIDIMultiVoiceSynth.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace synth_test
{
// A voice that writes velocity gain x envelope level to channel 0 and 1 per sounding voice to channel 1,
// so a test sees when and how many voices sound. Note 0 refuses to start.
class TestVoice : public MIDISynthVoice
{
public:
    TestVoice(MIDISynth* synth, float releaseSec) : MIDISynthVoice(synth) { envelope_.setReleaseTimeSec(releaseSec); }

    void noteOn(const MIDIEvent& event) override
    {
        MIDISynthVoice::noteOn(event);
        if (note_ == 0)
            envelope_.fastRelease(0.0f);
    }
    void render(float* buffer, int32_t numFrames) override
    {
        for (int32_t k = 0; k < numFrames && isActive(); ++k)
        {
            const float level = envelope_.advanceSample();
            buffer[2 * k] += velocityGain_ * level;
            buffer[2 * k + 1] += 1.0f;
        }
    }
    void setPitchBend(float semitones) override { bends.push_back(semitones); }
    void polyPressure(const MIDIEvent&) override { ++pressures; }

    std::vector<float> bends;
    int pressures = 0;
};

class TestSynth : public MIDIMultiVoiceSynth<TestVoice>
{
public:
    explicit TestSynth(int32_t maxVoices = 12, float releaseSec = 0.0f) : releaseSec(releaseSec) { maxVoices_ = maxVoices; }

    void init(int32_t sampleRate, int32_t numChannels) override
    {
        MIDISynth::init(sampleRate, numChannels);
        while (static_cast<int32_t>(freeVoices_.size()) < maxVoices_)
            freeVoices_.push_back(createVoice());
    }
    void process(int32_t) override {}

    // Renders one block and returns it.
    std::vector<float> run(int32_t frames)
    {
        std::vector<float> buffer(static_cast<size_t>(frames) * 2, -7.0f);
        generate(buffer.data(), frames);
        return buffer;
    }
    // Queues an event at a frame relative to the synth's current clock.
    void send(const MIDIEvent& event, int64_t offset = 0) { scheduleMIDIEvent(event, getSampleClock() + offset); }

    std::vector<std::shared_ptr<TestVoice>> active() const { return { activeVoices_.begin(), activeVoices_.end() }; }
    std::vector<std::shared_ptr<TestVoice>> fading() const { return { fadingVoices_.begin(), fadingVoices_.end() }; }

    int created = 0;
    std::vector<int32_t> controllers;
    std::vector<uint16_t> rpns;
    std::vector<uint16_t> nrpns;
    std::vector<bool> bendChanges;

protected:
    VoicePtr createVoice() override
    {
        ++created;
        return std::make_shared<TestVoice>(this, releaseSec);
    }
    void controlChange(int32_t controller) override { controllers.push_back(controller); }
    void rpnChanged(uint16_t number) override { rpns.push_back(number); }
    void nrpnChanged(uint16_t number) override { nrpns.push_back(number); }
    void pitchBendChanged(bool rangeChanged) override
    {
        bendChanges.push_back(rangeChanged);
        MIDIMultiVoiceSynth<TestVoice>::pitchBendChanged(rangeChanged);
    }

private:
    float releaseSec;
};

// First frame at or after `from` where channel 0 of a stereo block is not 0; -1 when none.
inline int firstSounding(const std::vector<float>& block, int from = 0)
{
    for (size_t k = static_cast<size_t>(from); k < block.size() / 2; ++k)
        if (block[2 * k] != 0.0f)
            return static_cast<int>(k);
    return -1;
}
} // namespace synth_test
