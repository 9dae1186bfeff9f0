#pragma once

#include "synth/MIDIMultiVoiceSynth.h"
#include "synth/SampleSynthVoice.h"
#include "synth/Soundbank.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class AudioOutput;
class MIDIInput;

namespace zb
{
// The sample-playback instrument as the host drives it.
class MIDISampleSynth
{
public:
    virtual ~MIDISampleSynth() = default;
    virtual void setSoundbank(const std::shared_ptr<zb::Soundbank>& soundbank) = 0;
    virtual std::shared_ptr<::MIDIInput> getMIDIInput() = 0;
    virtual std::shared_ptr<::AudioOutput> getAudioOutput() = 0;
};
} // namespace zb

// Polyphonic instrument that plays the samples of one sound bank. A note-on first releases the voices of
// its mutex groups and of the same note; drum kits ignore the sustain pedal's release and all-notes-off.
class MIDISampleSynth : public MIDIMultiVoiceSynth<SampleSynthVoice>, public zb::MIDISampleSynth
{
public:
    static constexpr int32_t kMaxVoices = 100;

    MIDISampleSynth();
    ~MIDISampleSynth() override;

    // Node
    void process(int32_t numFrames) override;
    void onClockSourceChanged() override;
    // Instrument
    bool isReady() override;
    void init(int32_t sampleRate, int32_t numChannels) override;

    // zb::MIDISampleSynth
    void setSoundbank(const std::shared_ptr<zb::Soundbank>& soundbank) override;
    std::shared_ptr<MIDIInput> getMIDIInput() override { return Node::getMIDIInput(); }
    std::shared_ptr<AudioOutput> getAudioOutput() override { return Node::getAudioOutput(); }

    bool isDrumKit() const { return drumKit_.load(std::memory_order_relaxed); }
    void loadAllSamples();
    // The installed bank; for the voices, which read it with the synth's lock held.
    const std::shared_ptr<Soundbank>& getSoundbank() const { return bank_; }

protected:
    void noteOn(const MIDIEvent& event) override;
    void sustainReleased() override;
    void allNotesOff() override;
    bool ignoreNoteOffEventForNote(int32_t note) override;
    VoicePtr createVoice() override;

private:
    void releaseVoicesOfNote(uint8_t note);

    std::shared_ptr<Soundbank> bank_;
    std::vector<std::vector<uint8_t>> mutexSets;
    std::atomic<bool> drumKit_ { false };
};
