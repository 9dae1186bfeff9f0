#pragma once

// What a view implements so that its layout travels with the project: it fills a view-state record
// before a save, exchanges the record's fields with the stream, and takes a loaded record back.
#include "UlvoPersistDDX.h"

namespace pz::View::Persistence
{
template <class ViewState>
class IViewStatePersistObject
{
public:
    virtual ~IViewStatePersistObject() = default;

    virtual void CaptureViewState(ViewState& state) = 0;
    virtual void ApplyViewState(const ViewState& state) = 0;
    virtual pz::Result persistViewState(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx, ViewState& state) = 0;

    // Run around the exchange, after the record is made and before it is dropped.
    virtual pz::Result OnViewStatePersistBegin(pz::UlvoPersist::UlvoPersistDDX&) { return pz::Result_Success; }
    virtual pz::Result OnViewStatePersistEnd(pz::UlvoPersist::UlvoPersistDDX&) { return pz::Result_Success; }
};
} // namespace pz::View::Persistence
