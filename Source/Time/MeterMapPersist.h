#pragma once

// The meter map is not persisted itself: the time model wraps it in a MeterMapPersist ("mmpm"),
// which writes each entry through a MeterMapEntryPersist ("mmpe").
#include "PryxPersistObject.h"
#include "Time/MeterMap.h"

namespace pryx
{
class MeterMapEntryPersist final : public pz::UlvoPersist::UlvoPersistObject<MeterMapEntryPersist>,
                                   public IPersistObjectOwner
{
public:
    static constexpr const char* PersistClassName = "pryx::MeterMapEntryPersist";

    explicit MeterMapEntryPersist(MeterMapEntry& entryToUse) : entry(entryToUse) {}

    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("mmpe"); }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return this; }
    pz::Result ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override { return Persist(version, ddx); }
    pz::Result OnPersistBegin(pz::UlvoPersist::UlvoPersistDDX&) override { return pz::Result_Success; }
    pz::Result OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX&) override { return pz::Result_Success; }

private:
    MeterMapEntry& entry;
};

class MeterMapPersist final : public pz::UlvoPersist::UlvoPersistObject<MeterMapPersist>, public IPersistObjectOwner
{
public:
    static constexpr const char* PersistClassName = "pryx::MeterMapPersist";

    explicit MeterMapPersist(IMeterMap& meterMapToUse) : meterMap(meterMapToUse) {}

    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("mmpm"); }
    // A failed load leaves the meter map as it was.
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return this; }
    pz::Result ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override { return Persist(version, ddx); }
    pz::Result OnPersistBegin(pz::UlvoPersist::UlvoPersistDDX&) override { return pz::Result_Success; }
    pz::Result OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX&) override { return pz::Result_Success; }

private:
    IMeterMap& meterMap;
};
} // namespace pryx
