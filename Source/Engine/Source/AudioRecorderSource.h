#pragma once

// The recorder processor of an audio track: its arm and input-echo parameters and its input route,
// persisted as "arec". Takes are recorded once the engine core renders.
#include "Engine/Source/IRecorderSource.h"
#include "UlvoPersistObject.h"

namespace pryx
{
class AudioRecorderSource final : public Processor,
                                  public IRecorderSource,
                                  public pz::UlvoPersist::UlvoPersistObject<AudioRecorderSource>
{
public:
    static constexpr const char* PersistClassName = "pryx::AudioRecorderSource";

    AudioRecorderSource(int64_t processorId, const juce::Uuid& uniqueId);

    Processor& GetRecorderProcessor() override { return *this; }

    bool IsArmed() const override { return arm->GetValue() != 0.0; }
    void SetArmed(bool on) override { arm->SetValue(on ? 1.0 : 0.0, true); }
    std::shared_ptr<IProcessorParameter> GetArmParameter() const override { return arm; }
    int32_t GetInputEcho() const override { return static_cast<int32_t>(inputEcho->GetValue()); }
    void SetInputEcho(int32_t mode) override { inputEcho->SetValue(juce::jlimit(0, 2, mode), true); }
    std::shared_ptr<IProcessorParameter> GetInputEchoParameter() const override { return inputEcho; }
    int64_t GetRecordedSampleCount() const override { return recordedSamples; }

    std::vector<std::shared_ptr<IProcessorParameter>> GetParameters() const override { return { arm, inputEcho }; }

    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("arec"); }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

private:
    std::shared_ptr<ProcessorParameter> arm, inputEcho;
    int64_t recordedSamples = 0;
};
} // namespace pryx
