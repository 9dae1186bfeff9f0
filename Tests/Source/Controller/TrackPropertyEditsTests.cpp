// Property edits of tracks through the undo manager: every action restores exactly what it
// replaced, fails without a trace on a missing track, and the colour and image edits spread over
// the track selection as one named undo step.
#include "Selection/SelectionTestSupport.h"

#include "Controller/Undo/PryxUndoManager.h"
#include "Controller/Undo/TrackPropertyActions.h"
#include "Model/TrackImageCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace
{
using namespace pryx;
using namespace pryx::test;

std::shared_ptr<juce::Drawable> MakeImage()
{
    auto image = std::make_shared<juce::DrawablePath>();
    juce::Path path;
    path.addRectangle(0.0f, 0.0f, 8.0f, 8.0f);
    image->setPath(path);
    return image;
}

struct TrackPropertyEdits : SelectionFixture
{
    TrackPropertyEdits()
    {
        a = Add(TrackType_Audio);
        b = Add(TrackType_Audio);
        c = Add(TrackType_Audio);
    }

    // All three colours, so an edit that leaves the middle or last one behind shows.
    std::string Colours(const juce::Uuid& id) const
    {
        const auto track = tracks.GetTrack(id);
        return juce::String::toHexString(static_cast<int>(track->GetColour(0))).toStdString() + "/"
               + juce::String::toHexString(static_cast<int>(track->GetSecondColour())).toStdString() + "/"
               + juce::String::toHexString(static_cast<int>(track->GetColour(1))).toStdString();
    }

    PryxUndoManager undo;
    std::shared_ptr<IPryxTrack> a, b, c;
};

// One property: how to give the track a known starting value, read it back, and make the action.
struct PropertyRow
{
    const char* name;
    std::function<void(TrackPropertyEdits&, const juce::Uuid&)> seed;
    std::function<std::string(TrackPropertyEdits&, const juce::Uuid&)> read;
    std::function<juce::UndoableAction*(TrackPropertyEdits&, const juce::Uuid&)> make;
};

std::vector<PropertyRow> PropertyRows()
{
    return {
        { "name", [](auto& t, const auto& id) { t.tracks.SetTrackName(id, "Drums"); },
          [](auto& t, const auto& id) { return t.tracks.GetTrackName(id).toStdString(); },
          [](auto& t, const auto& id) { return new UndoableSetTrackName(t.tracks, id, "Lead \xc3\xa9 Vox"); } },
        // The colour edits always write first = last around the grey middle, so start from that form.
        { "colour", [](auto& t, const auto& id) { t.tracks.SetTrackColors(id, 0xFF102030, 0xFFC8C8C8, 0xFF102030); },
          [](auto& t, const auto& id) { return t.Colours(id); },
          [](auto& t, const auto& id) { return new UndoableSetTrackColor(t.tracks, id, 0xFFAA0000); } },
        { "image", [](auto& t, const auto& id) { t.tracks.ReplaceTrackImage(id, MakeImage()); },
          [](auto& t, const auto& id) { return std::to_string(reinterpret_cast<uintptr_t>(t.tracks.GetTrackImage(id).get())); },
          [](auto& t, const auto& id) { return new UndoableSetTrackIcon(t.tracks, id, MakeImage()); } },
        { "mute", [](auto& t, const auto& id) { t.tracks.SetTrackMute(id, true); },
          [](auto& t, const auto& id) { return std::to_string(t.tracks.IsTrackMuted(id)); },
          [](auto& t, const auto& id) { return new UndoableSetTrackMute(t.tracks, id, false); } },
        { "solo", [](auto& t, const auto& id) { t.tracks.SetTrackSolo(id, false); },
          [](auto& t, const auto& id) { return std::to_string(t.tracks.IsTrackSoloed(id)); },
          [](auto& t, const auto& id) { return new UndoableSetTrackSolo(t.tracks, id, true); } },
        { "arm", [](auto& t, const auto& id) { t.tracks.SetTrackArmed(id, false); },
          [](auto& t, const auto& id) { return std::to_string(t.tracks.IsTrackArmed(id)); },
          [](auto& t, const auto& id) { return new UndoableSetTrackArm(t.tracks, id, true); } },
        { "input echo", [](auto& t, const auto& id) { t.tracks.SetTrackInputEcho(id, 1); },
          [](auto& t, const auto& id) { return std::to_string(t.tracks.GetTrackInputEcho(id)); },
          [](auto& t, const auto& id) { return new UndoableSetTrackInputEcho(t.tracks, id, 2); } },
    };
}

TEST_F(TrackPropertyEdits, EachEditUndoesAndRedoesToTheExactValues)
{
    for (const auto& row : PropertyRows())
    {
        SCOPED_TRACE(row.name);
        const auto id = b->GetId();
        row.seed(*this, id);
        const auto before = row.read(*this, id);
        const auto otherBefore = row.read(*this, a->GetId());

        undo.beginNewTransaction(row.name);
        ASSERT_TRUE(undo.perform(row.make(*this, id)));
        const auto after = row.read(*this, id);
        EXPECT_NE(after, before);

        EXPECT_TRUE(undo.undo());
        EXPECT_EQ(row.read(*this, id), before);
        EXPECT_TRUE(undo.redo());
        EXPECT_EQ(row.read(*this, id), after);
        EXPECT_TRUE(undo.undo());
        EXPECT_EQ(row.read(*this, id), before);
        EXPECT_EQ(row.read(*this, a->GetId()), otherBefore);
    }
}

TEST_F(TrackPropertyEdits, MissingTrackFailsPerformAndRecordsNothing)
{
    const juce::Uuid missing;
    for (const auto& row : PropertyRows())
    {
        SCOPED_TRACE(row.name);
        undo.beginNewTransaction(row.name);
        EXPECT_FALSE(undo.perform(row.make(*this, missing)));
        EXPECT_FALSE(undo.canUndo());
    }

    // Found-nothing for the setters' actions; the colour and image actions stop at the existence test.
    UndoableSetTrackName name(tracks, missing, "x");
    EXPECT_FALSE(name.perform());
    EXPECT_EQ(name.GetResult(), pz::Result_NotFound);
    UndoableSetTrackColor colour(tracks, missing, 0xFF00FF00);
    EXPECT_FALSE(colour.perform());
    EXPECT_EQ(colour.GetResult(), pz::Result_Error);
    UndoableSetTrackIcon icon(tracks, missing, MakeImage());
    EXPECT_FALSE(icon.perform());
    EXPECT_EQ(icon.GetResult(), pz::Result_Error);

    // No recorder to echo from on a bus.
    const auto bus = Add(TrackType_Bus);
    EXPECT_EQ(PerformUndoable<UndoableSetTrackInputEcho>(undo, pz::Result_Error, tracks, bus->GetId(), 1), pz::Result_Error);
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(TrackPropertyEdits, ColourEditLeavesGreyMiddleAndMatchingLastAlsoAfterUndo)
{
    tracks.SetTrackColors(a->GetId(), 0xFF111111, 0xFF222222, 0xFF333333);
    EXPECT_EQ(tracks.SetTrackColor(undo, nullptr, a->GetId(), 0xFF00AA00), pz::Result_Success);
    EXPECT_EQ(Colours(a->GetId()), "ff00aa00/ffc8c8c8/ff00aa00");
    EXPECT_EQ(undo.getUndoDescription(), "Set Track Color");
    undo.undo();
    EXPECT_EQ(Colours(a->GetId()), "ff111111/ffc8c8c8/ff111111");
}

TEST_F(TrackPropertyEdits, ColourAndImageSpreadOverTheSelectionOnlyFromASelectedTrack)
{
    const auto oldA = Colours(a->GetId());
    const auto oldB = Colours(b->GetId());
    const auto oldC = Colours(c->GetId());
    selection.SelectTracks({ c->GetId(), a->GetId() }, ESelectionMode_Replace);

    // An unselected track is coloured alone.
    tracks.SetTrackColor(undo, &selection, b->GetId(), 0xFF0000FF);
    EXPECT_EQ(tracks.GetTrackColor(b->GetId(), 0), 0xFF0000FFu);
    EXPECT_EQ(Colours(a->GetId()), oldA);
    EXPECT_EQ(Colours(c->GetId()), oldC);

    // A selected one colours every selected track in one step.
    tracks.SetTrackColor(undo, &selection, c->GetId(), 0xFFFF0000);
    EXPECT_EQ(tracks.GetTrackColor(a->GetId(), 0), 0xFFFF0000u);
    EXPECT_EQ(tracks.GetTrackColor(c->GetId(), 0), 0xFFFF0000u);
    EXPECT_EQ(tracks.GetTrackColor(b->GetId(), 0), 0xFF0000FFu);
    juce::Array<const juce::UndoableAction*> step;
    undo.getActionsInCurrentTransaction(step);
    EXPECT_EQ(step.size(), 2);

    undo.undo();
    EXPECT_EQ(Colours(a->GetId()), oldA);
    EXPECT_EQ(Colours(c->GetId()), oldC);
    EXPECT_EQ(undo.getUndoDescription(), "Set Track Color");
    undo.undo();
    EXPECT_EQ(Colours(b->GetId()), oldB);

    const auto image = MakeImage();
    tracks.SetTrackImage(undo, &selection, a->GetId(), image);
    EXPECT_EQ(tracks.GetTrackImage(a->GetId()), image);
    EXPECT_EQ(tracks.GetTrackImage(c->GetId()), image);
    EXPECT_NE(tracks.GetTrackImage(b->GetId()), image);
    EXPECT_EQ(undo.getUndoDescription(), "Set Track Image");
}

TEST_F(TrackPropertyEdits, SwitchesAndNameRestoreTheValueReadWhenMade)
{
    const auto id = a->GetId();
    tracks.SetTrackName(id, "Original");
    undo.beginNewTransaction("Rename");
    undo.perform(new UndoableSetTrackName(tracks, id, "First"));
    undo.beginNewTransaction("Rename");
    undo.perform(new UndoableSetTrackName(tracks, id, "Second"));
    undo.undo();
    undo.undo();
    EXPECT_EQ(tracks.GetTrackName(id), "Original");

    // Made while unmuted; a direct change before perform does not move what undo restores.
    tracks.SetTrackMute(id, false);
    auto* mute = new UndoableSetTrackMute(tracks, id, true);
    tracks.SetTrackMute(id, true);
    undo.beginNewTransaction("Mute");
    undo.perform(mute);
    undo.undo();
    EXPECT_FALSE(tracks.IsTrackMuted(id));
}
TEST_F(TrackPropertyEdits, DirectPropertiesAndTheirDefaultsForAMissingTrack)
{
    const auto id = a->GetId();
    a->SetNumberText("3");
    tracks.SetTrackName(id, "Lead Vox 2.1");
    EXPECT_EQ(tracks.GetTrackDisplayName(id, true, false), "3 Lead Vox 2.1");
    EXPECT_EQ(tracks.GetTrackDisplayName(id, false, false), "Lead Vox 2.1");
    EXPECT_EQ(tracks.GetTrackDisplayName(id, true, true), "3-Lead-Vox-2-1");
    EXPECT_EQ(tracks.GetTrackNumberText(id), "3");

    for (const auto& [asked, stored] : std::vector<std::pair<int32_t, int32_t>> { { 10, 24 }, { 2000, 960 }, { 100, 100 }, { -5, 24 } })
    {
        SCOPED_TRACE(asked);
        EXPECT_EQ(tracks.SetTrackHeight(id, asked), pz::Result_Success);
        EXPECT_EQ(tracks.GetTrackHeight(id), stored);
        EXPECT_EQ(a->GetHeight(true), stored);
    }
    EXPECT_NE(tracks.GetTrackVolumeParameter(id), nullptr);
    EXPECT_NE(tracks.GetTrackMuteParameter(id), nullptr);

    const juce::Uuid missing;
    EXPECT_EQ(tracks.GetTrackHeight(missing), 64);
    EXPECT_EQ(tracks.GetTrackColor(missing, 0), 0xFFC8C8C8u);
    EXPECT_EQ(tracks.GetTrackName(missing), "");
    EXPECT_EQ(tracks.GetTrackDisplayName(missing, true, true), "");
    EXPECT_EQ(tracks.GetTrackImage(missing), nullptr);
    EXPECT_EQ(tracks.GetTrackVolumeParameter(missing), nullptr);
    EXPECT_EQ(tracks.GetTrackPhaseInvertParameter(missing), nullptr);
    for (const auto result : { tracks.SetTrackName(missing, "x"), tracks.SetTrackColors(missing, 1, 2, 3), tracks.ReplaceTrackImage(missing, MakeImage()),
                               tracks.SetTrackHeight(missing, 50), tracks.SetTrackMute(missing, true), tracks.SetTrackSolo(missing, true),
                               tracks.SetTrackArmed(missing, true), tracks.SetTrackInputEcho(missing, 1), tracks.SetFolderExpanded(id, true) })
        EXPECT_EQ(result, pz::Result_NotFound);
}

TEST_F(TrackPropertyEdits, FolderExpandedStateChangesOnlyOnFolders)
{
    const auto folder = Add(TrackType_Folder);
    for (const bool expanded : { false, true, false })
    {
        EXPECT_EQ(tracks.SetFolderExpanded(folder->GetId(), expanded), pz::Result_Success);
        EXPECT_EQ(tracks.IsFolderExpanded(folder->GetId()), expanded);
    }
    EXPECT_FALSE(tracks.IsFolderExpanded(a->GetId()));
}
TEST_F(TrackPropertyEdits, UndoAfterTheTrackWasRemoved)
{
    const auto id = b->GetId();
    UndoableSetTrackName name(tracks, id, "Renamed");
    UndoableSetTrackColor colour(tracks, id, 0xFF00FF00);
    UndoableSetTrackIcon icon(tracks, id, MakeImage());
    UndoableSetTrackMute mute(tracks, id, true);
    ASSERT_TRUE(name.perform() && colour.perform() && icon.perform() && mute.perform());
    ASSERT_EQ(f.project->RemoveTrack(id), pz::Result_Success);

    // The setters' actions report the missing track; colour and image have nothing to put back.
    EXPECT_FALSE(name.undo());
    EXPECT_FALSE(mute.undo());
    EXPECT_TRUE(colour.undo());
    EXPECT_TRUE(icon.undo());
    EXPECT_FALSE(colour.perform());
    EXPECT_EQ(colour.GetResult(), pz::Result_Error);
}
TEST_F(TrackPropertyEdits, NoteHeightIsKeptOnMidiTracksOnlyAndMeterFlagsOnTracks)
{
    const auto midi = Add(TrackType_Instrument);
    tracks.SetPianoRollNoteHeight(midi->GetId(), 14);
    EXPECT_EQ(tracks.GetPianoRollNoteHeight(midi->GetId()), 14);
    tracks.SetPianoRollNoteHeight(a->GetId(), 14);
    EXPECT_EQ(tracks.GetPianoRollNoteHeight(a->GetId()), tracks.GetPianoRollNoteHeight(juce::Uuid()));

    tracks.SetTrackMeterFlags(a->GetId(), 5);
    EXPECT_EQ(tracks.GetTrackMeterFlags(a->GetId()), 5);
    EXPECT_EQ(a->GetMeterFlags(), 5);
}
class TrackHints final : public pz::Utils::Listener<ETrackChangeHint>
{
public:
    ~TrackHints() override { StopListeningAll(); }
    std::vector<std::pair<ETrackChangeHint, int>> received;

protected:
    void onNotification(const pz::Utils::Notification<ETrackChangeHint>& notification) override
    {
        const auto* value = std::any_cast<int>(&notification.data);
        received.emplace_back(notification.hint, value != nullptr ? *value : -1);
    }
};

TEST_F(TrackPropertyEdits, ListenersHearTheirTrackOnceAndMissingTracksSendNothing)
{
    TrackHints hints;
    tracks.AddTrackListener(a->GetId(), &hints);
    tracks.AddTrackListener(a->GetId(), &hints);
    tracks.AddTrackListener(juce::Uuid(), &hints);
    EXPECT_EQ(tracks.NotifyTrack(a->GetId(), ETrackChangeHint::MeterFlagsChanged, 7), pz::Result_Success);
    EXPECT_EQ(tracks.NotifyTrack(juce::Uuid(), ETrackChangeHint::MeterFlagsChanged, 8), pz::Result_Success);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(hints.received, (std::vector<std::pair<ETrackChangeHint, int>> { { ETrackChangeHint::MeterFlagsChanged, 7 } }));

    tracks.RemoveTrackListener(a->GetId(), &hints);
    tracks.NotifyTrack(a->GetId(), ETrackChangeHint::MeterFlagsChanged, 9);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(hints.received.size(), 1u);

    EXPECT_EQ(tracks.NotifyTrackChanged(a->GetId()), pz::Result_Success);
    source.project = nullptr;
    EXPECT_EQ(tracks.NotifyTrackChanged(a->GetId()), pz::Result_NotFound);
}
TEST_F(TrackPropertyEdits, DisplayImageRecoloursCompositesInTheTrackColour)
{
    auto composite = std::make_shared<juce::DrawableComposite>();
    auto* marked = new juce::DrawablePath();
    marked->setFill(juce::Colour(0xFF123456u));
    composite->addAndMakeVisible(marked);
    auto* outline = new juce::DrawablePath();
    outline->setFill(juce::Colour(0xFF000000u));
    composite->addAndMakeVisible(outline);
    tracks.ReplaceTrackImage(a->GetId(), composite);
    tracks.SetTrackColors(a->GetId(), 0xFF00AA00, 0xFFC8C8C8, 0xFF00AA00);

    EXPECT_EQ(tracks.GetTrackDisplayImage(a->GetId(), false), composite);
    const auto shown = tracks.GetTrackDisplayImage(a->GetId(), true);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown, composite);
    ASSERT_EQ(shown->getNumChildComponents(), 2);
    const auto fillOf = [](juce::Component* child) { return dynamic_cast<juce::DrawablePath*>(child)->getFill().colour.getARGB(); };
    EXPECT_EQ(fillOf(shown->getChildComponent(0)), 0xFF00AA00u);
    EXPECT_EQ(fillOf(shown->getChildComponent(1)), 0xFFC0C0C0u);
    // The stored image keeps its marker colours for the next colour.
    EXPECT_EQ(marked->getFill().colour.getARGB(), 0xFF123456u);

    const auto plain = MakeImage();
    tracks.ReplaceTrackImage(b->GetId(), plain);
    EXPECT_EQ(tracks.GetTrackDisplayImage(b->GetId(), true), plain);
    EXPECT_EQ(tracks.GetTrackDisplayImage(juce::Uuid(), true), nullptr);
}
TEST_F(TrackPropertyEdits, BuiltInFolderImageFollowsTheExpandedState)
{
    auto* cache = TrackImageCache::getInstance();
    ASSERT_NE(cache, nullptr);
    const auto collapsed = cache->GetIcon(29);
    const auto expanded = cache->GetIcon(30);
    ASSERT_TRUE(collapsed != nullptr && expanded != nullptr);
    ASSERT_NE(collapsed->getOutlineAsPath(), expanded->getOutlineAsPath());

    const auto folder = Add(TrackType_Folder);
    const auto outlineShown = [&] { return tracks.GetTrackDisplayImage(folder->GetId(), true)->getOutlineAsPath(); };
    tracks.ReplaceTrackImage(folder->GetId(), expanded);
    tracks.SetFolderExpanded(folder->GetId(), false);
    EXPECT_EQ(outlineShown(), collapsed->getOutlineAsPath());
    tracks.SetFolderExpanded(folder->GetId(), true);
    EXPECT_EQ(outlineShown(), expanded->getOutlineAsPath());
    tracks.ReplaceTrackImage(folder->GetId(), collapsed);
    EXPECT_EQ(outlineShown(), expanded->getOutlineAsPath());
}
} // namespace
