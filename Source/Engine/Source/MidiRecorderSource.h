#pragma once

// The recorder of an instrument track, owned by its track source. MIDI arrives from the input
// thread (QueueInput), is filtered by input echo and channel, handed to the track source block by
// block (TakeLiveInput) and, while the track records, written into the recorded sequence in
// micro-ticks from the record start. Persisted as "mrcs" (arm, input echo, the input route).
#include "Engine/Source/IProcessor.h"
#include "Engine/Source/RecorderSource.h"
#include "UlvoPersistObject.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace pryx
{
// Subscribers to the live input (the piano roll's keyboard). Called on the render thread that
// takes the input, with the messages of one block.
class MidiInputListener
{
public:
    virtual ~MidiInputListener() = default;
    virtual void OnMidiNoteOns(const std::vector<juce::MidiMessage>& noteOns) = 0;
    virtual void OnMidiNoteOffs(const std::vector<juce::MidiMessage>& noteOffs) = 0;
    virtual void OnOtherMidi(const std::vector<juce::MidiMessage>& messages) {}
};

class MidiRecorderSource final : public RecorderSource,
                                 public juce::MidiInputCallback,
                                 public pz::UlvoPersist::UlvoPersistObject<MidiRecorderSource>
{
public:
    static constexpr const char* PersistClassName = "pryx::MidiRecorderSource";
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("mrcs");
    // Messages waiting for the render beyond these are dropped rather than grown on the audio side.
    static constexpr size_t QueueCapacity = 4096;
    static constexpr size_t RecordReserve = 16384;

    explicit MidiRecorderSource(IEngineController& engine);
    MidiRecorderSource(IProcessorGraph& graph, int64_t processorId, const juce::Uuid& uniqueId);
    // A duplicate for a duplicated track: settings copied, nothing queued or recorded.
    explicit MidiRecorderSource(const MidiRecorderSource& source);
    ~MidiRecorderSource() override;

    // MIDI needs no latency shift; takes are measured in micro-ticks.
    int64_t GetRecordingLatency() const override { return 0; }
    int32_t GetTakeTimeKind() const override { return Time::UTicks; }
    pz::Result StartRecording(const juce::Uuid& trackId) override;

    // The two values of the input route: whether it follows the default input, and the input.
    bool GetInputRoutingFlag() const noexcept { return inputRoutingFlag; }
    int32_t GetInputRoutingValue() const noexcept { return inputRoutingValue; }
    void SetInputRouting(bool flag, int32_t value) noexcept
    {
        inputRoutingFlag = flag;
        inputRoutingValue = value;
    }
    // 0 takes every channel, 1..16 only that one; anything else takes no channel message.
    void SetChannelFilter(int32_t channel) noexcept { channelFilter.store(channel); }
    int32_t GetChannelFilter() const noexcept { return channelFilter.load(); }

    // In echo mode 1 input is echoed while the track is armed or selected.
    bool IsTrackSelected() const noexcept { return trackSelected.load(std::memory_order_acquire); }
    void SetTrackSelected(bool on) noexcept { trackSelected.store(on, std::memory_order_release); }

    // Input thread (device callback, virtual controller): filters one message stamped with its
    // absolute sample position and queues it for the render.
    void QueueInput(const juce::MidiMessage& message);
    // Message thread: messages delivered with the live input; time stamp = delay in samples from
    // the start of the following block.
    void InjectMessages(const std::vector<juce::MidiMessage>& messages);
    // Render thread, once per block: moves the queued input into `target` at its offsets and records
    // it while the track records. Never waits: with the queue busy the input waits a block.
    void TakeLiveInput(const BufferTimes& times, int sampleCount, juce::MidiBuffer& target);

    // What the current (or last) recording received, in micro-ticks from the record start.
    juce::MidiMessageSequence GetRecordedSequence() const;
    bool IsNoteHeld(int channel, int note) const;

    void AddInputListener(MidiInputListener* listener) { inputListeners.add(listener); }
    void RemoveInputListener(MidiInputListener* listener) { inputListeners.remove(listener); }

    // juce::MidiInputCallback: stamps the message with its sample position in the current block.
    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage(juce::MidiInput*, const juce::uint8*, int, double) override {}

    ProcessorListenerList& GetListeners() noexcept { return listeners; }

    uint32_t GetChunkId() override { return ChunkId; }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return true; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

private:
    void Reserve();
    static int ChannelIndex(const juce::MidiMessage& message) noexcept;
    // Callers hold midiLock.
    void TrackHeld(const juce::MidiMessage& message) noexcept;
    bool IsHeldLocked(int channel, int note) const noexcept;

    bool inputRoutingFlag = true;
    int32_t inputRoutingValue = 0;
    std::atomic<int32_t> channelFilter { 0 };
    std::atomic<bool> trackSelected { false };
    ProcessorListenerList listeners;

    mutable std::recursive_mutex midiLock;
    // Velocity of each held note by channel (0 = system) and note; 0 when not held.
    std::array<uint8_t, 17 * 128> heldVelocity {};
    std::vector<juce::MidiMessage> incoming;
    std::vector<juce::MidiMessage> injected;
    std::vector<juce::MidiMessage> recorded;
    // Per-block working storage of the render.
    juce::MidiBuffer live;
    std::vector<juce::MidiMessage> noteOns, noteOffs, others;
    juce::ListenerList<MidiInputListener> inputListeners;
};
} // namespace pryx
