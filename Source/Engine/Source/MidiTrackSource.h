#pragma once

// The source processor of an instrument track: its mixer strip, its recorder and the clip list it
// plays, persisted as "midt" holding "mixs" and "mrcs". Instruments and rendering arrive with the
// engine core.
#include "Engine/Source/MidiRecorderSource.h"
#include "Engine/Source/MixerSource.h"
#include "Model/MediaClipVector.h"

namespace pryx
{
class MidiTrackSource final : public MixerSource, public pz::UlvoPersist::UlvoPersistObject<MidiTrackSource>
{
public:
    static constexpr const char* PersistClassName = "pryx::MidiTrackSource";
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("midt");

    // The recorder is made with the source and shares its unique id. The graph must outlive both.
    MidiTrackSource(IProcessorGraph& graph, int64_t processorId, const juce::Uuid& uniqueId);

    const std::shared_ptr<MidiRecorderSource>& GetRecorder() const noexcept { return recorder; }
    void SetClips(std::shared_ptr<MediaClipVector<MidiClip>> clipList) { clips = std::move(clipList); }
    const std::shared_ptr<MediaClipVector<MidiClip>>& GetClips() const noexcept { return clips; }
    ProcessorListenerList& GetListeners() noexcept { return listeners; }

    uint32_t GetChunkId() override { return ChunkId; }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return true; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

private:
    std::shared_ptr<MidiRecorderSource> recorder;
    std::shared_ptr<MediaClipVector<MidiClip>> clips;
    ProcessorListenerList listeners;
};
} // namespace pryx
