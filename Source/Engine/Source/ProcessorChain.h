#pragma once

// The insert chain of a processor: an optional instrument followed by effects, processed in
// series on the owner's buffer. The MIDI filter decides which events reach the instrument. While
// the transport runs, a latent member that is removed leaves a latency proxy in its place until
// the transport stops, so the chain's delay does not change mid-playback. Edits take the write
// lock; the render only ever tries the read lock and renders silence when it cannot have it.
#include "Engine/Source/DSPProcessor.h"
#include "Engine/Source/MidiFilter.h"
#include "Engine/Source/ScopedTryReadLock.h"
#include "PryxShared/Utils/Broadcaster.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pryx
{
class CVUMeterClient;
class DSPLatencyProxy;

enum class EDSPChainChangeHint
{
    InstrumentSet = 0,
    InstrumentRemoving = 1,
    InstrumentRemoved = 2,
    EffectsInserted = 3,
    EffectsRemoving = 4,
    EffectsRemoved = 5,
    EffectMoved = 6,
    ParametersChanged = 7
};

class ProcessorChain : public DSPProcessor,
                       public pz::Utils::Broadcaster<EDSPChainChangeHint>,
                       public std::enable_shared_from_this<ProcessorChain>
{
public:
    static constexpr uint32_t ChainChunkId = pz::UlvoPersist::MakeChunkId("prch");
    static constexpr int32_t Kind = 2;
    // The kind a stored entry list starts from.
    static constexpr int32_t NoKind = 13;
    static constexpr double MaxTailSeconds = 60.0;
    static constexpr size_t MidiReserveBytes = 4096;

    using ProcessorList = std::vector<std::shared_ptr<Processor>>;

    explicit ProcessorChain(IEngineController& engine);
    // Members are shared (shareMembers) or cloned by kind; latency proxies are not copied.
    ProcessorChain(const ProcessorChain& source, bool shareMembers);
    ~ProcessorChain() override;

    // Processor listeners and hint listeners share the names.
    using Processor::AddListener;
    using Processor::RemoveListener;
    using pz::Utils::Broadcaster<EDSPChainChangeHint>::RemoveListener;

    // ---- Instrument ------------------------------------------------------------------------
    // 1 when the pointer is empty or a real instrument is present.
    int SetInstrument(std::shared_ptr<Processor> instrument);
    // The removed instrument; empty without one.
    std::shared_ptr<Processor> RemoveInstrument();
    // The instrument place, a latency proxy included.
    std::shared_ptr<Processor> GetInstrument() const;

    // ---- Effects ---------------------------------------------------------------------------
    // Without a position, a negative one or one at or past the effects proper: appended.
    int InsertEffects(const ProcessorList& effects, std::optional<int> position = std::nullopt, bool notify = true);
    ProcessorList RemoveEffects(const std::vector<juce::Uuid>& ids);
    ProcessorList RemoveEffects(const ProcessorList& effects);
    ProcessorList RemoveAllEffects();
    // Positions in the full list (proxies included).
    void MoveEffect(int from, int to);
    pz::Result RemoveLatencyProxies(const std::vector<juce::Uuid>& ids);

    // ---- Queries ---------------------------------------------------------------------------
    // The effects proper (no latency proxies), in order.
    ProcessorList GetEffects() const;
    // Every entry, latency proxies included.
    ProcessorList GetAllEffects() const;
    std::shared_ptr<Processor> GetEffectAt(int index) const;
    int IndexOfEffect(const juce::Uuid& id) const;
    int IndexOfEffect(const std::shared_ptr<Processor>& effect) const;
    ProcessorList GetProcessors() const;
    ProcessorList GetInstrumentProcessors() const;
    ProcessorList GetEffectProcessors() const;
    std::shared_ptr<Processor> FindProcessor(const juce::Uuid& id) const;
    bool ContainsProcessor(const juce::Uuid& id) const;
    std::shared_ptr<ProcessorChain> FindChain(const juce::Uuid& id);
    MIDIFilter& GetMIDIFilter() noexcept { return *midiFilter; }
    const MIDIFilter& GetMIDIFilter() const noexcept { return *midiFilter; }
    MixerParameterSet* GetFirstOutputMixerParameters() const;
    // Blocks whose members could not be reached because an edit held the chain, or a removed
    // member was being flushed into its latency proxy (rendered silent).
    uint64_t GetRenderMisses() const noexcept { return renderMisses.load(); }

    // ---- Processor / DSPProcessor ------------------------------------------------------------
    pz::Result Initialize() override;
    pz::Result Uninitialize() override;
    pz::Result ActivateUpstream() override;
    // Also the transport stop: deactivates the members and drops the latency proxies.
    pz::Result DeactivateUpstream() override;
    pz::Result SetAudioSetup(const AudioSetup& setup) override;
    int32_t GetKind() const override { return Kind; }
    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override;
    // The members' latencies, proxies included. On a render thread while an edit holds the chain:
    // the last value computed.
    int32_t GetLatency() const override;
    // The members' parameters (instrument first), rebuilt after a change.
    const ParameterList& GetParameters() const override;
    void SetOfflineRendering(bool offline) override;
    bool IsValid() const override;
    double GetTailLengthSeconds() const override;
    void UpdateTrackProperties(const juce::AudioProcessor::TrackProperties& properties) override;
    void TransportStart() override;
    void TransportStop() override;
    void ProcessorParametersChanged(const std::vector<UPID>& list) override;

    // The owner's render step runs these two halves around capture point 1, with its input
    // pins (side-chain sources).
    pz::Result ProcessInstrument(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer,
                                 const InputPinList& pins);
    pz::Result ProcessEffects(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer,
                              const InputPinList& pins);

    // A meter client on one of this chain's four meters by meter point (0..9, see
    // Processor::GetMeterForPoint): 9 for another point, 4 without a place for the client. The
    // caller owns the client and deletes it after releasing it on the same point.
    pz::Result CreateMeterClient(int point, CVUMeterClient** client);
    pz::Result ReleaseMeterClient(int point, CVUMeterClient* client);

    // The "prch" chunk.
    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return &chainPersist; }
    pz::Result ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx);
    pz::Result PersistInstrument(pz::UlvoPersist::UlvoPersistDDX& ddx);
    // The end of every load (also of a top-level one, where no post hook runs): members take
    // the chain's set-up and report to it.
    pz::Result AfterPersist();

