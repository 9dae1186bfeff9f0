#pragma once

// Each open document's processor graph: hands out processor ids, makes processors of each kind
// with the current audio set-up, files them by id, wires their pins, refuses nothing itself but
// answers whether a connection would close a loop, and keeps the flags that tell the sink to
// recompute latencies and solo states. The processors persist themselves; the graph does not.
#include "Engine/Source/IDeviceManager.h"
#include "Engine/Source/IProcessorGraph.h"
#include "Engine/Source/RenderTypes.h"
#include "Time/IBlockRenderer.h"

namespace pryx
{
class ProcessorGraph final : public IProcessorGraph, public IDeviceManager::Listener, public IBlockRenderer
{
public:
    // The engine must outlive the graph. Listens to the device manager when one exists already.
    explicit ProcessorGraph(IEngineController& engine);
    ~ProcessorGraph() override;

    ProcessorGraph(const ProcessorGraph&) = delete;
    ProcessorGraph& operator=(const ProcessorGraph&) = delete;

    using IProcessorGraph::Connect;

    IEngineController* GetEngineController() const override { return engine; }
    std::recursive_mutex& GetEngineMutex() override;

    int64_t AllocateProcessorId() override;

    std::shared_ptr<AudioTrackSource> CreateAudioTrackSource(int64_t id) override;
    std::shared_ptr<AudioTrackSource> CreateAudioTrackSource(int64_t id, const AudioTrackSource& source) override;
    std::shared_ptr<MidiTrackSource> CreateMidiTrackSource(int64_t id) override;
    std::shared_ptr<MidiTrackSource> CreateMidiTrackSource(int64_t id, const MidiTrackSource& source) override;
    std::shared_ptr<MixerSource> CreateMixerSource(int64_t id, int inputCount, int outputCount) override;
    std::shared_ptr<MixerSource> CreateMixerSource(int64_t id, const MixerSource& source) override;
    std::shared_ptr<AudioRecorderSource> CreateAudioRecorderSource(int64_t id) override;
    std::shared_ptr<AudioRecorderSource> CreateAudioRecorderSource(int64_t id, const AudioRecorderSource& source) override;
    std::shared_ptr<ProcessorSink> CreateProcessorSink(int64_t id) override;
    std::shared_ptr<MetronomeProcessorSource> CreateMetronomeProcessorSource(int64_t id) override;
    std::shared_ptr<VirtualMidiControllerProcessor> CreateVirtualMidiControllerProcessor(int64_t id) override;

    pz::Result Connect(int64_t source, int outputPin, int64_t destination, int inputPin, bool createPins) override;
    pz::Result Disconnect(int64_t source, int outputPin, int64_t destination, int inputPin) override;
    bool IsConnected(int64_t source, int outputPin, int64_t destination, int inputPin) const override;
    bool IsFeedbackConnection(int64_t source, int64_t destination) const override;
    bool IsOutputConnected(int64_t source, int outputPin) const override;
    std::vector<int64_t> GetDestinations(int64_t source) const override;

    std::shared_ptr<Processor> FindProcessor(int64_t id) const override;
    pz::Result AddProcessor(int64_t id, std::shared_ptr<Processor> processor) override;
    pz::Result AddProcessor(std::shared_ptr<Processor> processor) override;
    pz::Result RemoveProcessor(int64_t id) override;
    ProcessorMap GetProcessors() const override;
    // The processors without a copy: under the engine mutex only.
    const ProcessorMap& GetProcessorMap() const noexcept { return processors; }

    pz::Result SetAudioSetup(const AudioSetup& setup) override;
    const AudioSetup& GetAudioSetup() const override { return audioSetup; }
    pz::Result InitializeProcessors() override;
    pz::Result UninitializeProcessors() override;
    bool IsInitialized() const noexcept { return initialized.load(); }

    bool MarkDirty() override { return dirty.exchange(true); }
    // Changes whenever a connection is made or dropped or a processor leaves; never 0. The sink's
    // render plan is rebuilt for each new value.
    uint64_t GetTopologyVersion() const noexcept { return topologyVersion.load(std::memory_order_acquire); }
    void RefreshRenderPlan() override;
    bool IsDirty() const override { return dirty.load(); }
    void UpdateLatencies() override;

    bool IsSinkBlockComplete() const override;
    bool IsSinkHalted() const override;

    void SetSoloDirty(bool isDirty) override { soloDirty.store(isDirty); }
    bool IsSoloDirty() const override { return soloDirty.load(); }
    std::atomic<bool>& GetSoloSuspension() override { return soloSuspended; }
    const std::set<int64_t>& GetSoloedIds() const override { return soloedIds; }
    void SetSoloedIds(const std::set<int64_t>& ids) override { soloedIds = ids; }

    void SetOwnerId(int64_t id) override { ownerId = id; }
    int64_t GetOwnerId() const override { return ownerId; }
    bool IsOwner(const Processor& processor) const override;

    std::shared_ptr<ProcessorSink> GetSink() const override { return sink; }

    pz::Result UpdateAllMeters() override;
    void ResetProcessorMeters() override;

    // The engine's tick hands every segment to the current sink (nothing while there is none).
    void RenderPiece(int64_t offset, int64_t length, int64_t elapsedSamples, int64_t nowUTicks) override;

    // IDeviceManager::Listener
    void OnDeviceConfigurationChanged() override;

private:
    // Sets the id, hands over the graph's set-up and files the processor, under the engine mutex.
    template <typename T>
    std::shared_ptr<T> File(int64_t id, std::shared_ptr<T> processor);
    // Drops every connection of the processor, on both sides.
    void DisconnectAll(Processor& processor);

    IEngineController* const engine;
    std::atomic<uint64_t> topologyVersion { 0 };
    int64_t idCounter = 0;
    AudioSetup audioSetup;
    std::atomic<bool> initialized { false };
    std::atomic<bool> dirty { false };
    std::atomic<bool> soloDirty { true };
    std::atomic<bool> soloSuspended { false };
    std::set<int64_t> soloedIds;
    int64_t ownerId = -1;
    ProcessorMap processors;
    std::shared_ptr<ProcessorSink> sink;
};
} // namespace pryx
