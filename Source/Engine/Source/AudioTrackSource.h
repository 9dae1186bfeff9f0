#pragma once

// The source processor of an audio track: its mixer strip, fed through input pin 0 by a private
// clip source that plays the track's audio clips. Persisted as "atrs" holding "mixs".
#include "Engine/Source/ClipProcessorSource.h"
#include "Engine/Source/MixerSource.h"

namespace pryx
{
class AudioTrackSource final : public MixerSource, public pz::UlvoPersist::UlvoPersistObject<AudioTrackSource>
{
public:
    static constexpr const char* PersistClassName = "pryx::AudioTrackSource";

    AudioTrackSource(IEngineController& engine, int64_t processorId);
    // A copy of a track source with a new clip source of the same name.
    AudioTrackSource(const AudioTrackSource& source, bool shareChainMembers);
    // A track source of the track model, filed in the model's graph under processorId with the
    // track's Uuid.
    AudioTrackSource(IProcessorGraph& graph, int64_t processorId, const juce::Uuid& uniqueId);
    ~AudioTrackSource() override;

    ClipProcessorSource& GetClipSource() noexcept { return clipSource; }

    pz::Result Initialize() override;
    pz::Result Uninitialize() override;
    pz::Result SetAudioSetup(const AudioSetup& setup) override;
    pz::Result ResetMixerParameters() override;

    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("atrs"); }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

private:
    void WireClipSource();

    ClipProcessorSource clipSource;
};
} // namespace pryx
