#include "PryxShared/View/Components/SyncedViewport.h"

namespace pz::View::Components
{
namespace
{
using PeerSet = SyncedViewportPeer::PeerSet;

void Link(std::initializer_list<SyncedViewportPeer*> group, PeerSet& (*setOf)(SyncedViewportPeer&))
{
    PeerSet all;
    for (auto* peer : group)
        all.insert(setOf(*peer).begin(), setOf(*peer).end());
    for (auto* peer : all)
        setOf(*peer) = all;
}
} // namespace

SyncedViewportPeer::~SyncedViewportPeer()
{
    for (auto* peer : horizontalPeers)
        if (peer != this)
            peer->horizontalPeers.erase(this);
    for (auto* peer : verticalPeers)
        if (peer != this)
            peer->verticalPeers.erase(this);
}

void SyncedViewportPeer::SetViewedX(int x)
{
    auto& viewport = GetViewport();
    if (viewport.getViewedComponent() != nullptr)
        viewport.setViewPosition(x, viewport.getViewPositionY());
}

void SyncedViewportPeer::SetViewedPosition(int y)
{
    auto& viewport = GetViewport();
    if (viewport.getViewedComponent() != nullptr)
        viewport.setViewPosition(viewport.getViewPositionX(), y);
}

void SyncedViewportPeer::LinkHorizontally(std::initializer_list<SyncedViewportPeer*> group)
{
    Link(group, [](SyncedViewportPeer& peer) -> PeerSet& { return peer.horizontalPeers; });
}

void SyncedViewportPeer::LinkVertically(std::initializer_list<SyncedViewportPeer*> group)
{
    Link(group, [](SyncedViewportPeer& peer) -> PeerSet& { return peer.verticalPeers; });
}

bool SyncedViewportPeer::IsGroupSyncing() const
{
    for (const auto* set : { &horizontalPeers, &verticalPeers })
        for (const auto* peer : *set)
            if (peer->syncing)
                return true;
    return false;
}

void SyncedViewportPeer::SynchronisePeers()
{
    // A peer moved by the push reports its own change; it must not push back.
    if (IsGroupSyncing())
        return;
    syncing = true;
    std::set<SyncedViewportPeer*> moved;
    const auto x = GetViewedX();
    const auto y = GetViewedY();
    for (auto* peer : horizontalPeers)
        if (peer != this && peer->GetViewedX() != x)
        {
            peer->SetViewedX(x);
            moved.insert(peer);
        }
    for (auto* peer : verticalPeers)
        if (peer != this && peer->GetViewedY() != y)
        {
            peer->SetViewedPosition(y);
            moved.insert(peer);
        }
    OnViewedPositionChanged();
    for (auto* peer : moved)
        peer->OnViewedPositionChanged();
    syncing = false;
}

template class SyncedViewportT<juce::Viewport>;
} // namespace pz::View::Components

namespace pz::View
{
template class PryxComponentT<Components::SyncedViewportT<juce::Viewport>>;
}
