#pragma once

// The persisted layout settings of the program's views, saved with the project in the view
// controller's chunk. Each state object holds the value its view shows and the value a load read,
// which waits until the view controller applies it. The views themselves are not built yet, so a
// state's "view" is its current value; the fields whose meaning belongs to an unbuilt view are
// kept as the view will read them.
#include "UlvoPersistObject.h"

#include <cmath>
#include <optional>

namespace pryx::View
{
// Chunk id, highest version, indexing and log name come from Derived; Value exchanges its fields
// (all in version 0; later versions add nothing yet) and tests itself.
template <class Derived, class Value>
class BasicViewState : public pz::UlvoPersist::UlvoPersistObject<Derived>
{
public:
    using ValueType = Value;

    uint32_t GetChunkId() override { return Derived::ChunkId; }
    uint16_t GetMaxVersion() override { return Derived::MaxVersion; }
    bool IsUnindexed() override { return !Derived::Indexed; }

    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
    {
        if (version != 0)
            return pz::Result_Success;
        if (ddx.IsSaving())
        {
            Value written = current;
            return written.Exchange(ddx);
        }
        Value read = Derived::Default();
        if (const pz::Result r = read.Exchange(ddx); r != pz::Result_Success)
            return r;
        pending = read;
        return pz::Result_Success;
    }

    // The pending value when there is one and it passes its test, otherwise the default, becomes
    // the current one; the pending holder is emptied.
    void ApplyPendingOrDefault()
    {
        current = pending.has_value() && pending->IsValid() ? *pending : Derived::Default();
        pending.reset();
    }

    const std::optional<Value>& GetPending() const noexcept { return pending; }
    const Value& GetCurrent() const noexcept { return current; }
    void SetCurrent(const Value& value) { current = value; }

private:
    std::optional<Value> pending;
    Value current = Derived::Default();
};

// A state without fields of its own yet: the chunk is written empty and read as valid.
struct EmptyViewStateValue
{
    pz::Result Exchange(pz::UlvoPersist::UlvoPersistDDX&) { return pz::Result_Success; }
    bool IsValid() const { return true; }
    bool operator==(const EmptyViewStateValue&) const = default;
};

#define PRYX_EMPTY_VIEW_STATE(ClassName, LogName, Code, Version, IsIndexed)                      \
    class ClassName final : public BasicViewState<ClassName, EmptyViewStateValue>                 \
    {                                                                                            \
    public:                                                                                      \
        static constexpr const char* PersistClassName = LogName;                                 \
        static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId(Code);                   \
        static constexpr uint16_t MaxVersion = Version;                                          \
        static constexpr bool Indexed = IsIndexed;                                               \
        static EmptyViewStateValue Default() { return {}; }                                      \
    };

PRYX_EMPTY_VIEW_STATE(MainComponentViewState, "pryx::View::MainComponent", "mnci", 0, true)
PRYX_EMPTY_VIEW_STATE(TimelinePaneViewState, "pryx::View::PryxViewStatePersistObject<pryx::View::TimelinePane>", "tlvw", 1, false)
PRYX_EMPTY_VIEW_STATE(PianoRollViewControllerState, "pryx::View::PryxViewStatePersistObject<pryx::View::PRVController>", "prvx", 2, false)
PRYX_EMPTY_VIEW_STATE(PRVFrameViewState, "pryx::View::PRVFrame", "civw", 0, true)
PRYX_EMPTY_VIEW_STATE(PianoRollViewViewState, "pryx::View::PianoRollView", "prvw", 0, true)
PRYX_EMPTY_VIEW_STATE(PRVEventPaneViewState, "pryx::View::PRVEventPane", "prve", 0, true)
PRYX_EMPTY_VIEW_STATE(AudioClipEditorFrameViewState, "pryx::View::AudioClipEditorFrame", "acfv", 0, true)
PRYX_EMPTY_VIEW_STATE(AudioClipEditorViewState, "pryx::View::AudioClipEditor", "aciv", 0, true)
PRYX_EMPTY_VIEW_STATE(TrackEditorFrameViewState, "pryx::View::TrackEditorFrame", "tivw", 0, true)
PRYX_EMPTY_VIEW_STATE(TrackEditorViewState, "pryx::View::TrackEditor", "rmns", 0, true)
#undef PRYX_EMPTY_VIEW_STATE

// Which page the side panel shows.
struct SidePanelValue
{
    int32_t page = 1;
    pz::Result Exchange(pz::UlvoPersist::UlvoPersistDDX& ddx) { return ddx.Xfer(page); }
    bool IsValid() const { return page >= 0; }
    bool operator==(const SidePanelValue&) const = default;
};

class SidePanelViewState final : public BasicViewState<SidePanelViewState, SidePanelValue>
{
public:
    static constexpr const char* PersistClassName = "pryx::View::SidePanelView";
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("spvi");
    static constexpr uint16_t MaxVersion = 0;
    static constexpr bool Indexed = true;
    static SidePanelValue Default() { return {}; }
};

// The tracks view's layout: the header width, three panes (shown, size), a flag, the row height,
// a scroll offset and the track filter it shows (kind mask, content mask, output bus).
struct TracksViewValue
{
    struct Pane
    {
        bool shown = false;
        int32_t size = 32;
        bool operator==(const Pane&) const = default;
    };

