// Cutting a track's clips at one or two times and clearing what lies under a clip: the cuts give
// the expected pieces, a failure changes nothing, and undo/redo bring back the very same piece
// objects with their ids.
#include "ClipActionTestSupport.h"

#include "Controller/Undo/ClipActions.h"
#include "Controller/Undo/ClipSplitActions.h"

namespace
{
using namespace pryx;
using namespace pryx::test;

using Layout_t = std::vector<std::pair<double, double>>;

struct ClipSplits : ClipActionFixture
{
    ClipSplits()
    {
        audio = Add(TrackType_Audio);
        midi = Add(TrackType_Instrument);
    }

    bool Split(const std::shared_ptr<IPryxTrack>& track, double first, double second, std::vector<juce::Uuid> excluded = {},
               ClipSplitRecord* record = nullptr)
    {
        undo.beginNewTransaction("Split Clips");
        return undo.perform(new UndoableSplitTrackClips(tracks, clips, track->GetId(), Secs(first), Secs(second),
                                                        std::move(excluded), record));
    }

    // Every clip object of the track by id; held, so a freed object's address cannot come back.
    std::map<juce::Uuid, std::shared_ptr<MediaClip>> Objects(const std::shared_ptr<IPryxTrack>& track) const
    {
        std::map<juce::Uuid, std::shared_ptr<MediaClip>> result;
        for (const auto& clip : tracks.GetTrackClips(track->GetId()))
            result[clip->GetId()] = clip;
        return result;
    }

    static void ExpectLayout(const Layout_t& actual, const Layout_t& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_NEAR(actual[i].first, expected[i].first, 1e-9) << "clip " << i;
            EXPECT_NEAR(actual[i].second, expected[i].second, 1e-9) << "clip " << i;
        }
    }

    std::shared_ptr<IPryxTrack> audio, midi;
};

