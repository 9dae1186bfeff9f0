#pragma once

// Up to 16 processor chains side by side. Every chain gets the rack's MIDI and a copy of its
// block; the chains render in parallel on the engine's worker pool, each is delayed to the
// rack's latency, and their outputs are summed. The base of the effect and instrument racks.
#include "Engine/Source/ConditionCounter.h"
#include "Engine/Source/DSPProcessor.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace pryx
{
class ProcessorChain;

class ProcessorChainRack : public DSPProcessor
{
public:
    static constexpr uint32_t ChainListChunkId = pz::UlvoPersist::MakeChunkId("pchr");
    static constexpr int32_t Kind = 7;
    static constexpr int MaxChains = 16;

    using ChainList = std::vector<std::shared_ptr<ProcessorChain>>;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnChainAdded(ProcessorChainRack& rack, juce::Uuid chainId, int32_t position) = 0;
        virtual void OnChainRemoved(ProcessorChainRack& rack, juce::Uuid chainId) = 0;
    };

    ProcessorChainRack(IEngineController& engine, const juce::PluginDescription& description);
    // Deep copies of the source's chains (members cloned by kind), with copies of their output pins.
    ProcessorChainRack(const ProcessorChainRack& source);
    ~ProcessorChainRack() override;

    // ---- Chains ------------------------------------------------------------------------------
    // The chain's id, or the null id when the rack is full, the chain is null, or it holds a
    // real instrument the rack does not accept. A position is clamped to 0 .. chain count.
    virtual juce::Uuid AddChain(std::shared_ptr<ProcessorChain> chain, std::optional<int32_t> position = std::nullopt);
    virtual juce::Uuid AddNewChain(std::optional<int32_t> position = std::nullopt);
    // The removed chain, or null; listeners are told in either case.
    virtual std::shared_ptr<ProcessorChain> RemoveChain(const juce::Uuid& id);
    virtual bool AcceptsInstrumentChains() const = 0;

    int32_t FindChainIndex(const juce::Uuid& id) const;
    std::shared_ptr<ProcessorChain> FindChain(const juce::Uuid& id) const;
    // No lock taken: hold GetChainLock() for a stable view.
    ChainList GetChains() const { return chains; }
    bool CanAddChain() const { return chains.size() < size_t(MaxChains); }
    // Whether solo on other chains keeps this one out of the sum.
    bool IsChainSilencedBySolo(const juce::Uuid& id) const;
    const juce::ReadWriteLock& GetChainLock() const noexcept { return chainLock; }

    // Message thread only.
    void AddRackListener(Listener* listener);
    void RemoveRackListener(Listener* listener);

    // 1 renders the chains on the engine's worker pool, anything else one after another on the
    // calling thread. Refreshed from the settings on the message thread (initialisation, the
    // start of playback, a set-up change), so the render never reads the settings itself.
    void SetThreadMode(int mode) noexcept { threadMode.store(mode); }
    int GetThreadMode() const noexcept { return threadMode.load(); }
    // Blocks given silence because an edit of the chain list held the rack.
    uint64_t GetRenderMisses() const noexcept { return renderMisses.load(); }

    // ---- Processor / DSPProcessor --------------------------------------------------------------
    pz::Result SetAudioSetup(const AudioSetup& setup) override;
    int32_t GetKind() const override { return Kind; }
    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override;
    int32_t GetLatency() const override;
    pz::Result Render(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override;
    void SetBypassed(bool on, int notificationFlags = IProcessorParameter::NotifyAll) override;
    void SetOfflineRendering(bool offline) override;
    bool IsValid() const override;
    void TransportStart() override;

    // The "pchr" chunk: the chain list. Derived racks nest it in a chunk of their own.
    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return &chainListPersist; }
    pz::UlvoPersist::UlvoPersistStream* GetChainListPersistObject() noexcept { return &chainListPersist; }
    pz::Result ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

private:
    class ChainListPersist final : public pz::UlvoPersist::UlvoPersistObject<ChainListPersist>
    {
    public:
        static constexpr const char* PersistClassName = "pryx::ProcessorChainRack";
        explicit ChainListPersist(ProcessorChainRack& rack) : owner(rack) {}
        uint32_t GetChunkId() override { return ChainListChunkId; }
        uint16_t GetMaxVersion() override { return 0; }
        bool IsUnindexed() override { return true; }
        pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
        {
            return owner.ObjectPersist(version, ddx);
        }

    private:
        ProcessorChainRack& owner;
    };

    void RenderChain(size_t index, const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer);
    void SizeChainBuffers(int channels, int samples);
    void RefreshThreadMode();
    // Calls every listener still registered, in order; a listener may remove itself.
    template <typename Call>
    void CallListeners(Call&& call);
    // An effect rack's chains process the rack's input; the other racks need an instrument.
    bool RendersWithoutInstrument() const { return !AcceptsInstrumentChains(); }

    juce::ReadWriteLock chainLock;
    ChainList chains;
    std::vector<Listener*> listeners;
    ChainListPersist chainListPersist { *this };
    std::array<juce::AudioBuffer<float>, MaxChains> chainBuffers;
    ConditionCounter<int> pending;
    std::atomic<int> threadMode { 1 };
    std::atomic<uint64_t> renderMisses { 0 };
    mutable std::atomic<int32_t> lastLatency { 0 };
    // The rack's latency for the block being rendered, set before its chain tasks run.
    int32_t blockLatency = 0;
    // Set by the rendering thread while RenderInSubBlocks runs.
    bool inSubBlocks = false;
};
} // namespace pryx
