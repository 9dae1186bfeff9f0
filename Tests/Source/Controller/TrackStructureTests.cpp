// Changes of the track tree through the undo manager: undo and redo give back the very same track
// and folder objects with their ids, places, clips, outputs and selection; the engine mutex is
// held while the tree changes; a refused step records nothing.
#include "../Model/ProjectTestSupport.h"
#include "Selection/SelectionTestSupport.h"

#include "Controller/Undo/PryxUndoManager.h"
#include "Controller/Undo/TrackStructureActions.h"
#include "Model/TrackGroup.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <initializer_list>

namespace
{
using namespace pryx;
using namespace pryx::test;

using Ids = std::vector<juce::Uuid>;

struct TrackStructure : SelectionFixture
{
    TrackStructure()
    {
        tracks.SetStructureServices(&selection, &clips);
        clips.SetSelectionController(&selection);
        // The top level's default destination; it sits first at the top level.
        master = f.project->GetOrCreateMasterBus();
    }

    // Display order without the master bus.
    Ids Flat() const
    {
        Ids ids;
        for (const auto& track : f.project->GetAllTracks())
            if (track != master)
                ids.push_back(track->GetId());
        return ids;
    }
    static Ids IdsOf(std::initializer_list<std::shared_ptr<IPryxTrack>> list)
    {
        Ids ids;
        for (const auto& track : list)
            ids.push_back(track->GetId());
        return ids;
    }
    // The performed action's result, or the failure value when the manager refused it.
    template <typename Action, typename... Args>
    typename Action::ResultType Perform(const char* name, Args&&... args)
    {
        undo.beginNewTransaction(name);
        return PerformUndoable<Action>(undo, typename Action::ResultType {}, tracks, std::forward<Args>(args)...);
    }
    bool PerformAction(const char* name, juce::UndoableAction* action)
    {
        undo.beginNewTransaction(name);
        return undo.perform(action);
    }

