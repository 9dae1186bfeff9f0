#pragma once

#include "synth/MIDISynth.h"

#include <cstdint>
#include <memory>

class MIDISampleSynth;
class Soundbank;
struct MIDISampleInfo;

// One voice of the sample-playback synth: plays the bank's sample for its note, transposed from the
// sample's root note, with linear interpolation, looping over the sample's loop until its envelope ends.
class SampleSynthVoice : public MIDISynthVoice
{
public:
    explicit SampleSynthVoice(MIDISampleSynth* synth);
    ~SampleSynthVoice() override;

    void noteOn(const MIDIEvent& event) override;
    void render(float* buffer, int32_t numFrames) override;
    void setPitchBend(float semitones) override;

    void setSoundbank(const std::shared_ptr<Soundbank>& soundbank) { bank = soundbank; }
    const std::shared_ptr<Soundbank>& getSoundbank() const { return bank; }
    const std::shared_ptr<MIDISampleInfo>& getSample() const { return sample; }
    // Frames of sample data per output frame, without pitch bend.
    float getStep() const { return step; }
    float getBendRatio() const { return bendRatio; }
    double getPosition() const { return position; }

private:
    void stop();

    std::shared_ptr<Soundbank> bank;
    std::shared_ptr<MIDISampleInfo> sample;
    MIDISampleSynth* synth = nullptr;
    float step = 0.0f;
    float bendRatio = 0.0f;
    double position = 0.0;
};

// Stereo and mono reads of 16-bit interleaved data at a fractional frame position, as the voice reads them.
void readInterpolatedStereo(const int16_t* data, double position, float& left, float& right);
float readInterpolatedMono(const int16_t* data, double position);
