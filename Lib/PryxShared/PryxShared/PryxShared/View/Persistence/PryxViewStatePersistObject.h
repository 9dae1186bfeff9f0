#pragma once

// The view-state chunk of a class that cannot derive from ViewStatePersistObject itself (it has a
// persisted base of its own, or is not the view): a member that forwards the hooks to its owner.
#include "PryxShared/View/Persistence/ViewStatePersistObject.h"

namespace pz::View::Persistence
{
template <class Owner, class ViewState, uint32_t ChunkId, uint16_t Version, int Indexed>
class PryxViewStatePersistObject final
    : public ViewStatePersistObject<PryxViewStatePersistObject<Owner, ViewState, ChunkId, Version, Indexed>, ViewState,
                                    ChunkId, Version, Indexed>
{
public:
    // className names the chunk in log lines; it must outlive the object (a literal).
    PryxViewStatePersistObject(IViewStatePersistObject<ViewState>& ownerObject, const char* className)
        : owner(ownerObject), persistClassName(className)
    {
    }
    PryxViewStatePersistObject(const PryxViewStatePersistObject&) = delete;
    PryxViewStatePersistObject& operator=(const PryxViewStatePersistObject&) = delete;

    void CaptureViewState(ViewState& state) override { owner.CaptureViewState(state); }
    void ApplyViewState(const ViewState& state) override { owner.ApplyViewState(state); }
    pz::Result persistViewState(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx, ViewState& state) override
    {
        return owner.persistViewState(version, ddx, state);
    }
    pz::Result OnViewStatePersistBegin(pz::UlvoPersist::UlvoPersistDDX& ddx) override
    {
        return owner.OnViewStatePersistBegin(ddx);
    }
    pz::Result OnViewStatePersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx) override
    {
        return owner.OnViewStatePersistEnd(ddx);
    }

protected:
    const char* GetPersistClassName() const override { return persistClassName; }

private:
    IViewStatePersistObject<ViewState>& owner;
    const char* persistClassName;
};
} // namespace pz::View::Persistence
