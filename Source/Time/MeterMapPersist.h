#pragma once

// The meter map is not persisted itself: the time model wraps it in a MeterMapPersist ("mmpm"),
// which writes each entry through a MeterMapEntryPersist ("mmpe").
#include "PryxPersistObject.h"
#include "Time/MeterMap.h"

namespace pryx
{
// Both persist objects are their own owners: the owner side forwards straight to Persist.
template <class Derived>
class SelfOwnedPersist : public pz::UlvoPersist::UlvoPersistObject<Derived>, public IPersistObjectOwner
{
public:
    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return this; }
    pz::Result ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override { return this->Persist(version, ddx); }
    pz::Result OnPersistBegin(pz::UlvoPersist::UlvoPersistDDX&) override { return pz::Result_Success; }
    pz::Result OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX&) override { return pz::Result_Success; }
};

class MeterMapEntryPersist final : public SelfOwnedPersist<MeterMapEntryPersist>
{
public:
    static constexpr const char* PersistClassName = "pryx::MeterMapEntryPersist";

    explicit MeterMapEntryPersist(MeterMapEntry& entryToUse) : entry(entryToUse) {}

    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("mmpe"); }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

private:
    MeterMapEntry& entry;
};

class MeterMapPersist final : public SelfOwnedPersist<MeterMapPersist>
{
public:
    static constexpr const char* PersistClassName = "pryx::MeterMapPersist";

    explicit MeterMapPersist(IMeterMap& meterMapToUse) : meterMap(meterMapToUse) {}

    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("mmpm"); }
    // A failed load leaves the meter map as it was.
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

private:
    IMeterMap& meterMap;
};
} // namespace pryx
