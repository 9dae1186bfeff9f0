#pragma once

#include "core/MIDIEvent.h"
#include "dsp/SpinLock.h"
#include "synth/ADSR.h"
#include "synth/Instrument.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Base of the built-in polyphonic instruments: a queue of timestamped MIDI events, the controller and
// pitch-bend state of one channel, RPN/NRPN data entry, per-note held counts and a running sample clock.
// generate() applies each queued event at its own frame and lets the voices render the stretches between.
class MIDISynth : public Instrument
{
public:
    static constexpr int32_t NUM_CHANNELS = 2;
    static constexpr int32_t MIN_SUPPORTED_SAMPLE_RATE = 8000;
    static constexpr int32_t MAX_SUPPORTED_SAMPLE_RATE = 384000;
    static constexpr uint8_t FIRST_BIT_MASK = 0x80;
    static constexpr uint16_t NO_PARAMETER = 0x3FFF;
    static constexpr uint16_t NRPN_OFFSET = 0x4000;

    MIDISynth();
    ~MIDISynth() override;

    // Instrument
    void setPitchShift(double semitones) override;
    void generate(float* dstBuf, int32_t numFrames) override;
    void reset() override;
    void addMIDIEvent(const MIDIEvent& event) override;
    void setTransport(const std::shared_ptr<Transport>& transport) override;

    virtual void init(int32_t sampleRate, int32_t numChannels);

    // Queues a copy of the event at an absolute frame of the synth's own clock (any thread).
    void scheduleMIDIEvent(const MIDIEvent& event, int64_t time);

    // zb::LiveInstrument: the plain synths offer no macro parameters.
    std::string getSoundName() override { return {}; }
    std::vector<std::string> getParamSlugs() override { return {}; }
    float setFloatParamNormValue(const std::string&, float) override { return 0.0f; }
    float getFloatParamNormValue(const std::string&) override { return 0.0f; }
    float resetParamToDefault(const std::string&) override { return 0.0f; }
    std::string getParamDisplayName(const std::string&) override { return {}; }
    std::string getParamDisplayValue(const std::string&) override { return {}; }
    std::string getTypeName() override { return {}; }

    int32_t getSampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }
    int32_t getNumChannels() const { return numChannels_.load(std::memory_order_relaxed); }
    int64_t getSampleClock() const { return sampleClock_.load(std::memory_order_relaxed); }
    float getPitchShift() const { return pitchShift_.load(std::memory_order_relaxed); }
    float getPitchBendRange() const { return pitchBendRange_; }
    uint16_t getPitchBend() const { return pitchBend_; }
    float getPitchBendSemitones() const;
    uint8_t getControllerValue(int32_t controller) const;
    int32_t getHeldNoteCount(int32_t note) const;
    uint16_t getCurrentParameterNumber() const { return currentParameterNumber_; }
    // (MSB, LSB) of a parameter's data entry; (0, 0) when it was never set.
    std::pair<uint8_t, uint8_t> getParameterValue(uint16_t parameterNumber) const;

    static uint16_t bytePairToShort(uint8_t msb, uint8_t lsb);
    static std::pair<uint8_t, uint8_t> shortToBytePair(uint16_t value);

protected:
    // Adds every sounding voice into numFrames interleaved frames of buffer.
    virtual void render(float* buffer, int32_t numFrames) = 0;
    virtual void noteOn(const MIDIEvent& event) = 0;
    virtual void noteOff(const MIDIEvent& event) = 0;
    virtual void killNote(const MIDIEvent& event) = 0;
    virtual void polyPressure(const MIDIEvent& event) {}
    virtual void controlChange(int32_t controllerNumber) {}
    virtual void rpnChanged(uint16_t parameterNumber) {}
    virtual void nrpnChanged(uint16_t parameterNumber) {}
    virtual void sustainReleased() = 0;
    virtual void allNotesOff() = 0;
    virtual void allSoundOff() = 0;
    virtual void resetControllers();
    virtual void pitchBendChanged(bool rangeChanged) = 0;
    virtual bool ignoreNoteOffEventForNote(int32_t note) { return false; }

    void handleMIDIEvent(const MIDIEvent& event);
    void handleControlChange(const MIDIEvent& event);
    void handleDataEntry();
    void resetControllerValues();
    void clearHeldNoteCounts();

    // Guards the event queue, the transport pointer and every stretch of generate().
    SpinLock lock_;
    // Set by init(), which a clock change may run while the audio thread renders.
    std::atomic<int32_t> sampleRate_ { 0 };
    std::atomic<int32_t> numChannels_ { 0 };

private:
    // First-in first-out ring of queued events. It grows only on the producer's side, so taking events
    // off it on the audio thread never allocates.
    class EventQueue
    {
    public:
        EventQueue();
        void push(const MIDIEvent& event, int64_t time);
        bool empty() const { return count == 0; }
        const MIDIEvent& front() const { return ring[head]; }
        void popFront(MIDIEvent& into);
        void clear() { head = count = 0; }

    private:
        std::vector<MIDIEvent> ring;
        size_t head = 0;
        size_t count = 0;
    };

    float pitchBendRange_ = 2.0f;
    uint16_t pitchBend_ = 8192;
    std::array<uint8_t, 128> controllerValues_ {};
    std::array<std::atomic<int32_t>, 128> heldNoteCounts_ {};
    uint16_t currentParameterNumber_ = NO_PARAMETER;
    std::map<uint16_t, std::pair<uint8_t, uint8_t>> parameterValues_;
    std::atomic<float> pitchShift_ { 0.0f };
    // Written by generate() only; read by producers that stamp events.
    std::atomic<int64_t> sampleClock_ { 0 };
    EventQueue eventQueue_;
};

// Common base of the voices of the built-in synths: note, velocity gain and amplitude envelope.
class MIDISynthVoice
{
public:
    explicit MIDISynthVoice(MIDISynth* midiSynth);
    virtual ~MIDISynthVoice() = default;

    virtual void reset() { envelope_.fastRelease(0.0f); }
    virtual void fadeOut(float seconds) { envelope_.fastRelease(seconds); }
    virtual void kill() { envelope_.fastRelease(0.15f); }
    virtual void noteOn(const MIDIEvent& event);
    virtual void noteOff(const MIDIEvent& event) { envelope_.gate(false); }
    // Adds the voice's output for numFrames interleaved frames into buffer and advances it.
    virtual void render(float* buffer, int32_t numFrames) = 0;
    virtual bool isActive() const { return envelope_.isActive(); }
    virtual bool isReleasing() const { return envelope_.isReleasing(); }
    virtual double getLevel() const { return static_cast<double>(velocityGain_) * envelope_.getLevel(); }
    virtual void polyPressure(const MIDIEvent& event) {}
    virtual void setPitchBend(float semitones) {}

    int32_t getNote() const { return note_; }
    float getVelocityGain() const { return velocityGain_; }
    const ADSR& getEnvelope() const { return envelope_; }

protected:
    ADSR envelope_;
    int32_t note_ = 0;
    float velocityGain_ = 0.0f;
};
