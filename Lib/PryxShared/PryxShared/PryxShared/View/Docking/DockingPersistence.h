#pragma once

// The byte form of a docking layout: the body of the "dcnt" chunk, a signed 32-bit count followed
// by one nested "dkin" chunk per record.
#include "PryxShared/View/Docking/DockingContainerViewState.h"

namespace pz::View::Docking
{
inline constexpr uint32_t DockingLayoutChunkId = pz::UlvoPersist::MakeChunkId("dcnt");
inline constexpr uint16_t DockingLayoutVersion = 0;
inline constexpr const char* DockingLayoutPersistClassName
    = "pz::View::Persistence::PryxViewStatePersistObject<pz::View::Docking::DockingContainer>";

// Writes the list, or reads it in place of what it held. A count that the bytes left cannot hold
// is refused before anything is made for it. Only version 0 exists.
pz::Result ExchangeDockingLayout(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx,
                                 DockingContainerViewState& layout);
} // namespace pz::View::Docking
