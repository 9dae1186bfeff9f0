#pragma once

// The persisted layout settings of the program's views, saved with the project in the view
// controller's chunk. Each state object holds the value its view shows and the value a load read,
// which waits until the view controller applies it. The views themselves are not built yet, so a
// state's "view" is its current value; the fields whose meaning belongs to an unbuilt view are
// kept as the view will read them.
#include "PryxShared/View/Docking/DockingPersistence.h"
#include "PryxShared/View/Persistence/ViewStatePersistObject.h"

#include <cmath>
#include <optional>

namespace pryx::View
{
// Value exchanges its fields (all in version 0; later versions add nothing yet) and tests itself;
// its default-constructed form is the view's default layout. Derived names the chunk in log lines.
template <class Derived, class Value, uint32_t ChunkId, uint16_t Version, int Indexed>
class BasicViewState : public pz::View::Persistence::ViewStatePersistObject<Derived, Value, ChunkId, Version, Indexed>
{
public:
    using ValueType = Value;

    void CaptureViewState(Value& state) override { state = current; }
    void ApplyViewState(const Value& state) override { current = state.IsValid() ? state : Value {}; }
    pz::Result persistViewState(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx, Value& state) override
    {
        return version == 0 ? state.Exchange(ddx) : pz::Result_Success;
    }

    // The record a load left when it passes its test, otherwise the default, becomes the current
    // value; the record is dropped.
    void ApplyPendingOrDefault()
    {
        if (!this->ApplyPersistedViewState())
            current = Value {};
        this->ReleasePersistedViewState();
    }

    std::optional<Value> GetPending() const
    {
        const Value* pending = this->GetPersistedViewState();
        return pending != nullptr ? std::optional<Value>(*pending) : std::nullopt;
    }
    const Value& GetCurrent() const noexcept { return current; }
    void SetCurrent(const Value& value) { current = value; }

private:
    Value current {};
};

// A state without fields of its own yet: the chunk is written empty and read as valid.
struct EmptyViewStateValue
{
    pz::Result Exchange(pz::UlvoPersist::UlvoPersistDDX&) { return pz::Result_Success; }
    bool IsValid() const { return true; }
    bool operator==(const EmptyViewStateValue&) const = default;
};

#define PRYX_EMPTY_VIEW_STATE(ClassName, LogName, Code, Version, IsIndexed)                      \
    class ClassName final                                                                        \
        : public BasicViewState<ClassName, EmptyViewStateValue, pz::UlvoPersist::MakeChunkId(Code), Version, IsIndexed> \
    {                                                                                            \
    public:                                                                                      \
        static constexpr const char* PersistClassName = LogName;                                 \
    };

PRYX_EMPTY_VIEW_STATE(MainComponentViewState, "pryx::View::MainComponent", "mnci", 0, 1)
PRYX_EMPTY_VIEW_STATE(TimelinePaneViewState, "pryx::View::PryxViewStatePersistObject<pryx::View::TimelinePane>", "tlvw", 1, 0)
PRYX_EMPTY_VIEW_STATE(PianoRollViewControllerState, "pryx::View::PryxViewStatePersistObject<pryx::View::PRVController>", "prvx", 2, 0)
PRYX_EMPTY_VIEW_STATE(PRVFrameViewState, "pryx::View::PRVFrame", "civw", 0, 1)
PRYX_EMPTY_VIEW_STATE(PianoRollViewViewState, "pryx::View::PianoRollView", "prvw", 0, 1)
PRYX_EMPTY_VIEW_STATE(PRVEventPaneViewState, "pryx::View::PRVEventPane", "prve", 0, 1)
PRYX_EMPTY_VIEW_STATE(AudioClipEditorFrameViewState, "pryx::View::AudioClipEditorFrame", "acfv", 0, 1)
PRYX_EMPTY_VIEW_STATE(AudioClipEditorViewState, "pryx::View::AudioClipEditor", "aciv", 0, 1)
PRYX_EMPTY_VIEW_STATE(TrackEditorFrameViewState, "pryx::View::TrackEditorFrame", "tivw", 0, 1)
PRYX_EMPTY_VIEW_STATE(TrackEditorViewState, "pryx::View::TrackEditor", "rmns", 0, 1)
#undef PRYX_EMPTY_VIEW_STATE

// Which page the side panel shows.
struct SidePanelValue
{
    int32_t page = 1;
    pz::Result Exchange(pz::UlvoPersist::UlvoPersistDDX& ddx) { return ddx.Xfer(page); }
    bool IsValid() const { return page >= 0; }
    bool operator==(const SidePanelValue&) const = default;
};

class SidePanelViewState final
    : public BasicViewState<SidePanelViewState, SidePanelValue, pz::UlvoPersist::MakeChunkId("spvi"), 0, 1>
{
public:
    static constexpr const char* PersistClassName = "pryx::View::SidePanelView";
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

class TracksViewViewState final
    : public BasicViewState<TracksViewViewState, TracksViewValue, pz::UlvoPersist::MakeChunkId("trvw"), 1, 1>
{
public:
    static constexpr const char* PersistClassName = "pryx::View::TracksView";
};

// Where the lyrics prompter sits in its frame.
struct LyricsPrompterFrameValue
{
    double position = -0.5;
    pz::Result Exchange(pz::UlvoPersist::UlvoPersistDDX& ddx) { return ddx.Xfer(position); }
    bool IsValid() const { return std::isfinite(position); }
    bool operator==(const LyricsPrompterFrameValue&) const = default;
};

class LyricsPrompterFrameViewState final
    : public BasicViewState<LyricsPrompterFrameViewState, LyricsPrompterFrameValue, pz::UlvoPersist::MakeChunkId("lvvw"), 0, 1>
{
public:
    static constexpr const char* PersistClassName = "pryx::View::LyricsPrompterFrame";
};

// The main docking container's layout, kept here until the main component has its container: the
// "dcnt" chunk with one "dkin" record per docked view. Nothing checks the records against views
// yet; a container skips the type ids it does not know when it applies them.
struct DockingLayoutValue
{
    pz::View::Docking::DockingContainerViewState layout;
    pz::Result Exchange(pz::UlvoPersist::UlvoPersistDDX& ddx)
    {
        return pz::View::Docking::ExchangeDockingLayout(0, ddx, layout);
    }
    bool IsValid() const { return true; }
    bool operator==(const DockingLayoutValue&) const = default;
};

class DockingLayoutViewState final
    : public BasicViewState<DockingLayoutViewState, DockingLayoutValue, pz::View::Docking::DockingLayoutChunkId,
                            pz::View::Docking::DockingLayoutVersion, 1>
{
public:
    static constexpr const char* PersistClassName = pz::View::Docking::DockingLayoutPersistClassName;
};
} // namespace pryx::View

namespace pryx::View
{
// The layout states of the views, in the order the view controller exchanges them. The piano-roll
// controller keeps its own; the copy here stands for it while there is no piano-roll controller.
struct ViewStates
{
    MainComponentViewState mainComponent;
    DockingLayoutViewState docking;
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
