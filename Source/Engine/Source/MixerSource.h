#pragma once

// The processor of a mixer strip: a bus is one, track sources and the preview bus derive from
// it. After the processor's own processing its block step applies the strip of the main output
// pin, folds the output to mono when the route asks for it, fills capture point 3 and feeds the
// output meter. Output pins after the main one are sends. Persisted as "mixs".
#include "Engine/Source/IMixerSource.h"
#include "Engine/Source/Processor.h"
#include "Model/IAutomationCollectionOwner.h"
#include "PryxPersistObject.h"

#include <memory>
#include <mutex>
#include <vector>

namespace pryx
{
class IProcessorGraph;
class ProcessorParameterBool;

class MixerSource : public IMixerSource, public Processor, public IAutomationCollectionOwner
{
public:
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("mixs");

    MixerSource(int inputs, int outputs, IEngineController& engine);
    // A duplicate of a strip (see Processor's copy); it gets an output pin when the source has none.
    MixerSource(const Processor& source, bool shareChainMembers);
    // A strip of the track model with one input and one output, filed in the model's graph under
    // processorId with the track's Uuid. The graph must outlive the strip (it owns it).
    MixerSource(IProcessorGraph& graph, int64_t processorId, const juce::Uuid& uniqueId);
    ~MixerSource() override;

    // IMixerSource
    Processor& GetProcessor() override { return *this; }
    std::shared_ptr<IRoutingInfo> GetOutputRoutingInfo() const override;
    void SetVolume(double value, bool normalised = false) override;
    double GetVolume(bool normalised = false) const override;
    std::shared_ptr<IProcessorParameter> GetVolumeParameter() const override;
    void SetPan(double value, bool normalised = false) override;
    double GetPan(bool normalised = false) const override;
    std::shared_ptr<IProcessorParameter> GetPanParameter() const override;
    void SetMute(bool on) override;
    bool IsMuted() const override;
    bool IsMutedBySolo() const override;
    std::shared_ptr<IProcessorParameter> GetMuteParameter() const override;
    void SetSolo(bool on) override;
    bool IsSoloed() const override;
    std::shared_ptr<IProcessorParameter> GetSoloParameter() const override;
    void SetPhaseInvert(bool on) override;
    bool IsPhaseInverted() const override;
    std::shared_ptr<IProcessorParameter> GetPhaseInvertParameter() const override;
    std::shared_ptr<ProcessorChain> GetChain() const override { return Processor::GetChain(); }
    pz::Result SetAudioSetup(const AudioSetup& setup) override;
    const AudioSetup& GetAudioSetup() const override { return Processor::GetAudioSetup(); }

    std::vector<AutomationCollection*> GetOutputAutomationCollections() override;
    pz::Result AddAutomation(const Automation& automation) override;
    pz::Result RemoveAutomation(const UPID& upid) override;
    std::shared_ptr<Automation> FindAutomation(const UPID& upid) const override;
    pz::Result UpdateAutomation(const Automation& automation) override;

    int FindOrCreateInputPin(const juce::Uuid& sourceId, bool create, const juce::Uuid& secondaryId) override;
    int FindSendPin(const juce::Uuid& destinationId, bool create, const juce::Uuid& secondaryId) override;
    pz::Result GetSendVolume(const juce::Uuid& destinationId, double& value, const juce::Uuid& secondaryId) override;
    pz::Result SetSendVolume(const juce::Uuid& destinationId, double value, const juce::Uuid& secondaryId) override;
    std::shared_ptr<IProcessorParameter> GetSendVolumeParameter(const juce::Uuid& destinationId,
                                                                const juce::Uuid& secondaryId) override;
    pz::Result GetSendPan(const juce::Uuid& destinationId, double& value, const juce::Uuid& secondaryId) override;
    pz::Result SetSendPan(const juce::Uuid& destinationId, double value, const juce::Uuid& secondaryId) override;
    std::shared_ptr<IProcessorParameter> GetSendPanParameter(const juce::Uuid& destinationId,
                                                             const juce::Uuid& secondaryId) override;
    pz::Result GetSendBypass(const juce::Uuid& destinationId, uint8_t& value, const juce::Uuid& secondaryId) override;
    pz::Result SetSendBypass(const juce::Uuid& destinationId, int value, const juce::Uuid& secondaryId) override;
    std::shared_ptr<IProcessorParameter> GetSendBypassParameter(const juce::Uuid& destinationId,
                                                                const juce::Uuid& secondaryId) override;
    pz::Result GetSendCaptureKind(const juce::Uuid& destinationId, int& kind, const juce::Uuid& secondaryId) override;
    pz::Result SetSendCaptureKind(const juce::Uuid& destinationId, int kind, const juce::Uuid& secondaryId) override;

    MixerSend* FindSend(int64_t destinationProcessorId, const juce::Uuid& targetId) override;
    const MixerSend* FindSend(int64_t destinationProcessorId, const juce::Uuid& targetId) const override;
    bool IsSoloedByOthers() const override;

    // The track model's way to add a send: a send pin towards the processor filed under
    // destinationProcessorId (and a target inside it), or the existing one. Call under the
    // engine lock.
    MixerSend& AddSend(int64_t destinationProcessorId, const juce::Uuid& targetId);
    // One per output pin after the main one, in pin order.
    const std::vector<MixerSend>& GetSends() const noexcept { return sends; }

    const std::shared_ptr<ProcessorParameterBool>& GetArmParameter() const noexcept { return armParameter; }

    // Processor
    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override;
    int AddOutputPin(std::shared_ptr<ProcessorOutputPin> pin) override;
    int RemoveOutputPin(int index) override;

    // The "mixs" chunk: the "proc" chunk, then the own parameters.
    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return &mixerPersist; }
    pz::Result ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

    // (L + R) / 2 onto the channel of the pair that the output channel's parity picks; the other
    // channel is cleared. A buffer marked clear or with fewer than two channels is left alone.
    static void FoldToMono(juce::AudioBuffer<float>& buffer, int outputChannel);

protected:
    // A changed "Solo" of the main strip makes the graph resolve solo states again.
    void OnAsyncParameterValueChanged(const UPID& upid, double value) override;

private:
    void MarkSoloDirty() const;
    void CreateArmParameter();
    void ListenToStrip(bool listen);
    void RebuildSends();
    std::shared_ptr<ProcessorOutputPin> FindSendOutput(const juce::Uuid& destinationId, const juce::Uuid& secondaryId) const;
    MixerParameterSet* MainStrip() const;

    // Taken for the whole of each block step.
    std::mutex blockMutex;
    PryxPersistObject<MixerSource, ChunkId, 0, 0> mixerPersist { *this };
    // Read by the MIDI track source's block step; the strip itself does not use it.
    std::shared_ptr<ProcessorParameterBool> armParameter;
    std::vector<MixerSend> sends;
    // The strip pin whose parameters this strip listens to.
    std::weak_ptr<ProcessorOutputPin> listenedPin;
    // The track model's graph, for processor ids; null for strips made by the engine.
    IProcessorGraph* modelGraph = nullptr;
};
} // namespace pryx
