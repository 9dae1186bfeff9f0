#pragma once

// Viewports that show the same content axis scroll together: track headers and strips vertically,
// the ruler and the strips horizontally. Message thread only.
#include "PryxShared/View/Components/PryxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <set>

namespace pz::View::Components
{
class SyncedViewportPeer
{
public:
    using PeerSet = std::set<SyncedViewportPeer*>;

    // Each set starts with the peer itself: an unlinked viewport scrolls alone.
    SyncedViewportPeer() : horizontalPeers { this }, verticalPeers { this } {}
    // Leaves the groups so that no peer keeps a dangling pointer.
    virtual ~SyncedViewportPeer();

    virtual int GetViewedX() const { return GetViewport().getViewPositionX(); }
    virtual int GetViewedY() const { return GetViewport().getViewPositionY(); }
    virtual juce::Viewport& GetViewport() = 0;
    virtual const juce::Viewport& GetViewport() const = 0;
    // Both do nothing while the viewport has no content; the framework clamps the position.
    virtual void SetViewedX(int x);
    // Sets the vertical position.
    virtual void SetViewedPosition(int y);
    virtual void OnViewedPositionChanged() = 0;

    const PeerSet& GetHorizontalPeers() const noexcept { return horizontalPeers; }
    const PeerSet& GetVerticalPeers() const noexcept { return verticalPeers; }

    // Every member gets the union of the group's sets for that axis.
    static void LinkHorizontally(std::initializer_list<SyncedViewportPeer*> group);
    static void LinkVertically(std::initializer_list<SyncedViewportPeer*> group);

protected:
    // Pushes this viewport's position to its peers unless one of the group is already doing so.
    void SynchronisePeers();

private:
    bool IsGroupSyncing() const;

    PeerSet horizontalPeers;
    PeerSet verticalPeers;
    bool syncing = false;
};

template <typename ViewportBase>
class SyncedViewportT : public SyncedViewportPeer, public ViewportBase
{
public:
    SyncedViewportT() : ViewportBase(juce::String()) {}

    juce::Viewport& GetViewport() override { return *this; }
    const juce::Viewport& GetViewport() const override { return *this; }

    void visibleAreaChanged(const juce::Rectangle<int>& area) override
    {
        ViewportBase::visibleAreaChanged(area);
        SynchronisePeers();
    }
};

extern template class SyncedViewportT<juce::Viewport>;
} // namespace pz::View::Components

namespace pz::View
{
extern template class PryxComponentT<Components::SyncedViewportT<juce::Viewport>>;
}
