#pragma once

// The mixer strip processor of a track and the audio track's source built on it. They hold the
// strip's values and its output route; the signal path arrives with the engine core.
#include "Engine/Source/IMixerSource.h"
#include "Engine/Source/IProcessorGraph.h"
#include "Model/IAutomationCollectionOwner.h"
#include "PryxPersistObject.h"

#include <memory>
#include <vector>

namespace pryx
{
class MixerSource : public Processor, public IMixerSource, public IPersistObjectOwner, public IAutomationCollectionOwner
{
public:
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("mixs");

    // The graph must outlive the processor (it owns it).
    MixerSource(IProcessorGraph& graph, int64_t processorId, const juce::Uuid& uniqueId);
    ~MixerSource() override;

    Processor& GetMixerProcessor() override { return *this; }

    double GetVolume() const override { return volume->GetValue(); }
    void SetVolume(double value) override { volume->SetValue(value, true); }
    std::shared_ptr<IProcessorParameter> GetVolumeParameter() const override { return volume; }
    double GetPan() const override { return pan->GetValue(); }
    void SetPan(double value) override { pan->SetValue(value, true); }
    std::shared_ptr<IProcessorParameter> GetPanParameter() const override { return pan; }
    bool IsMuted() const override { return mute->GetValue() != 0.0; }
    void SetMute(bool on) override { mute->SetValue(on ? 1.0 : 0.0, true); }
    std::shared_ptr<IProcessorParameter> GetMuteParameter() const override { return mute; }
    bool IsSoloed() const override { return solo->GetValue() != 0.0; }
    void SetSolo(bool on) override { solo->SetValue(on ? 1.0 : 0.0, true); }
    std::shared_ptr<IProcessorParameter> GetSoloParameter() const override { return solo; }
    bool IsSoloedByOthers() const override;
    bool IsPhaseInverted() const override { return phase->GetValue() != 0.0; }
    void SetPhaseInverted(bool on) override { phase->SetValue(on ? 1.0 : 0.0, true); }
    std::shared_ptr<IProcessorParameter> GetPhaseInvertParameter() const override { return phase; }

    MixerSend* FindSend(int64_t destinationProcessorId, const juce::Uuid& targetId) override;
    const MixerSend* FindSend(int64_t destinationProcessorId, const juce::Uuid& targetId) const override;
    // Adds a send on a new output pin (or answers the existing one). Call under the engine lock.
    MixerSend& AddSend(int64_t destinationProcessorId, const juce::Uuid& targetId);
    const std::vector<MixerSend>& GetSends() const noexcept { return sends; }

    std::vector<std::shared_ptr<IProcessorParameter>> GetParameters() const override;

    // Pin 0 carries the strip's parameters, every send pin its send's.
    std::vector<AutomationCollection*> GetOutputAutomationCollections() override;

    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return &mixerPersist; }
    pz::Result ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

protected:
    IProcessorGraph& graph;

private:
    pz::Result PersistSends(pz::UlvoPersist::UlvoPersistDDX& ddx);

    std::shared_ptr<ProcessorParameter> volume, pan, mute, solo, phase;
    std::vector<MixerSend> sends;
    // One per output pin, in pin order.
    std::vector<std::unique_ptr<AutomationCollection>> pinAutomations;
    PryxPersistObject<MixerSource, ChunkId, 0, 0> mixerPersist { *this };
};

// The source processor of an audio track: its mixer strip, persisted as "atrs" holding "mixs".
class AudioTrackSource final : public MixerSource, public pz::UlvoPersist::UlvoPersistObject<AudioTrackSource>
{
public:
    static constexpr const char* PersistClassName = "pryx::AudioTrackSource";

    using MixerSource::MixerSource;

    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("atrs"); }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;
};
} // namespace pryx