    PryxUndoManager undo;
    std::shared_ptr<IPryxTrack> master;
};

// ---- adding ----

TEST_F(TrackStructure, AddedTrackComesBackAsTheSameObjectAtItsFirstPlace)
{
    const auto a = Add(TrackType_Audio);
    const auto folder = Add(TrackType_Folder);
    const auto inside = Add(TrackType_Audio, folder->GetId());

    struct Row
    {
        int32_t kind;
        int32_t index;
        bool inFolder;
        int32_t expectedIndex;
    };
    const std::vector<Row> rows {
        { TrackType_Audio, -1, false, 3 }, { TrackType_Instrument, 1, false, 1 }, { TrackType_Bus, -1, true, 1 },
        { TrackType_Folder, 0, true, 0 },  { TrackType_Audio, 1, true, 1 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.kind * 100 + row.index);
        const juce::Uuid parent = row.inFolder ? folder->GetId() : juce::Uuid::null();
        const auto added = Perform<UndoableAddTrack>("Add", row.kind, row.index, parent);
        ASSERT_NE(added, nullptr);
        const juce::Uuid id = added->GetId();
        EXPECT_EQ(added->GetType(), row.kind);
        EXPECT_EQ(tracks.GetParentId(id), parent);
        EXPECT_EQ(tracks.GetTrackIndex(id, true), row.expectedIndex);

        ASSERT_TRUE(undo.undo());
        EXPECT_FALSE(tracks.HasTrack(id));
        // Something else lands at the end meanwhile; redo still uses the place the track first got.
        const auto other = Add(TrackType_Audio, parent);
        ASSERT_TRUE(undo.redo());
        EXPECT_EQ(tracks.GetTrack(id), added);
        EXPECT_EQ(tracks.GetParentId(id), parent);
        EXPECT_EQ(tracks.GetTrackIndex(id, true), row.expectedIndex);

        // Leave the tree as it was for the next row.
        ASSERT_TRUE(undo.undo());
        ASSERT_EQ(tracks.RemoveTrack(other->GetId()), pz::Result_Success);
        undo.clearUndoHistory();
    }
    EXPECT_EQ(Flat(), IdsOf({ a, folder, inside }));
}

TEST_F(TrackStructure, AddedTrackKeepsItsClipsAcrossUndoAndRedo)
{
    const auto added = Perform<UndoableAddTrack>("Add Audio Track", TrackType_Audio, juce::Uuid::null());
    ASSERT_NE(added, nullptr);
    const auto clipId = AddAudioClip(added, 1.0, 2.0);
    ASSERT_TRUE(clips.IsClipRegistered(clipId));

    ASSERT_TRUE(undo.undo());
    EXPECT_FALSE(clips.IsClipRegistered(clipId));
    ASSERT_TRUE(undo.redo());
    EXPECT_TRUE(clips.IsClipRegistered(clipId));
    EXPECT_EQ(clips.GetClipTrackId(clipId), added->GetId());
    EXPECT_NE(clips.GetClip(clipId), nullptr);
}

TEST_F(TrackStructure, AddingAFolderSelectsItAloneOtherKindsLeaveTheSelection)
{
    const auto a = Add(TrackType_Audio);
    const auto clipId = AddAudioClip(a, 0.0, 1.0);
    selection.SelectTrack(a->GetId(), ESelectionMode_Replace);
    selection.SelectClip(clipId, ESelectionMode_Replace);

    for (const int32_t kind : { TrackType_Audio, TrackType_Instrument, TrackType_Bus })
        ASSERT_NE(tracks.AddTrack(kind, juce::Uuid::null(), juce::Uuid::null()), nullptr);
    EXPECT_EQ(Selected(), Ids { a->GetId() });
    EXPECT_FALSE(selection.GetClipSelection().GetUnkeyedItems().empty());

    const auto folder = tracks.AddTrack(TrackType_Folder, juce::Uuid::null(), juce::Uuid::null());
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(Selected(), Ids { folder->GetId() });
    EXPECT_TRUE(selection.GetClipSelection().GetUnkeyedItems().empty());
}

TEST_F(TrackStructure, AddRefusesATakenIdAndAnUnknownKindThrows)
{
    const auto a = Add(TrackType_Audio);
    EXPECT_EQ(tracks.AddTrack(TrackType_Audio, juce::Uuid::null(), a->GetId()), nullptr);
    EXPECT_EQ(tracks.InsertTrack(a), pz::Result_Duplicate);
    EXPECT_EQ(Flat(), IdsOf({ a }));
    EXPECT_THROW(tracks.AddTrack(3, juce::Uuid::null(), juce::Uuid::null()), std::runtime_error);
    EXPECT_EQ(TrackController::NormalizeTrackKind(2), 2);
    EXPECT_EQ(TrackController::NormalizeTrackKind(4), 0);
}

TEST_F(TrackStructure, UserAddIsOneNamedStepThatSelectsTheNewTrack)
{
    const auto a = Add(TrackType_Audio);
    selection.SelectTrack(a->GetId(), ESelectionMode_Replace);

    const auto added = PerformAddTrack(undo, tracks, TrackType_Audio, juce::Uuid::null());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(undo.getUndoDescription(), "Add Audio Track");
    EXPECT_EQ(Selected(), Ids { added->GetId() });
    EXPECT_EQ(f.project->GetCurrentTrackId(), added->GetId());

    ASSERT_TRUE(undo.undo());
    EXPECT_FALSE(tracks.HasTrack(added->GetId()));
    EXPECT_EQ(Selected(), Ids { a->GetId() });
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(tracks.GetTrack(added->GetId()), added);
    EXPECT_EQ(Selected(), Ids { added->GetId() });
    EXPECT_FALSE(undo.canRedo());
}

// ---- removing ----

TEST_F(TrackStructure, RemovedTrackReturnsWithPlaceSelectionCurrentTrackAndClips)
{
    const auto a = Add(TrackType_Audio);
    const auto b = Add(TrackType_Audio);
    const auto c = Add(TrackType_Audio);
    const auto clipId = AddAudioClip(b, 0.0, 1.0);
    selection.SelectTracks({ a->GetId(), b->GetId() }, ESelectionMode_Replace);
    ASSERT_EQ(f.project->GetCurrentTrackId(), b->GetId());

    ASSERT_TRUE(PerformAction("Remove Track", new UndoableRemoveTrack(tracks, b->GetId())));
    EXPECT_EQ(Flat(), IdsOf({ a, c }));
    EXPECT_EQ(Selected(), Ids { a->GetId() });
    EXPECT_EQ(f.project->GetCurrentTrackId(), a->GetId());
    EXPECT_FALSE(clips.IsClipRegistered(clipId));

    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(Flat(), IdsOf({ a, b, c }));
    EXPECT_EQ(tracks.GetTrack(b->GetId()), b);
    EXPECT_EQ(Selected(), IdsOf({ a, b }));
    EXPECT_EQ(f.project->GetCurrentTrackId(), b->GetId());
    EXPECT_TRUE(clips.IsClipRegistered(clipId));

    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(Flat(), IdsOf({ a, c }));
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(tracks.GetTrack(b->GetId()), b);
}

TEST_F(TrackStructure, RemovingASelectedTrackClearsTheTrackSelectionAnUnselectedOneKeepsIt)
{
    const auto a = Add(TrackType_Audio);
    const auto b = Add(TrackType_Audio);
    const auto c = Add(TrackType_Audio);
    selection.SelectTracks({ a->GetId(), b->GetId() }, ESelectionMode_Replace);
    ASSERT_EQ(tracks.RemoveTrack(c->GetId()), pz::Result_Success);
    EXPECT_EQ(Selected(), IdsOf({ a, b }));
    ASSERT_EQ(tracks.RemoveTrack(b->GetId()), pz::Result_Success);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(tracks.RemoveTrack(b->GetId()), pz::Result_Error);
}

TEST_F(TrackStructure, RemoveActionFailsWhenItsTrackIsGone)
{
    const auto a = Add(TrackType_Audio);
    const auto b = Add(TrackType_Audio);
    auto* stale = new UndoableRemoveTrack(tracks, b->GetId());
    ASSERT_EQ(tracks.RemoveTrack(b->GetId()), pz::Result_Success);
    EXPECT_FALSE(PerformAction("Remove Track", stale));
    EXPECT_FALSE(PerformAction("Remove Track", new UndoableRemoveTrack(tracks, juce::Uuid())));
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(Flat(), IdsOf({ a }));
}

TEST_F(TrackStructure, RemovingAFolderUnregistersClipsAtEveryDepth)
{
    const auto outer = Add(TrackType_Folder);
    const auto inner = Add(TrackType_Folder, outer->GetId());
    const auto audio = Add(TrackType_Audio, inner->GetId());
    const auto midi = Add(TrackType_Instrument, outer->GetId());
    const auto audioClip = AddAudioClip(audio, 0.0, 1.0);
    const auto midiClip = AddMidiClip(midi, 0.0, 1.0);
    const auto before = Flat();
    // Nothing of the removed tree stays selected.
    selection.SelectClip(midiClip, ESelectionMode_Replace);
    selection.SelectTimeRanges(audio->GetId(), { TimeRange { Secs(0.0), Secs(1.0) } }, ESelectionMode_Replace);
    ASSERT_FALSE(selection.GetClipSelection().GetUnkeyedItems().empty());
    ASSERT_FALSE(selection.GetSelectedTimeRanges().empty());

    ASSERT_TRUE(PerformAction("Remove Folder", new UndoableRemoveTrack(tracks, outer->GetId())));
    EXPECT_TRUE(Flat().empty());
    EXPECT_FALSE(clips.IsClipRegistered(audioClip));
    EXPECT_FALSE(clips.IsClipRegistered(midiClip));
    EXPECT_TRUE(selection.GetSelectedTimeRanges().empty());
    EXPECT_TRUE(selection.GetClipSelection().GetUnkeyedItems().empty());

    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(Flat(), before);
    EXPECT_EQ(clips.GetClipTrackId(audioClip), audio->GetId());
    EXPECT_EQ(clips.GetClipTrackId(midiClip), midi->GetId());
    EXPECT_EQ(tracks.GetTrack(inner->GetId()), inner);
}

TEST_F(TrackStructure, RecordedTrackIsTakenOutAndPutBack)
{
    const auto a = Add(TrackType_Audio);
    const auto take = Add(TrackType_Audio);
    const auto c = Add(TrackType_Audio);
    selection.SelectTrack(take->GetId(), ESelectionMode_Replace);

    undo.beginNewTransaction("Recording");
    EXPECT_EQ(PerformUndoable<UndoableAddTrackRespectively>(undo, std::shared_ptr<IPryxTrack>(), tracks, take), take);
    EXPECT_EQ(Flat(), IdsOf({ a, take, c }));
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(Flat(), IdsOf({ a, c }));
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(Flat(), IdsOf({ a, take, c }));
    EXPECT_EQ(tracks.GetTrack(take->GetId()), take);
    EXPECT_EQ(Selected(), Ids { take->GetId() });
}

// ---- moving ----

struct MoveTree : TrackStructure
{
    // A F{X Y} B
    MoveTree()
    {
        a = Add(TrackType_Audio);
        folder = Add(TrackType_Folder);
        x = Add(TrackType_Audio, folder->GetId());
        y = Add(TrackType_Audio, folder->GetId());
        b = Add(TrackType_Audio);
    }
    std::shared_ptr<IPryxTrack> a, folder, x, y, b;
};

TEST_F(MoveTree, MoveUndoRedoRestoresPlaceAndOutput)
{
    struct Row
    {
        const char* name;
        std::shared_ptr<IPryxTrack> track;
        std::shared_ptr<IPryxTrack> target;
        std::optional<uint32_t> index;
        Ids expected;
    };
    const std::vector<Row> rows {
        { "into folder at 1", a, folder, 1u, IdsOf({ folder, x, a, y, b }) },
        { "out to the top", x, nullptr, 0u, IdsOf({ x, a, folder, y, b }) },
        { "into folder at end", b, folder, std::nullopt, IdsOf({ a, folder, x, y, b }) },
        { "inside the folder", y, folder, 0u, IdsOf({ a, folder, y, x, b }) },
        { "later at the top", a, nullptr, 3u, IdsOf({ folder, x, y, b, a }) },
    };
    const auto original = Flat();
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const juce::Uuid id = row.track->GetId();
        const juce::Uuid target = row.target != nullptr ? row.target->GetId() : juce::Uuid::null();
        const juce::Uuid formerParent = tracks.GetParentId(id);
        const juce::Uuid formerOutput = tracks.GetTrackOutput(id);

        EXPECT_EQ(Perform<UndoableMoveTrack>("Move Track", id, target, row.index, true), pz::Result_Success);
        EXPECT_EQ(Flat(), row.expected);
        EXPECT_EQ(tracks.GetParentId(id), target);
        EXPECT_TRUE(tracks.IsTrackOutputToParent(id));

        ASSERT_TRUE(undo.undo());
        EXPECT_EQ(Flat(), original);
        EXPECT_EQ(tracks.GetParentId(id), formerParent);
        EXPECT_EQ(tracks.GetTrackOutput(id), formerOutput);
        EXPECT_TRUE(tracks.IsTrackOutputToParent(id));

        ASSERT_TRUE(undo.redo());
        EXPECT_EQ(Flat(), row.expected);
        ASSERT_TRUE(undo.undo());
        EXPECT_EQ(tracks.GetTrack(id), row.track);
    }
}

