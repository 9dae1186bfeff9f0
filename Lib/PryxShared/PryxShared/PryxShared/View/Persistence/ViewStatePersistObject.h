#pragma once

// A view's own chunk in the project file. The record lives on the heap only around an exchange:
// made (and, when saving, captured) at the begin hook, exchanged, then dropped after a save or kept
// after a load until the view applies it. A record that fails to read becomes the default one, so
// a damaged layout never fails the document around it.
#include "PryxShared/View/Persistence/IViewStatePersistObject.h"
#include "UlvoPersistObject.h"

#include <memory>

namespace pz::View::Persistence
{
// Logs an exchange that came without its begin hook; answers what Persist returns then.
pz::Result ReportMissingViewState();

// Indexed: 1 enters the chunk in a file's table of contents.
template <class View, class ViewState, uint32_t ChunkId, uint16_t Version, int Indexed>
class ViewStatePersistObject : public pz::UlvoPersist::UlvoPersistObject<View>, public IViewStatePersistObject<ViewState>
{
public:
    static constexpr uint32_t ViewStateChunkId = ChunkId;
    static constexpr uint16_t ViewStateVersion = Version;

    uint32_t GetChunkId() override { return ChunkId; }
    uint16_t GetMaxVersion() override { return Version; }
    uint16_t GetMinVersion() override { return 0; }
    bool IsUnindexed() override { return Indexed == 0; }

    pz::Result OnPersistBegin(pz::UlvoPersist::UlvoPersistDDX& ddx) override
    {
        state = std::make_unique<ViewState>();
        if (ddx.IsSaving())
            this->CaptureViewState(*state);
        return this->OnViewStatePersistBegin(ddx);
    }

    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
    {
        if (state == nullptr)
            return ReportMissingViewState();
        if (this->persistViewState(version, ddx, *state) != pz::Result_Success && !ddx.IsSaving())
            state = std::make_unique<ViewState>();
        return pz::Result_Success;
    }

    pz::Result OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx) override
    {
        const pz::Result r = this->OnViewStatePersistEnd(ddx);
        if (ddx.IsSaving())
            state.reset();
        return r;
    }

    // The record a load left, until a later exchange replaces it or it is released.
    const ViewState* GetPersistedViewState() const noexcept { return state.get(); }
    void ReleasePersistedViewState() noexcept { state.reset(); }

    // Hands a loaded record to the view; false when there is none.
    bool ApplyPersistedViewState()
    {
        if (state == nullptr)
            return false;
        this->ApplyViewState(*state);
        return true;
    }

private:
    std::unique_ptr<ViewState> state;
};
} // namespace pz::View::Persistence
