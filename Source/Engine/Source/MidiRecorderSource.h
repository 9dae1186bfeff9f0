#pragma once

// The recorder of an instrument track, owned by its track source: the arm and input-echo
// parameters, the input route and whether the track is selected, persisted as "mrcs". MIDI input
// and takes arrive with the engine core.
#include "Engine/Source/IProcessor.h"
#include "Engine/Source/IRecorderSource.h"
#include "UlvoPersistObject.h"

#include <atomic>

namespace pryx
{
class MidiRecorderSource final : public Processor,
                                 public IRecorderSource,
                                 public pz::UlvoPersist::UlvoPersistObject<MidiRecorderSource>
{
public:
    static constexpr const char* PersistClassName = "pryx::MidiRecorderSource";
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("mrcs");

    MidiRecorderSource(int64_t processorId, const juce::Uuid& uniqueId);

    Processor& GetRecorderProcessor() override { return *this; }

    bool IsArmed() const override { return arm->GetValue() != 0.0; }
    void SetArmed(bool on) override { arm->SetValue(on ? 1.0 : 0.0, true); }
    std::shared_ptr<IProcessorParameter> GetArmParameter() const override { return arm; }
    int32_t GetInputEcho() const override { return static_cast<int32_t>(inputEcho->GetValue()); }
    void SetInputEcho(int32_t mode) override { inputEcho->SetValue(juce::jlimit(0, 2, mode), true); }
    std::shared_ptr<IProcessorParameter> GetInputEchoParameter() const override { return inputEcho; }
    // MIDI takes are counted in events, not samples; nothing is recorded yet.
    int64_t GetRecordedSampleCount() const override { return 0; }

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

    std::vector<std::shared_ptr<IProcessorParameter>> GetParameters() const override { return { arm, inputEcho }; }
    ProcessorListenerList& GetListeners() noexcept { return listeners; }

    uint32_t GetChunkId() override { return ChunkId; }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return true; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

private:
    std::shared_ptr<ProcessorParameter> arm, inputEcho;
    bool inputRoutingFlag = true;
    int32_t inputRoutingValue = 0;
    std::atomic<bool> trackSelected { false };
    ProcessorListenerList listeners;
};
} // namespace pryx
