#pragma once

// A rack of instrument chains played in parallel from the same MIDI.
#include "Engine/Source/ProcessorChainRack.h"

namespace pryx
{
class InstrumentRack : public ProcessorChainRack
{
public:
    static constexpr uint32_t InstrumentRackChunkId = pz::UlvoPersist::MakeChunkId("irak");
    static constexpr int32_t Kind = 8;
    static constexpr const char* RackName = "Instrument Rack";

    InstrumentRack(IEngineController& engine, const juce::PluginDescription& description);
    explicit InstrumentRack(IEngineController& engine);
    InstrumentRack(const InstrumentRack& source);

    int32_t GetKind() const override { return Kind; }
    bool AcceptsInstrumentChains() const override { return true; }

    // The identity value: JUCE's string hash of the rack's maker name.
    static int GetIdentity();
    static bool IsInstrumentRackDescription(const juce::PluginDescription& description);
    // The built-in description through which the rack is offered.
    static void GetPluginDescription(juce::PluginDescription& description);

    // The "irak" chunk, holding the "pchr" chain list.
    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return &rackPersist; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx);

private:
    class RackPersist final : public pz::UlvoPersist::UlvoPersistObject<RackPersist>
    {
    public:
        static constexpr const char* PersistClassName = "pryx::InstrumentRack";
        explicit RackPersist(InstrumentRack& rack) : owner(rack) {}
        uint32_t GetChunkId() override { return InstrumentRackChunkId; }
        uint16_t GetMaxVersion() override { return 0; }
        bool IsUnindexed() override { return true; }
        pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
        {
            return owner.Persist(version, ddx);
        }

    private:
        InstrumentRack& owner;
    };

    RackPersist rackPersist { *this };
};
} // namespace pryx