private:
    class ChainPersist final : public pz::UlvoPersist::UlvoPersistObject<ChainPersist>
    {
    public:
        static constexpr const char* PersistClassName = "pryx::ProcessorChain";
        explicit ChainPersist(ProcessorChain& chain) : owner(chain) {}
        uint32_t GetChunkId() override { return ChainChunkId; }
        uint16_t GetMaxVersion() override { return 0; }
        bool IsUnindexed() override { return true; }
        pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
        {
            return owner.Persist(version, ddx);
        }

    private:
        ProcessorChain& owner;
    };

    using TryReadLock = ScopedTryReadLock;

    static bool IsProxy(const std::shared_ptr<Processor>& p) { return p != nullptr && p->GetKind() == 5; }
    bool IsRealInstrument() const { return instrument != nullptr && !IsProxy(instrument); }
    // The effects proper, read with the lock held.
    ProcessorList EffectsProperLocked() const;
    int IndexOfEffectLocked(const juce::Uuid& id) const;
    int32_t SumLatencyLocked() const;
    void RenameAfterEdit();
    void NotifyProcessorChanged();
    // Made before the write lock: a proxy for a latent member removed while the transport runs.
    // Sets `flushing` when it makes one; the caller clears it under the write lock with the swap.
    std::shared_ptr<Processor> MakeProxyFor(const std::shared_ptr<Processor>& removed);
    bool IsTransportPlaying() const;
    void RemoveOneEffect(const juce::Uuid& id, ProcessorList& removed);
    pz::Result RenderInstrumentLocked(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer,
                                      const InputPinList& pins);
    pz::Result RenderEffectsLocked(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer,
                                   const InputPinList& pins);
    pz::Result GatherSideInput(Processor& member, int samples, const BufferTimes& times, RenderFlags& flags,
                               const InputPinList& pins);
    void SizeWorkBuffers(int samples);
    void MissedBlock(RenderFlags flags, juce::AudioBuffer<float>& buffer);

    juce::ReadWriteLock lock;
    // Calls step on the instrument, then the effects, under the read lock; stops at the first failure.
    pz::Result ForEachMemberUntilFailure(pz::Result (Processor::*step)());

    std::shared_ptr<Processor> instrument;
    ProcessorList effects;
    std::unique_ptr<MIDIFilter> midiFilter = std::make_unique<MIDIFilter>();
    mutable ParameterList parameterCache;
    mutable std::mutex parameterCacheLock;
    mutable std::atomic<bool> parametersStale { true };
    std::atomic<bool> midiDelivered { false };
    mutable std::atomic<int32_t> lastLatency { 0 };
    std::atomic<uint64_t> renderMisses { 0 };
    // A removed member is being flushed into its latency proxy: the render keeps out of the chain.
    std::atomic<bool> flushing { false };
    juce::AudioBuffer<float> sideBuffer;
    juce::AudioBuffer<float> combinedBuffer;
    bool listeningToTransport = false;
    ChainPersist chainPersist { *this };
};
} // namespace pryx
