#pragma once

// Carries the notes of the on-screen MIDI controller and the computer keyboard into the engine:
// the message thread pushes into a lock-free ring, the render drains it once per block and hands
// every message, stamped with the block's start sample, to the registered MIDI recorders as if a
// device had played it. An optional arpeggiator turns the held notes into steps on the tempo.
#include "Engine/Source/Processor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace pryx
{
class MidiRecorderSource;

enum ArpRate : int32_t
{
    ArpRate_Quarter = 0,
    ArpRate_Eighth = 1,
    ArpRate_EighthTriplet = 2,
    ArpRate_Sixteenth = 3,
    ArpRate_SixteenthTriplet = 4,
    ArpRate_ThirtySecond = 5,
};

enum ArpDirection : int32_t
{
    ArpDirection_Up = 0,
    ArpDirection_Down = 1,
    ArpDirection_UpDown = 2,
    ArpDirection_DownUp = 3,
    ArpDirection_Random = 4,
};

class VirtualMidiControllerProcessor final : public Processor
{
public:
    static constexpr int32_t Capacity = 256;

    explicit VirtualMidiControllerProcessor(IEngineController& engine);
    ~VirtualMidiControllerProcessor() override;

    // Message thread (one producer). Answers the new write count; with the ring full it stores
    // nothing and answers 256.
    int32_t PushMessage(const juce::MidiMessage& message);

    // Message thread. Each recorder is held once; a recorder that is gone is skipped and dropped.
    void AddRecorder(const std::shared_ptr<MidiRecorderSource>& recorder);
    void RemoveRecorder(const MidiRecorderSource* recorder);
    size_t GetRecorderCount() const;

    void SetArpeggiatorEnabled(bool on) noexcept { arpEnabled.store(on); }
    bool IsArpeggiatorEnabled() const noexcept { return arpEnabled.load(); }
    void SetArpRate(int32_t value) noexcept { rate.store(value); }
    int32_t GetArpRate() const noexcept { return rate.load(); }
    void SetArpDirection(int32_t value) noexcept { direction.store(value); }
    int32_t GetArpDirection() const noexcept { return direction.load(); }
    void SetArpGate(int32_t percent) noexcept { gate.store(percent); }
    int32_t GetArpGate() const noexcept { return gate.load(); }

    // Drains the ring once per block (prepare stage) and makes no sound.
    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override;

    // Quarter notes per step of a rate; unknown rates step in sixteenths.
    static double StepFactor(int32_t rate) noexcept;

private:
    struct HeldNote
    {
        uint16_t channels = 0;
        uint8_t velocity = 100;
    };

    void Drain(int64_t blockStart);
    void HoldNote(const juce::MidiMessage& message);
    void RunArpeggiator(const BufferTimes& times, int blockLength);
    void StopArpeggiator(int64_t time);
    int ChooseStepNote();
    void SendToRecorders(juce::MidiMessage message, int64_t time);
    void SendNote(int note, uint16_t channels, int velocity, bool noteOff, int64_t time);

    std::array<juce::MidiMessage, Capacity> ring;
    std::atomic<int32_t> readCount { 0 };
    std::atomic<int32_t> writeCount { 0 };
    const int32_t mask = Capacity - 1;
    std::vector<std::weak_ptr<MidiRecorderSource>> recorders;

    std::atomic<bool> arpEnabled { false };
    std::atomic<int32_t> rate { ArpRate_Sixteenth };
    std::atomic<int32_t> direction { ArpDirection_Up };
    std::atomic<int32_t> gate { 75 };

    std::array<HeldNote, 128> held {};
    std::array<int32_t, 128> heldOrder {};
    int32_t heldCount = 0;
    int32_t stepCounter = 0;
    uint32_t randomState = 0x9E3779B9u;
    int32_t soundingNote = -1;
    uint16_t soundingChannels = 0;
    int64_t noteOffTime = 0;
    int64_t stepTime = -1;
};
} // namespace pryx
