#pragma once

// A rack of effect chains that run in parallel on the same audio; chains holding a real
// instrument are refused.
#include "Engine/Source/ProcessorChainRack.h"

namespace pryx
{
class EffectRack : public ProcessorChainRack
{
public:
    static constexpr uint32_t EffectRackChunkId = pz::UlvoPersist::MakeChunkId("erak");
    static constexpr int32_t Kind = 9;
    static constexpr const char* RackName = "Effect Rack";

    EffectRack(IEngineController& engine, const juce::PluginDescription& description);
    explicit EffectRack(IEngineController& engine) : EffectRack(engine, juce::PluginDescription()) {}
    EffectRack(const EffectRack& source);

    int32_t GetKind() const override { return Kind; }
    bool AcceptsInstrumentChains() const override { return false; }

    // The identity value: JUCE's string hash of the rack's maker name.
    static int GetIdentity();
    static bool IsEffectRackDescription(const juce::PluginDescription& description);

    // The "erak" chunk, holding the "pchr" chain list.
    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return &rackPersist; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx);

private:
    class RackPersist final : public pz::UlvoPersist::UlvoPersistObject<RackPersist>
    {
    public:
        static constexpr const char* PersistClassName = "pryx::EffectRack";
        explicit RackPersist(EffectRack& rack) : owner(rack) {}
        uint32_t GetChunkId() override { return EffectRackChunkId; }
        uint16_t GetMaxVersion() override { return 0; }
        bool IsUnindexed() override { return true; }
        pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
        {
            return owner.Persist(version, ddx);
        }

    private:
        EffectRack& owner;
    };

    RackPersist rackPersist { *this };
};
} // namespace pryx
