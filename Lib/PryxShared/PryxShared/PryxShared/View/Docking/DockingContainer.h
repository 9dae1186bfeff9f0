#pragma once

// Arranges docked views around a central area: each view sits in a frame docked at the left, top,
// right or bottom edge of what the frames before it left free, or fills the rest. One dock entry
// per view, kept in docking order (the order the layout visits them). Message thread only.
#include "PryxShared/Utils/Broadcaster.h"
#include "PryxShared/View/Components/PryxComponent.h"
#include "PryxShared/View/Docking/DockableComponentFrame.h"
#include "PryxShared/View/Docking/DockingPersistence.h"
#include "PryxShared/View/Docking/IDockableComponent.h"
#include "PryxShared/View/Docking/IDockingContainer.h"
#include "PryxShared/View/Persistence/PryxViewStatePersistObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pz::View::Docking
{
struct DockEntry
{
    juce::Uuid typeId;
    DockPosition position = DockPosition::None;
    DockState state = DockState::Expanded;
    // The view's size when it was docked; kept for the owners, the layout reads the view itself.
    int32_t width = 0;
    int32_t height = 0;
    // Shares ownership with the view's own shared pointer.
    std::shared_ptr<juce::Component> component;
    // Declared after the view so it goes first: the frame lets go of the view before it is released.
    std::unique_ptr<DockableComponentFrame> frame;
};

class DockingContainer : public PryxComponentT<juce::Component>,
                         public IDockingContainer,
                         public pz::Utils::Broadcaster<DockingNotificationHint>,
                         public Persistence::IViewStatePersistObject<DockingContainerViewState>
{
public:
    static constexpr int kMaxLayoutPasses = 8;

    DockingContainer();
    ~DockingContainer() override;

    // IDockingContainer
    bool IsEmpty() const override;
    bool Contains(const juce::Component* view) const override;
    bool IsComponentVisible(const juce::Component* view) const override;
    DockPosition GetDockPosition(const juce::Component* view) const override;
    DockState GetDockState(const juce::Component* view) const override;
    bool IsResizing(const juce::Component* view) const override;
    bool CanDockLeft(const juce::Component*) const override { return true; }
    bool CanDockTop(const juce::Component*) const override { return true; }
    bool CanDockRight(const juce::Component*) const override { return true; }
    bool CanDockBottom(const juce::Component*) const override { return true; }
    bool CanFloat(const juce::Component*) const override { return true; }
    void AddDockableComponent(juce::Component* view, DockPosition position) override;
    void Expand(juce::Component* view) override;
    void Collapse(juce::Component* view) override;
    void ToggleExpanded(juce::Component* view) override;
    void Float(juce::Component* view) override;
    void SetComponentVisible(juce::Component* view, bool visible) override;
    void RemoveDockableComponent(juce::Component* view) override;
    void RemoveAll() override;

    // Layout restore and save work on the entries directly (they broadcast nothing).
    const std::vector<DockEntry>& GetEntries() const noexcept { return entries; }
    // Removes every child and destroys all entries.
    void ClearEntries();
    // An entry for the view with a new frame; throws std::bad_weak_ptr for a view that is not owned
    // by a shared pointer.
    DockEntry MakeEntry(juce::Component& view, DockPosition position, DockState state, int32_t width,
                        int32_t height);
    // A position the view does not accept becomes its default one; appended without a usable index.
    DockEntry& InsertEntry(DockEntry entry, std::optional<int> index = std::nullopt);
    // Runs the layout passes now (the resized override).
    void RunLayout() { resized(); }

    int32_t GetMargin() const noexcept { return margin; }
    void SetMargin(int32_t newMargin);
    // The saved layout (View/Docking/DockingPersistence.cpp): the views the app-view registry knows,
    // exchanged as the "dcnt" chunk; a restore takes the registered views back.
    void CaptureViewState(DockingContainerViewState& layout) override;
    void ApplyViewState(const DockingContainerViewState& layout) override;
    pz::Result persistViewState(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx,
                                DockingContainerViewState& layout) override;
    // Exchanges the layout as a nested chunk; context is held for the owners while it runs. A
    // loaded layout is applied at once. An empty or damaged one restores the default layout, and
    // without a default the container keeps what it shows.
    pz::Result PersistLayout(pz::UlvoPersist::UlvoPersistDDX& ddx, int32_t context);
    // The layout a restore of an empty one uses.
    void SetDefaultState(const std::vector<DockingContainerViewState::DockInfo>& infos) { defaultState = infos; }
    int32_t GetPersistContext() const noexcept { return persistContext; }
    void SetPersistContext(int32_t context) noexcept { persistContext = context; }
    // How many passes the last layout ran (0 when it did not run).
    int GetLastLayoutPassCount() const noexcept { return lastLayoutPasses; }

    void resized() override;
    void childBoundsChanged(juce::Component* child) override;
    juce::String onInit() override;

protected:
    const DockEntry* findDockInfo(const juce::Component* view) const;
    DockEntry* findDockInfo(const juce::Component* view);
    // The same lookups, throwing when the view has no entry.
    const DockEntry& getDockInfo(const juce::Component* view) const;
    DockEntry& getDockInfo(const juce::Component* view);

private:
    void LayoutPass();
    void SetExpanded(juce::Component* view, bool expand);

    std::vector<DockEntry> entries;
    int32_t margin = 0;
    bool initialisedForLayout = false;
    bool inLayout = false;
    bool relayoutRequested = false;
    bool inChildBoundsChanged = false;
    int lastLayoutPasses = 0;
    int32_t persistContext = 1;
    std::vector<DockingContainerViewState::DockInfo> defaultState;
    Persistence::PryxViewStatePersistObject<DockingContainer, DockingContainerViewState, DockingLayoutChunkId,
                                            DockingLayoutVersion, 1>
        layoutPersist { *this, DockingLayoutPersistClassName };

    JUCE_DECLARE_WEAK_REFERENCEABLE(DockingContainer)
};
} // namespace pz::View::Docking
