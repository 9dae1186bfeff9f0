#pragma once

// The registry and wiring of a document's top-level processors, as the model, the engine and
// the sink see it. Structure changes run on the message thread under the engine mutex, which the
// render entry also holds for each block.
#include "PryxShared/Utils/Result.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace pryx
{
class IEngineController;
class Processor;
class AudioRecorderSource;
class AudioTrackSource;
class MetronomeProcessorSource;
class MidiTrackSource;
class VirtualMidiControllerProcessor;
class MixerSource;
class ProcessorSink;
struct AudioSetup;

class IProcessorGraph
{
public:
    using ProcessorMap = std::map<int64_t, std::shared_ptr<Processor>>;

    virtual ~IProcessorGraph() = default;

    // The engine the graph's processors are built with; never null.
    virtual IEngineController* GetEngineController() const = 0;
    // The engine's recursive lock; hold it for every change of processors or connections.
    virtual std::recursive_mutex& GetEngineMutex() = 0;

    // 0, 1, 2, ... never reused within the graph (ids of added processors are skipped too).
    virtual int64_t AllocateProcessorId() = 0;
    int64_t CreateProcessorId() { return AllocateProcessorId(); }

    // Factories: made with the graph's audio set-up and filed under the id. The copying forms
    // duplicate the source (pins, chain) without sharing chain members.
    virtual std::shared_ptr<AudioTrackSource> CreateAudioTrackSource(int64_t id) = 0;
    virtual std::shared_ptr<AudioTrackSource> CreateAudioTrackSource(int64_t id, const AudioTrackSource& source) = 0;
    virtual std::shared_ptr<MidiTrackSource> CreateMidiTrackSource(int64_t id) = 0;
    virtual std::shared_ptr<MidiTrackSource> CreateMidiTrackSource(int64_t id, const MidiTrackSource& source) = 0;
    virtual std::shared_ptr<MixerSource> CreateMixerSource(int64_t id, int inputCount, int outputCount) = 0;
    virtual std::shared_ptr<MixerSource> CreateMixerSource(int64_t id, const MixerSource& source) = 0;
    // Marked as recorders.
    virtual std::shared_ptr<AudioRecorderSource> CreateAudioRecorderSource(int64_t id) = 0;
    virtual std::shared_ptr<AudioRecorderSource> CreateAudioRecorderSource(int64_t id, const AudioRecorderSource& source) = 0;
    // Becomes the graph's sink, replacing an earlier one (which stays filed).
    virtual std::shared_ptr<ProcessorSink> CreateProcessorSink(int64_t id) = 0;
    // Marked as the metronome; filed under id, its own id stays -1.
    virtual std::shared_ptr<MetronomeProcessorSource> CreateMetronomeProcessorSource(int64_t id) = 0;
    // The document's on-screen MIDI source; filed under id with its one output pin.
    virtual std::shared_ptr<VirtualMidiControllerProcessor> CreateVirtualMidiControllerProcessor(int64_t id) = 0;

    // Connects output pin outputPin of source to input pin inputPin of destination; with
    // createPins missing pins are added first, otherwise a missing pin answers 13. 1 for unknown
    // ids, a processor connected to itself or a negative pin index that had to be created. Does
    // not test for loops: ask IsFeedbackConnection first.
    virtual pz::Result Connect(int64_t source, int outputPin, int64_t destination, int inputPin, bool createPins) = 0;
    pz::Result Connect(int64_t source, int outputPin, int64_t destination, int inputPin)
    {
        return Connect(source, outputPin, destination, inputPin, true);
    }
    // 1 for unknown ids, 9 when the pins were not connected.
    virtual pz::Result Disconnect(int64_t source, int outputPin, int64_t destination, int inputPin) = 0;
    virtual bool IsConnected(int64_t source, int outputPin, int64_t destination, int inputPin) const = 0;
    // Whether connecting source to destination would close a loop.
    virtual bool IsFeedbackConnection(int64_t source, int64_t destination) const = 0;
    // Whether output pin outputPin of source has at least one connection.
    virtual bool IsOutputConnected(int64_t source, int outputPin) const = 0;
    // Ids of the processors that the outputs of source feed directly, each once.
    virtual std::vector<int64_t> GetDestinations(int64_t source) const = 0;

    virtual std::shared_ptr<Processor> FindProcessor(int64_t id) const = 0;
    std::shared_ptr<Processor> GetProcessor(int64_t id) const { return FindProcessor(id); }
    // Files the processor under id, replacing any other filed there. 4 for none.
    virtual pz::Result AddProcessor(int64_t id, std::shared_ptr<Processor> processor) = 0;
    // Files the processor under its own id; 14 when that id is taken, 4 for none.
    virtual pz::Result AddProcessor(std::shared_ptr<Processor> processor) = 0;
    // Drops the processor's connections and unfiles it; 9 when nothing is filed under id. The
    // sink stays the graph's sink.
    virtual pz::Result RemoveProcessor(int64_t id) = 0;
    // A copy of the processors by ascending id.
    virtual ProcessorMap GetProcessors() const = 0;

    virtual pz::Result SetAudioSetup(const AudioSetup& setup) = 0;
    virtual const AudioSetup& GetAudioSetup() const = 0;
    // 3 when already (or not) initialised.
    virtual pz::Result InitializeProcessors() = 0;
    virtual pz::Result UninitializeProcessors() = 0;

    // Latencies must be recomputed; answers the previous value.
    virtual bool MarkDirty() = 0;
    // For edits made on the processors directly rather than through the graph: the sink's render
    // plan is rebuilt for the new topology. Off the audio thread.
    virtual void RefreshRenderPlan() = 0;
    virtual bool IsDirty() const = 0;
    // Audio thread, under the engine mutex: assigns every processor feeding the sink its input latency.
    virtual void UpdateLatencies() = 0;

    // The sink's flags for the render entry; both true while there is no sink.
    virtual bool IsSinkBlockComplete() const = 0;
    virtual bool IsSinkHalted() const = 0;
    bool IsFinishFlagKept() const { return IsSinkBlockComplete(); }
    bool IsStoppedByDropout() const { return IsSinkHalted(); }

    virtual void SetSoloDirty(bool dirty) = 0;
    virtual bool IsSoloDirty() const = 0;
    // Raised by the model around undo and redo; the solo resolution waits while it is set.
    virtual std::atomic<bool>& GetSoloSuspension() = 0;
    // Written by the solo resolution on the audio thread: read under the engine mutex.
    virtual const std::set<int64_t>& GetSoloedIds() const = 0;
    virtual void SetSoloedIds(const std::set<int64_t>& ids) = 0;

    // The owner (the master bus) never counts as a muting bus in the solo resolution.
    virtual void SetOwnerId(int64_t id) = 0;
    virtual int64_t GetOwnerId() const = 0;
    virtual bool IsOwner(const Processor& processor) const = 0;
    int64_t GetMasterProcessorId() const { return GetOwnerId(); }
    void SetMasterProcessorId(int64_t id) { SetOwnerId(id); }

    virtual std::shared_ptr<ProcessorSink> GetSink() const = 0;

    virtual pz::Result UpdateAllMeters() = 0;
    virtual void ResetProcessorMeters() = 0;
    void ResetAllMeters() { ResetProcessorMeters(); }
};
} // namespace pryx
