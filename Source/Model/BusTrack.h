#pragma once

// A mix bus: a track without clips or recorder whose one processor is a mixer strip that other
// tracks and sends feed. The project's master output is a bus too. Persisted as "tkbs".
#include "Engine/Source/IProcessor.h"
#include "Engine/Source/MixerSource.h"
#include "Model/Track.h"

namespace pryx
{
class BusTrack final : public Track, public pz::UlvoPersist::UlvoPersistObject<BusTrack>
{
public:
    static constexpr const char* PersistClassName = "pryx::BusTrack";
    static constexpr uint32_t KindChunkId = pz::UlvoPersist::MakeChunkId("tkbs");

    // A new bus named "Bus" with a new mixer strip in the graph (none without a graph).
    explicit BusTrack(std::shared_ptr<IProcessorGraph> graph, std::shared_ptr<ITrackServices> services = GetTrackServices());
    // A bus around an existing mixer strip; the project wraps its master mixer this way.
    BusTrack(std::shared_ptr<IProcessorGraph> graph, std::shared_ptr<MixerSource> mixer,
             std::shared_ptr<ITrackServices> services = GetTrackServices());
    // A copy: with shareProcessors it uses the other bus's very mixer, otherwise a new one made from it.
    BusTrack(const BusTrack& other, std::shared_ptr<IProcessorGraph> graph, bool shareProcessors);
    ~BusTrack() override;

    std::shared_ptr<IMixerSource> GetProcessor() const override { return mixerSource; }
    std::shared_ptr<IMixerSource> GetMixerSource() const override { return mixerSource; }
    int32_t GetType() const override { return TrackType_Bus; }
    // Whether the mixer is the graph's master mixer now.
    bool IsMasterBus() const override;
    // Whether the bus was made around the master mixer (kept by copies).
    bool IsSpecialBus() const noexcept { return master; }
    void SetName(const juce::String& newName) override;
    bool AreAllClipsReady() const override { return true; }

    // Listeners of the mixer strip; the list is made on first registration and shared by the buses
    // that share the mixer.
    void AddProcessorListener(IProcessor::Listener* listener);
    void RemoveProcessorListener(IProcessor::Listener* listener);
    ProcessorListenerList& GetProcessorListeners() noexcept { return *processorListeners; }

    // Whether the online format can take the bus as it is instead of a mix-down: with its effects
    // ignored, or at unity volume and centred pan with a chain that is exactly the built-in shared
    // reverb preset (asked of the process-wide built-in preset services).
    bool CanTransferWithoutMixdown(bool ignoreClipLengths, bool ignoreEffects) const;
    static constexpr const char* SharedReverbPreset = "sharedReverb";

    const std::shared_ptr<MixerSource>& GetMixer() const noexcept { return mixerSource; }

    uint32_t GetChunkId() override { return KindChunkId; }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

private:
    void NameMixer();

    std::shared_ptr<MixerSource> mixerSource;
    bool master = false;
    std::shared_ptr<ProcessorListenerList> processorListeners = std::make_shared<ProcessorListenerList>();
};
} // namespace pryx