TEST_F(MoveTree, EveryTreeChangeRunsUnderTheEngineMutex)
{
    ProjectHintRecorder hints(*f.project, f.engineMutex);
    std::shared_ptr<IPryxTrack> grouped;
    ASSERT_EQ(tracks.MoveTrack(a->GetId(), folder->GetId(), std::nullopt, true), pz::Result_Success);
    ASSERT_EQ(tracks.GroupTracks({ b->GetId() }, grouped, std::nullopt, false), pz::Result_Success);
    ASSERT_EQ(tracks.UngroupFolder(folder->GetId(), true), pz::Result_Success);

    const auto tree = hints.TreeHints();
    ASSERT_GE(tree.size(), 9u);
    for (const auto& entry : tree)
        EXPECT_TRUE(entry.engineLocked) << "hint " << entry.hint;
}

TEST_F(MoveTree, MoveWaitsWhileAnotherThreadHoldsTheEngineMutex)
{
    // Every tree hint of the move must come after the other thread let go of the mutex.
    struct ReleaseWatch final : pz::Utils::Listener<EProjectChangeHint>
    {
        ReleaseWatch(Project& project, const std::atomic<bool>& flag) : released(flag) { StartListening(&project); }
        ~ReleaseWatch() override { StopListeningAll(); }
        void onNotification(const pz::Utils::Notification<EProjectChangeHint>&) override { seen.push_back(released.load()); }
        const std::atomic<bool>& released;
        std::vector<bool> seen;
    };
    std::atomic<bool> released { false };
    ReleaseWatch watch(*f.project, released);
    std::promise<void> locked;
    std::thread holder(
        [&]
        {
            std::scoped_lock hold(f.engineMutex);
            locked.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            released.store(true);
        });
    locked.get_future().wait();
    const pz::Result moved = tracks.MoveTrack(a->GetId(), folder->GetId(), 0u, true);
    holder.join();
    EXPECT_EQ(moved, pz::Result_Success);
    EXPECT_EQ(Flat(), IdsOf({ folder, a, x, y, b }));
    ASSERT_FALSE(watch.seen.empty());
    EXPECT_EQ(std::count(watch.seen.begin(), watch.seen.end(), false), 0);
}

