#pragma once

// The recorder of an instrument track, owned by its track source: the arm and input-echo
// parameters, the input route and whether the track is selected, persisted as "mrcs". MIDI input
// and takes arrive with the engine core.
#include "Engine/Source/IProcessor.h"
#include "Engine/Source/RecorderSource.h"
#include "UlvoPersistObject.h"

#include <atomic>

namespace pryx
{
class MidiRecorderSource final : public RecorderSource, public pz::UlvoPersist::UlvoPersistObject<MidiRecorderSource>
{
public:
    static constexpr const char* PersistClassName = "pryx::MidiRecorderSource";
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("mrcs");

    MidiRecorderSource(IProcessorGraph& graph, int64_t processorId, const juce::Uuid& uniqueId);

    // MIDI needs no latency shift; takes are measured in micro-ticks.
    int64_t GetRecordingLatency() const override { return 0; }
    int32_t GetTakeTimeKind() const override { return Time::UTicks; }

    // The two values of the input route: whether it follows the default input, and the input.
    bool GetInputRoutingFlag() const noexcept { return inputRoutingFlag; }
    int32_t GetInputRoutingValue() const noexcept { return inputRoutingValue; }
    void SetInputRouting(bool flag, int32_t value) noexcept
    {
        inputRoutingFlag = flag;
        inputRoutingValue = value;
    }

    // In echo mode 1 input is echoed while the track is armed or selected.
    bool IsTrackSelected() const noexcept { return trackSelected.load(std::memory_order_acquire); }
    void SetTrackSelected(bool on) noexcept { trackSelected.store(on, std::memory_order_release); }

    ProcessorListenerList& GetListeners() noexcept { return listeners; }

    uint32_t GetChunkId() override { return ChunkId; }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return true; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

private:
    bool inputRoutingFlag = true;
    int32_t inputRoutingValue = 0;
    std::atomic<bool> trackSelected { false };
    ProcessorListenerList listeners;
};
} // namespace pryx