TEST_F(ClipSplits, AudioClipCutAtOneOrTwoTimes)
{
    struct Row
    {
        const char* name;
        double first, second;
        Layout_t expected;
    };
    const std::vector<Row> rows {
        { "one time", 2.0, 2.0, { { 1.0, 2.0 }, { 2.0, 5.0 } } },
        { "two times", 2.0, 3.0, { { 1.0, 2.0 }, { 2.0, 3.0 }, { 3.0, 5.0 } } },
        { "two times reversed", 3.0, 2.0, { { 1.0, 2.0 }, { 2.0, 3.0 }, { 3.0, 5.0 } } },
        { "one inside", 0.5, 4.0, { { 1.0, 4.0 }, { 4.0, 5.0 } } },
        { "at the start", 1.0, 1.0, { { 1.0, 5.0 } } },
        { "at the end", 5.0, 5.0, { { 1.0, 5.0 } } },
        { "outside", 6.0, 7.0, { { 1.0, 5.0 } } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto track = Add(TrackType_Audio);
        const auto id = AddAudio(track, 1.0, 5.0);
        ClipSplitRecord record;
        ASSERT_TRUE(Split(track, row.first, row.second, {}, &record));
        ExpectLayout(Layout(track), row.expected);
        EXPECT_EQ(record.size(), row.expected.size() > 1 ? 1u : 0u);
        if (!record.empty())
        {
            EXPECT_EQ(record.begin()->first, id);
            EXPECT_NEAR(Seconds(record.begin()->second.endBeforeSplit), 5.0, 1e-9);
            EXPECT_EQ(record.begin()->second.pieceIds.size(), row.expected.size() - 1);
        }
    }
}

TEST_F(ClipSplits, UndoAndRedoRestoreTheSamePieceObjectsAndIds)
{
    const auto id = AddAudio(audio, 1.0, 5.0);
    const auto original = clips.GetClip(id);
    ASSERT_TRUE(Split(audio, 2.0, 3.0));
    const auto afterSplit = Objects(audio);
    ASSERT_EQ(afterSplit.size(), 3u);

    ASSERT_TRUE(undo.undo());
    ExpectLayout(Layout(audio), { { 1.0, 5.0 } });
    EXPECT_EQ(clips.GetClip(id), original);

    for (int pass = 0; pass < 2; ++pass)
    {
        ASSERT_TRUE(undo.redo());
        EXPECT_EQ(Objects(audio), afterSplit);
        ExpectLayout(Layout(audio), { { 1.0, 2.0 }, { 2.0, 3.0 }, { 3.0, 5.0 } });
        for (const auto& [pieceId, object] : afterSplit)
            EXPECT_EQ(clips.GetClipTrackId(pieceId), audio->GetId());
        ASSERT_TRUE(undo.undo());
        ExpectLayout(Layout(audio), { { 1.0, 5.0 } });
    }
}

TEST_F(ClipSplits, MidiClipPiecesMeetOneSampleApart)
{
    {
        const auto id = AddMidi(midi, 1.0, 5.0);
        ClipSplitRecord record;
        ASSERT_TRUE(Split(midi, 2.0, 2.0, {}, &record));
        ExpectLayout(Layout(midi), { { 1.0, 2.0 - OneSample }, { 2.0, 5.0 } });
        ASSERT_EQ(record.count(id), 1u);
        EXPECT_EQ(record[id].pieceIds.size(), 1u);
    }
    {
        const auto track = Add(TrackType_Instrument);
        AddMidi(track, 1.0, 5.0);
        ASSERT_TRUE(Split(track, 2.0, 3.0));
        ExpectLayout(Layout(track), { { 1.0, 2.0 - OneSample }, { 2.0, 3.0 }, { 3.0 + OneSample, 5.0 } });
        ASSERT_TRUE(undo.undo());
        ExpectLayout(Layout(track), { { 1.0, 5.0 } });
    }
}

TEST_F(ClipSplits, ExcludedClipsAreNeitherCutNorSaved)
{
    const auto kept = AddAudio(audio, 1.0, 5.0);
    AddAudio(audio, 6.0, 9.0);
    ASSERT_TRUE(Split(audio, 3.0, 7.0, { kept }));
    ExpectLayout(Layout(audio), { { 1.0, 5.0 }, { 6.0, 7.0 }, { 7.0, 9.0 } });
}

// The second clip's file is gone: the first clip, already cut, is put back and nothing is recorded.
TEST_F(ClipSplits, AMissingAudioFileFailsTheWholeSplitWithNothingChanged)
{
    const auto first = AddAudio(audio, 1.0, 5.0);
    AddAudio(audio, 6.0, 9.0, "gone.wav");
    const auto before = Objects(audio);
    EXPECT_FALSE(Split(audio, 3.0, 7.0));
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(Objects(audio), before);
    ExpectLayout(Layout(audio), { { 1.0, 5.0 }, { 6.0, 9.0 } });
    EXPECT_EQ(clips.GetClipTrackId(first), audio->GetId());
}

TEST_F(ClipSplits, MissingTrackFails)
{
    undo.beginNewTransaction("Split Clips");
    EXPECT_FALSE(undo.perform(new UndoableSplitTrackClips(tracks, clips, juce::Uuid(), Secs(1.0), Secs(1.0))));
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(ClipSplits, SelectionAfterSplitFollowsTheSetting)
{
    const juce::Uuid cut, right, other, middle, last;
    ClipSplitRecord record;
    record[cut] = { Secs(5.0), { right } };
    record[other] = { Secs(9.0), { middle, last } };
    struct Row
    {
        int setting;
        std::set<juce::Uuid> expected;
    };
    for (const auto& row : { Row { 1, { cut, middle } }, Row { 2, { right, middle } }, Row { 3, { cut, right, middle } },
                             Row { 0, { middle } } })
    {
        SCOPED_TRACE(row.setting);
        std::set<juce::Uuid> selected;
        UndoableSplitTrackClips::CollectSplitClips(record, selected, row.setting);
        EXPECT_EQ(selected, row.expected);
    }
}

TEST_F(ClipSplits, ErasingOverlapsClearsWhatLayUnderAndUndoPutsItBack)
{
    const auto under = AddAudio(audio, 0.0, 10.0);
    const auto pasted = AddAudio(audio, 3.0, 5.0);
    const auto underObject = clips.GetClip(under);

    undo.beginNewTransaction("Paste Clips");
    ASSERT_TRUE(undo.perform(new UndoableEraseOverlappingClips(tracks, clips, pasted, true)));
    ExpectLayout(Layout(audio), { { 0.0, 3.0 }, { 3.0, 5.0 }, { 5.0, 10.0 } });
    EXPECT_DOUBLE_EQ(StartOf(pasted), 3.0);
    EXPECT_EQ(clips.GetClip(under), underObject);
    const auto erased = Objects(audio);

    ASSERT_TRUE(undo.undo());
    ExpectLayout(Layout(audio), { { 0.0, 10.0 }, { 3.0, 5.0 } });
    EXPECT_EQ(clips.GetClip(under), underObject);
    EXPECT_EQ(Objects(audio).size(), 2u);

    ASSERT_TRUE(undo.redo());
    for (const auto& [id, object] : Objects(audio))
        EXPECT_EQ(object, erased.at(id)) << (id == under ? "under" : id == pasted ? "pasted" : "piece") << " " << StartOf(id);
    EXPECT_EQ(Objects(audio), erased);
    ExpectLayout(Layout(audio), { { 0.0, 3.0 }, { 3.0, 5.0 }, { 5.0, 10.0 } });
}

TEST_F(ClipSplits, ErasingUnderAMidiClipRemovesTheCoveredPiece)
{
    AddMidi(midi, 0.0, 10.0);
    const auto pasted = AddMidi(midi, 4.0, 6.0);
    undo.beginNewTransaction("Paste Clips");
    ASSERT_TRUE(undo.perform(new UndoableEraseOverlappingClips(tracks, clips, pasted)));
    ExpectLayout(Layout(midi), { { 0.0, 4.0 - OneSample }, { 4.0, 6.0 }, { 6.0 + OneSample, 10.0 } });
    ASSERT_TRUE(undo.undo());
    ExpectLayout(Layout(midi), { { 0.0, 10.0 }, { 4.0, 6.0 } });
}

TEST_F(ClipSplits, ErasingUnderAClipWithoutRegionChangesNothing)
{
    const auto under = AddMidi(midi, 0.0, 10.0);
    const auto bare = clips.AddClipToTrack(midi->GetId(), std::make_shared<MidiClip>(juce::MidiMessageSequence {}),
                                           Time::MakeInvalid());
    ASSERT_FALSE(bare.isNull());
    const auto before = Objects(midi);
    undo.beginNewTransaction("Paste Clips");
    EXPECT_EQ(PerformUndoable<UndoableEraseOverlappingClips>(undo, pz::Result(pz::Result_Error), tracks, clips, bare, false),
              pz::Result_Success);
    EXPECT_EQ(Objects(midi), before);
    EXPECT_DOUBLE_EQ(StartOf(under), 0.0);
    EXPECT_DOUBLE_EQ(EndOf(under), 10.0);
}

TEST_F(ClipSplits, ErasingForAMissingClipIsRefused)
{
    undo.beginNewTransaction("Paste Clips");
    EXPECT_FALSE(undo.perform(new UndoableEraseOverlappingClips(tracks, clips, juce::Uuid())));
    EXPECT_FALSE(undo.perform(new UndoableEraseOverlappingClips(tracks, clips, juce::Uuid::null())));
    EXPECT_FALSE(undo.canUndo());
}
} // namespace
