#pragma once

// What the audio and MIDI recorders share: a processor with one input and one output pin, the
// "Track Arm" and "Track Input Echo" parameters, the reaction to arming, the transport and routing
// changes, and the takes of a recording with their flattening (newest take on top).
//
// Threads: takes change on the message thread. Work that arrives on a render thread (arm
// notifications, loop wraps, the first block's latency shift when the take lock is busy) is handed
// to the message thread; the render thread never waits for the take lock.
#include "Engine/Source/IProcessorGraph.h"
#include "Engine/Source/IRecorderSource.h"
#include "Engine/Source/Processor.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>

namespace pryx
{
class TimeManager;

// The processor already takes the sync and async callbacks of the same signature; the audio-thread
// one goes through this small base.
class RecorderAudioThreadListener : public IProcessorParameter::AudioThreadListener
{
public:
    void onParameterValueChanged(const UPID& upid, double value) final { OnAudioThreadParameterChanged(upid, value); }

protected:
    virtual void OnAudioThreadParameterChanged(const UPID& upid, double value) = 0;
};

class RecorderSource : public IRecorderSource,
                       public Processor,
                       public IRoutingInfo::Listener,
                       public RecorderAudioThreadListener,
                       private juce::AsyncUpdater
{
public:
    static constexpr int32_t AudioKind = 1;
    static constexpr int32_t MidiKind = 2;
    static constexpr int32_t ArmType = 22;
    static constexpr int32_t InputEchoType = 23;

    // Receives a take finished at a loop wrap, flattened, when it becomes clips at once; the file
    // is the recording file of an audio recorder (empty for MIDI). Message thread.
    using LoopTakeHandler = std::function<void(const std::vector<Region>& regions, const juce::File& file)>;

    ~RecorderSource() override;

    // IRecorderSource
    IProcessor* GetProcessor() override { return this; }
    std::shared_ptr<IRoutingInfo> GetInputRouting() const override;
    void SetInputEcho(int32_t mode) override;
    int32_t GetInputEcho() const override;
    std::shared_ptr<IProcessorParameter> GetInputEchoParameter() const override { return inputEchoParameter; }
    void SetArmed(bool on) override;
    bool IsArmed() const override;
    std::shared_ptr<IProcessorParameter> GetArmParameter() const override { return armParameter; }
    pz::Result StartRecording(const juce::Uuid& trackId) override;
    pz::Result PunchIn(const juce::Uuid& trackId) override;
    pz::Result PunchInAt(const juce::Uuid& trackId, Time& position) override;
    pz::Result PunchOutAt(const Time& position) override;
    pz::Result PunchOut(const juce::Uuid& trackId) override;
    pz::Result StopRecording(const juce::Uuid& trackId) override;
    bool IsRecording() const override { return recording.load(); }
    void SetRecordStart(const Time& position) override;
    Time GetRecordStart() const override;
    void AddRecordedSamples(int64_t samples) override { recordedSamples.fetch_add(samples); }
    int64_t GetRecordedSamples() const override { return recordedSamples.load(); }
    int64_t GetRecordedLength() const override;
    bool HasRecorded() const override { return recordedSamples.load() > 0; }
    int32_t GetTakeTimeKind() const override { return Time::Invalid; }
    int32_t GetPositionTimeKind() const override { return Time::UTicks; }
    TakeList GetTakes() const override;
    void ClearTakes() override;
    std::vector<Region> FlattenTakes(const TakeList& list) const override;
    void DispatchParameterChanges(bool all) override { Processor::DispatchParameterChanges(all); }
    Processor& GetRecorderProcessor() override { return *this; }

    int32_t GetRecorderKind() const noexcept { return kind; }
    int32_t GetTakeCount() const noexcept { return takeCount.load(); }
    int64_t GetLatencyShift() const noexcept { return latencyShift.load(); }
    const juce::Uuid& GetTrackId() const noexcept { return trackId; }

    // Closes the front take's open region at position; a position at the loop start while the
    // loop is active is a loop wrap. Message thread.
    void EndTakeAt(const Time& position);
    // Moves every region's source offset by the latency (see the derived recorders' first block).
    // From a render thread it never waits: with the take lock busy the shift is done on the
    // message thread.
    void ShiftTakesByLatency(int64_t samples);
    // Disarms while the transport plays with recording engaged.
    void DisarmIfRunning();

    // Installed by the track controller; without one, finished loop takes wait for the stop.
    void SetLoopTakeHandler(LoopTakeHandler handler);
    // Hands over the loop takes still waiting for the message thread (the stop does this too).
    void HandlePendingWork();

    // ITransport::Listener
    void TransportTimeSet(const Time& previous, const Time& now) override;
    void TransportStart() override {}

    // IRoutingInfo::Listener
    void onRoutingChanged(IRoutingInfo*) override { DisarmIfRunning(); }
    void onRoutingOptionChanged(IRoutingInfo*) override { DisarmIfRunning(); }

    // Audio-thread notifications of the arm parameter.
    void OnAudioThreadParameterChanged(const UPID& upid, double value) override;

protected:
    // A new recorder of kind 1 (audio) or 2 (MIDI).
    RecorderSource(IEngineController& engine, int32_t recorderKind);
    // A duplicate of source for a duplicated track.
    explicit RecorderSource(const RecorderSource& source);
    // The track model's form: built with the graph's engine, given its id and Uuid.
    RecorderSource(IProcessorGraph& graph, int64_t processorId, const juce::Uuid& uniqueId, int32_t recorderKind);

    TimeManager* GetTimeManager() const;
    // The file a loop take's clips refer to; the audio recorder flushes its writer first.
    virtual juce::File PrepareLoopTakeFile() { return {}; }

    // Length from a to b in the given kind (seconds, micro-ticks, else samples).
    Time LengthBetween(const Time& a, const Time& b, int32_t lengthKind) const;
    // position moved back by samples, in position's kind.
    Time MovedBack(const Time& position, int64_t samples) const;
    int64_t ToSampleCount(const Time& t) const;

    const int32_t kind;
    std::shared_ptr<ProcessorParameterBool> armParameter;
    std::shared_ptr<ProcessorParameterInt> inputEchoParameter;
    std::atomic<int64_t> recordStartBits { 0 };
    std::atomic<int32_t> recordStartKind { Time::Invalid };
    std::atomic<int64_t> recordedSamples { 0 };
    std::atomic<int64_t> latencyShift { 0 };
    mutable std::recursive_mutex takesLock;
    TakeList takes;
    std::atomic<int32_t> takeCount { 0 };
    std::atomic<bool> recording { false };
    std::atomic<bool> ended { false };
    juce::Uuid trackId = juce::Uuid::null();

private:
    void CreateParameters();
    void ListenToTransport(bool on);
    void ReactToArm(bool armed);
    void EndTakeLocked(const Time& position);
    void LoopWrap(const Time& loopStart, const Time& loopEnd);
    void ApplyLatencyShift(int64_t samples);
    void handleAsyncUpdate() override;

    LoopTakeHandler loopTakeHandler;
    // Decided when recording starts: whether finished loop takes become clips at once.
    bool convertLoopTakes = false;
    // Loop takes waiting for the message thread, right behind the front take.
    int32_t pendingLoopTakes = 0;

    // Handed from render threads to the message thread.
    std::atomic<int32_t> pendingArm { -1 };
    std::atomic<bool> pendingShift { false };
    static constexpr int PendingTimeSlots = 16;
    juce::AbstractFifo pendingTimeFifo { PendingTimeSlots };
    std::array<Time, PendingTimeSlots> pendingTimes {};
};
} // namespace pryx
