#pragma once

// Persistence for model and engine classes that cannot derive from UlvoPersistObject: the owner
// implements IPersistObjectOwner and holds a PryxPersistObject member that forwards to it.
#include "UlvoPersistObject.h"

namespace pryx
{
class IPersistObjectOwner
{
public:
    virtual ~IPersistObjectOwner() = default;
    // The object that persists this owner: its adapter, or the owner itself.
    virtual pz::UlvoPersist::UlvoPersistStream* GetPersistObject() = 0;
    virtual pz::Result ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) = 0;
    virtual pz::Result OnPersistBegin(pz::UlvoPersist::UlvoPersistDDX&) { return pz::Result_Success; }
    virtual pz::Result OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX&) { return pz::Result_Success; }
};

template <class Class, uint32_t ChunkId, uint16_t MaxVersion, int Indexed>
class PryxPersistObject : public pz::UlvoPersist::UlvoPersistObject<PryxPersistObject<Class, ChunkId, MaxVersion, Indexed>>
{
public:
    explicit PryxPersistObject(Class& ownerObject) : owner(ownerObject) {}
    // An owner's copy builds its own adapter over itself.
    PryxPersistObject(const PryxPersistObject&) = delete;
    // Copying an owner copies only the modified flag of its adapter; the owner reference stays.
    PryxPersistObject& operator=(const PryxPersistObject& other)
    {
        pz::UlvoPersist::UlvoPersistStream::operator=(other);
        return *this;
    }

    uint32_t GetChunkId() override { return ChunkId; }
    uint16_t GetMaxVersion() override { return MaxVersion; }
    uint16_t GetMinVersion() override { return 0; }
    bool IsUnindexed() override { return Indexed == 0; }

    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
    {
        return static_cast<IPersistObjectOwner&>(owner).ObjectPersist(version, ddx);
    }
    pz::Result OnPersistBegin(pz::UlvoPersist::UlvoPersistDDX& ddx) override
    {
        return static_cast<IPersistObjectOwner&>(owner).OnPersistBegin(ddx);
    }
    pz::Result OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx) override
    {
        return static_cast<IPersistObjectOwner&>(owner).OnPersistEnd(ddx);
    }

private:
    Class& owner;
};
} // namespace pryx
