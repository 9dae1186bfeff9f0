#pragma once

// The recorder processor of an audio track: its arm and input-echo parameters and its input route,
// persisted as "arec". Takes are recorded once the engine core renders.
#include "Engine/Source/RecorderSource.h"
#include "UlvoPersistObject.h"

namespace pryx
{
class AudioRecorderSource final : public RecorderSource, public pz::UlvoPersist::UlvoPersistObject<AudioRecorderSource>
{
public:
    static constexpr const char* PersistClassName = "pryx::AudioRecorderSource";

    AudioRecorderSource(int64_t processorId, const juce::Uuid& uniqueId);

    int64_t GetRecordedSampleCount() const override { return recordedSamples; }

    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("arec"); }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

private:
    int64_t recordedSamples = 0;
};
} // namespace pryx