    int32_t headerWidth = 320;
    Pane panes[3];
    bool flag = true;
    int64_t rowHeight = 64;
    int32_t offset = 0;
    int32_t filterKinds = 15;
    int32_t filterContent = 3;
    bool filterOutput = true;

    pz::Result Exchange(pz::UlvoPersist::UlvoPersistDDX& ddx)
    {
        pz::Result r = ddx.Xfer(headerWidth);
        for (auto& pane : panes)
        {
            if (r == pz::Result_Success)
                r = ddx.Xfer(pane.shown);
            if (r == pz::Result_Success)
                r = ddx.Xfer(pane.size);
        }
        if (r == pz::Result_Success)
            r = ddx.Xfer(flag);
        if (r == pz::Result_Success)
            r = ddx.Xfer(rowHeight);
        if (r == pz::Result_Success)
            r = ddx.Xfer(offset);
        if (r == pz::Result_Success)
            r = ddx.Xfer(filterKinds);
        if (r == pz::Result_Success)
            r = ddx.Xfer(filterContent);
        if (r == pz::Result_Success)
            r = ddx.Xfer(filterOutput);
        return r;
    }

    bool IsValid() const
    {
        for (const auto& pane : panes)
            if (pane.size < 0)
                return false;
        return headerWidth >= 0 && rowHeight >= 0 && offset >= 0 && filterKinds >= 1 && filterKinds <= 15
            && filterContent >= 1 && filterContent <= 3;
    }
    bool operator==(const TracksViewValue&) const = default;
};

class TracksViewViewState final : public BasicViewState<TracksViewViewState, TracksViewValue>
{
public:
    static constexpr const char* PersistClassName = "pryx::View::TracksView";
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("trvw");
    static constexpr uint16_t MaxVersion = 1;
    static constexpr bool Indexed = true;
    static TracksViewValue Default() { return {}; }
};

// Where the lyrics prompter sits in its frame.
struct LyricsPrompterFrameValue
{
    double position = -0.5;
    pz::Result Exchange(pz::UlvoPersist::UlvoPersistDDX& ddx) { return ddx.Xfer(position); }
    bool IsValid() const { return std::isfinite(position); }
    bool operator==(const LyricsPrompterFrameValue&) const = default;
};

class LyricsPrompterFrameViewState final : public BasicViewState<LyricsPrompterFrameViewState, LyricsPrompterFrameValue>
{
public:
    static constexpr const char* PersistClassName = "pryx::View::LyricsPrompterFrame";
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("lvvw");
    static constexpr uint16_t MaxVersion = 0;
    static constexpr bool Indexed = true;
    static LyricsPrompterFrameValue Default() { return {}; }
};
} // namespace pryx::View

namespace pz::View::Docking
{
// The main docking container's layout: its dock entries. This build docks nothing, so a layout
// that lists entries cannot be applied and the empty default replaces it.
struct DockingLayoutValue
{
    int32_t entryCount = 0;
    pz::Result Exchange(pz::UlvoPersist::UlvoPersistDDX& ddx) { return ddx.Xfer(entryCount); }
    bool IsValid() const { return entryCount == 0; }
    bool operator==(const DockingLayoutValue&) const = default;
};

class DockingContainerViewState final
    : public pryx::View::BasicViewState<DockingContainerViewState, DockingLayoutValue>
{
public:
    static constexpr const char* PersistClassName
        = "pz::View::Persistence::PryxViewStatePersistObject<pz::View::Docking::DockingContainer>";
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("dcnt");
    static constexpr uint16_t MaxVersion = 0;
    static constexpr bool Indexed = true;
    static DockingLayoutValue Default() { return {}; }
};
} // namespace pz::View::Docking

namespace pryx::View
{
// The layout states of the views, in the order the view controller exchanges them. The piano-roll
// controller keeps its own; the copy here stands for it while there is no piano-roll controller.
struct ViewStates
{
    MainComponentViewState mainComponent;
    pz::View::Docking::DockingContainerViewState docking;
    SidePanelViewState sidePanel;
    TracksViewViewState tracksView;
    TimelinePaneViewState tracksTimeline;
    PianoRollViewControllerState pianoRollControllerDefault;
    PRVFrameViewState pianoRollFrame;
    PianoRollViewViewState pianoRollView;
    PRVEventPaneViewState eventPane;
    TimelinePaneViewState pianoRollTimeline;
    AudioClipEditorFrameViewState clipEditorFrame;
    AudioClipEditorViewState clipEditor;
    TrackEditorFrameViewState trackEditorFrame;
    TrackEditorViewState trackEditor;
    LyricsPrompterFrameViewState lyricsPrompterFrame;
};
} // namespace pryx::View