TEST_F(MoveTree, MovingKeepsTheSelectionOfTheMovedTrack)
{
    selection.SelectTracks({ b->GetId(), a->GetId() }, ESelectionMode_Replace);
    ASSERT_EQ(tracks.MoveTrack(a->GetId(), folder->GetId(), std::nullopt, false), pz::Result_Success);
    EXPECT_EQ(Selected(), Ids { a->GetId() });
    ASSERT_EQ(tracks.MoveTrack(b->GetId(), folder->GetId(), std::nullopt, false), pz::Result_Success);
    EXPECT_EQ(Selected(), Ids { a->GetId() });
}

TEST_F(TrackStructure, FoldersNestAtMostThreeDeepOtherTracksFour)
{
    // F1{F2{F3{F4{}}}} and, at the top, G{H{}}, E{}, W{audio}, Z, bus.
    const auto f1 = Add(TrackType_Folder);
    const auto f2 = Add(TrackType_Folder, f1->GetId());
    const auto f3 = Add(TrackType_Folder, f2->GetId());
    const auto f4 = Add(TrackType_Folder, f3->GetId());
    const auto g = Add(TrackType_Folder);
    Add(TrackType_Folder, g->GetId());
    const auto e = Add(TrackType_Folder);
    const auto w = Add(TrackType_Folder);
    Add(TrackType_Audio, w->GetId());
    const auto z = Add(TrackType_Audio);
    const auto bus = Add(TrackType_Bus);

    struct Row
    {
        const char* name;
        std::shared_ptr<IPryxTrack> track, target;
        bool allowed;
    };
    const std::vector<Row> rows {
        { "track four deep", z, f4, true },
        { "folder four deep", e, f4, false },
        { "empty folder three deep", e, f3, true },
        { "folder whose folder would end four deep", g, f3, false },
        { "folder whose track would end four deep", w, f3, true },
        { "bus at any depth", bus, f4, true },
        { "folder into its own child", f1, f2, false },
        { "onto a track that is no folder", z, bus, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(tracks.CanMoveTrack(row.track->GetId(), row.target->GetId()), row.allowed);
        const auto before = Flat();
        if (!row.allowed)
        {
            EXPECT_EQ(tracks.MoveTrack(row.track->GetId(), row.target->GetId(), std::nullopt, true), pz::Result_Error);
            EXPECT_EQ(Flat(), before);
        }
    }
    EXPECT_TRUE(tracks.CanMoveTrack(f4->GetId(), juce::Uuid::null()));
}

// ---- grouping ----

TEST_F(TrackStructure, GroupingTakesDisplayOrderAndTheFirstTracksPlace)
{
    const auto a = Add(TrackType_Audio);
    const auto b = Add(TrackType_Audio);
    const auto c = Add(TrackType_Audio);
    const auto d = Add(TrackType_Audio);
    for (const auto& track : { b, c, d })
        tracks.SetTrackColors(track->GetId(), 0xFF3366AA, 0xFFC8C8C8, 0xFF3366AA);

    const auto folder = Perform<UndoableGroupTracks>("Move Track(s) to Folder", IdsOf({ d, b, c }), false, true);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(Flat(), IdsOf({ a, folder, b, c, d }));
    EXPECT_EQ(tracks.GetChildTrackIds(folder->GetId(), false), IdsOf({ b, c, d }));
    EXPECT_EQ(folder->GetColour(0), 0xFF3366AAu);
    EXPECT_EQ(folder->GetSecondColour(), 0xFFC8C8C8u);
    EXPECT_TRUE(tracks.IsFolderExpanded(folder->GetId()));
    EXPECT_EQ(Selected(), Ids { folder->GetId() });

    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(Flat(), IdsOf({ a, b, c, d }));
    for (const auto& track : { b, c, d })
        EXPECT_TRUE(tracks.IsTrackOutputToParent(track->GetId()));

    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(Flat(), IdsOf({ a, folder, b, c, d }));
    EXPECT_EQ(tracks.GetTrack(folder->GetId()), folder);
}

TEST_F(MoveTree, GroupingAFolderWithItsOwnTrackUndoesToTheFormerTree)
{
    const auto original = Flat();
    const auto group = Perform<UndoableGroupTracks>("Move Track(s) to Folder", IdsOf({ y, folder }), true, false);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(tracks.GetChildTrackIds(group->GetId(), false), IdsOf({ folder, y }));
    EXPECT_EQ(tracks.GetChildTrackIds(folder->GetId(), false), IdsOf({ x }));

    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(Flat(), original);
    EXPECT_EQ(tracks.GetChildTrackIds(folder->GetId(), false), IdsOf({ x, y }));
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(tracks.GetTrack(group->GetId()), group);
    EXPECT_EQ(tracks.GetChildTrackIds(group->GetId(), false), IdsOf({ folder, y }));
}

TEST_F(TrackStructure, MixedColoursKeepTheFoldersOwnColour)
{
    const auto parent = Add(TrackType_Folder);
    tracks.SetTrackColors(parent->GetId(), 0xFF11AA22, 0xFFC8C8C8, 0xFF11AA22);
    const auto a = Add(TrackType_Audio, parent->GetId());
    const auto b = Add(TrackType_Audio, parent->GetId());
    tracks.SetTrackColors(a->GetId(), 0xFF0000FF, 0xFFC8C8C8, 0xFF0000FF);
    tracks.SetTrackColors(b->GetId(), 0xFFFF0000, 0xFFC8C8C8, 0xFFFF0000);

    std::shared_ptr<IPryxTrack> folder;
    ASSERT_EQ(tracks.GroupTracks(IdsOf({ a, b }), folder, std::nullopt, false), pz::Result_Success);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(tracks.GetParentId(folder->GetId()), parent->GetId());
    EXPECT_EQ(folder->GetColour(0), 0xFF11AA22u);
}

TEST_F(TrackStructure, GroupingReroutesOnlyDefaultOutputsAndUndoRestoresEveryOutput)
{
    for (const bool reRouteAll : { false, true })
    {
        SCOPED_TRACE(reRouteAll);
        const auto bus = Add(TrackType_Bus);
        const auto a = Add(TrackType_Audio);
        const auto b = Add(TrackType_Audio);
        const auto c = Add(TrackType_Audio);
        ASSERT_EQ(tracks.SetTrackOutput(c->GetId(), bus->GetId(), 0), pz::Result_Success);
        const Ids before { tracks.GetTrackOutput(a->GetId()), tracks.GetTrackOutput(b->GetId()), tracks.GetTrackOutput(c->GetId()) };
        ASSERT_EQ(before[2], bus->GetId());

        const auto folder = Perform<UndoableGroupTracks>("Move Track(s) to Folder", IdsOf({ a, b, c }), reRouteAll, false);
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(tracks.GetTrackOutput(a->GetId()), folder->GetId());
        EXPECT_EQ(tracks.GetTrackOutput(b->GetId()), folder->GetId());
        EXPECT_EQ(tracks.GetTrackOutput(c->GetId()), reRouteAll ? folder->GetId() : bus->GetId());

        ASSERT_TRUE(undo.undo());
        EXPECT_EQ(Ids({ tracks.GetTrackOutput(a->GetId()), tracks.GetTrackOutput(b->GetId()), tracks.GetTrackOutput(c->GetId()) }), before);
        EXPECT_FALSE(tracks.HasTrack(folder->GetId()));
        undo.clearUndoHistory();
        for (const auto& track : { bus, a, b, c })
            tracks.RemoveTrack(track->GetId());
    }
}

TEST_F(TrackStructure, OutputEditPutsBackTheRoutingThatHeldWhenItWasPerformed)
{
    const auto a = Add(TrackType_Audio);
    const auto first = Add(TrackType_Bus);
    const auto second = Add(TrackType_Bus);
    const juce::Uuid original = tracks.GetTrackOutput(a->GetId());

    EXPECT_EQ(Perform<UndoableSetTrackOutput>("Change Output", a->GetId(), first->GetId(), 0), pz::Result_Success);
    EXPECT_EQ(tracks.GetTrackOutput(a->GetId()), first->GetId());
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(tracks.GetTrackOutput(a->GetId()), original);

    // Changed outside the history: the redo records this routing as the one to go back to.
    ASSERT_EQ(tracks.SetTrackOutput(a->GetId(), second->GetId(), 0), pz::Result_Success);
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(tracks.GetTrackOutput(a->GetId()), first->GetId());
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(tracks.GetTrackOutput(a->GetId()), second->GetId());

    EXPECT_FALSE(PerformAction("Change Output", new UndoableSetTrackOutput(tracks, juce::Uuid(), first->GetId(), 0)));
}

TEST_F(TrackStructure, GroupingNothingGroupableChangesNothing)
{
    const auto a = Add(TrackType_Audio);
    std::shared_ptr<IPryxTrack> folder;
    EXPECT_EQ(tracks.GroupTracks({}, folder, std::nullopt, false), pz::Result_NotFound);
    EXPECT_EQ(tracks.GroupTracks({ juce::Uuid() }, folder, std::nullopt, false), pz::Result_NotFound);
    EXPECT_EQ(tracks.GroupTracks({ a->GetId(), juce::Uuid::null() }, folder, std::nullopt, false), pz::Result_NotFound);
    EXPECT_EQ(folder, nullptr);
    EXPECT_EQ(Flat(), IdsOf({ a }));
    EXPECT_EQ(Perform<UndoableGroupTracks>("Move Track(s) to Folder", Ids { juce::Uuid() }, true, false), nullptr);
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(MoveTree, GroupingRaisesTheEditFlagAndPutsItBack)
{
    struct FlagWatch final : pz::Utils::Listener<EProjectChangeHint>
    {
        explicit FlagWatch(Project& project) : graph(project.GetProcessorGraph()) { StartListening(&project); }
        ~FlagWatch() override { StopListeningAll(); }
        void onNotification(const pz::Utils::Notification<EProjectChangeHint>&) override
        {
            raisedEverywhere = raisedEverywhere && graph->GetSoloSuspension().load();
            ++count;
        }
        std::shared_ptr<IProcessorGraph> graph;
        bool raisedEverywhere = true;
        int count = 0;
    } watch(*f.project);

    ASSERT_NE(Perform<UndoableGroupTracks>("Move Track(s) to Folder", IdsOf({ a, b }), false, false), nullptr);
    EXPECT_GT(watch.count, 0);
    EXPECT_TRUE(watch.raisedEverywhere);
    EXPECT_FALSE(f.graph->GetSoloSuspension().load());
}

// ---- dissolving ----

TEST_F(MoveTree, DissolvedFolderReturnsAsTheSameObjectAroundTheSameTracks)
{
    tracks.SetFolderExpanded(folder->GetId(), true);
    tracks.SetTrackColors(folder->GetId(), 0xFF00FF00, 0xFFC8C8C8, 0xFF00FF00);
    for (const auto& child : { x, y })
        tracks.SetTrackColors(child->GetId(), 0xFF123123, 0xFFC8C8C8, 0xFF123123);
    const auto original = Flat();

    EXPECT_EQ(Perform<UndoableUngroupTracks>("Remove Folder", folder->GetId()), pz::Result_Success);
    EXPECT_EQ(Flat(), IdsOf({ a, x, y, b }));
    EXPECT_EQ(Selected(), Ids { x->GetId() });
    EXPECT_TRUE(tracks.IsTrackOutputToParent(x->GetId()));

    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(Flat(), original);
    EXPECT_EQ(tracks.GetTrack(folder->GetId()), folder);
    EXPECT_EQ(tracks.GetChildTrackIds(folder->GetId(), false), IdsOf({ x, y }));
    EXPECT_TRUE(tracks.IsFolderExpanded(folder->GetId()));
    EXPECT_EQ(folder->GetColour(0), 0xFF00FF00u);
    EXPECT_TRUE(tracks.IsTrackOutputToParent(x->GetId()));

    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(Flat(), IdsOf({ a, x, y, b }));
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(Flat(), original);
}

TEST_F(MoveTree, DissolvingAnEmptyFolderRemovesItAndUndoPutsItBack)
{
    const auto empty = Add(TrackType_Folder);
    selection.SelectTrack(a->GetId(), ESelectionMode_Replace);
    EXPECT_EQ(Perform<UndoableUngroupTracks>("Remove Folder", empty->GetId()), pz::Result_Success);
    EXPECT_FALSE(tracks.HasTrack(empty->GetId()));
    EXPECT_TRUE(Selected().empty());
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(Flat(), IdsOf({ a, folder, x, y, b, empty }));
    EXPECT_EQ(tracks.GetTrack(empty->GetId()), empty);
    EXPECT_EQ(tracks.UngroupFolder(a->GetId(), true), pz::Result_NotFound);
}

// ---- order snapshot ----

TEST_F(MoveTree, OrderSnapshotRestoresOrderOnlyForTheSameTracks)
{
    const auto original = Flat();
    UndoableSaveRestoreTrackOrder snapshot(tracks);
    ASSERT_TRUE(snapshot.perform());
    ASSERT_EQ(f.project->MoveTrack(b->GetId(), juce::Uuid::null(), 0u, false), pz::Result_Success);
    ASSERT_EQ(f.project->MoveTrack(y->GetId(), folder->GetId(), 0u, false), pz::Result_Success);
    ASSERT_NE(Flat(), original);
    EXPECT_TRUE(snapshot.undo());
    EXPECT_EQ(Flat(), original);

    ASSERT_TRUE(snapshot.perform());
    ASSERT_EQ(f.project->MoveTrack(b->GetId(), juce::Uuid::null(), 0u, false), pz::Result_Success);
    Add(TrackType_Audio);
    const auto changed = Flat();
    EXPECT_FALSE(snapshot.undo());
    EXPECT_EQ(Flat(), changed);
}
} // namespace
