// The MIDI clip: its "mclp" chunk, Standard MIDI File import and export, the content digest and
// the reload of a saved instrument track's clips.
#include "../Time/TimeTestSupport.h"
#include "ClipTestSupport.h"
#include "Model/ClipClock.h"
#include "Model/MidiClip.h"
#include "Model/MidiControllerTable.h"
#include "Model/MidiTrack.h"
#include "Time/TempoMap.h"
#include "TrackKindTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace pryx::test
{
namespace
{



std::set<std::string> EventKeys(const MidiClip& clip)
{
    std::set<std::string> keys;
    if (auto collection = clip.GetEventCollection())
        for (const auto& event : collection->getAllEvents())
            keys.insert(MidiEventKey(*event));
    return keys;
}

juce::MidiMessageSequence SampleSequence()
{
    juce::MidiMessageSequence s;
    s.addEvent(juce::MidiMessage(0x90, 60, 100, 0.0));
    s.addEvent(juce::MidiMessage(0x80, 60, 0, double(Q)));
    s.addEvent(juce::MidiMessage(0x91, 64, 90, double(Q / 2)));
    s.addEvent(juce::MidiMessage(0x81, 64, 0, double(3 * Q)));
    s.addEvent(juce::MidiMessage(0xB0, 7, 100, double(Q)));
    return s;
}

// (pitch, start ticks, length ticks, velocity) of every note of a file, in order.
using NoteRow = std::tuple<int, double, double, int>;
std::vector<NoteRow> NotesOfFile(const juce::File& file, short* division = nullptr)
{
    juce::FileInputStream in(file);
    juce::MidiFile midi;
    EXPECT_TRUE(midi.readFrom(in, true));
    if (division != nullptr)
        *division = midi.getTimeFormat();
    std::vector<NoteRow> rows;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* e : *midi.getTrack(t))
            if (e->message.isNoteOn() && e->noteOffObject != nullptr)
                rows.emplace_back(e->message.getNoteNumber(), e->message.getTimeStamp(),
                                  e->noteOffObject->message.getTimeStamp() - e->message.getTimeStamp(), e->message.getVelocity());
    std::sort(rows.begin(), rows.end(), [](const NoteRow& a, const NoteRow& b) { return std::get<1>(a) < std::get<1>(b); });
    return rows;
}

juce::MemoryBlock MidiFileBytes(const std::vector<juce::MidiMessageSequence>& tracks, short division)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(division);
    for (const auto& t : tracks)
        midi.addTrack(t);
    juce::MemoryOutputStream out;
    EXPECT_TRUE(midi.writeTo(out, 1));
    return out.getMemoryBlock();
}

// ---- Reading a file back with an independent reader ---------------------------------------------

struct FileEvent
{
    int track = 0;
    int64_t tick = 0;
    int64_t delta = 0;
    std::string type;
    std::string bytes; // hex, as in the track chunk after the delta time
};

struct ReadBack
{
    std::string failure; // empty when the reader took the whole file
    int format = -1;
    int division = 0;
    int tracks = 0;
    std::vector<FileEvent> events;
};

// The file as Debian's mido reads it (Tests/Support/midi_dump.py): a reader that shares no code
// with JUCE's and refuses what the format does not allow.
ReadBack ReadWithMido(const juce::File& file)
{
    ReadBack result;
    // Debian's own interpreter: python3-mido is installed for it, whatever python3 is first on PATH.
    const juce::File python("/usr/bin/python3");
    const auto script = juce::File(PRYX_SOURCE_DIR).getChildFile("Tests/Support/midi_dump.py");
    if (!python.existsAsFile())
    {
        result.failure = "/usr/bin/python3 is missing; tools/deps.sh installs it with python3-mido";
        return result;
    }
    juce::ChildProcess process;
    if (!process.start(juce::StringArray { python.getFullPathName(), "-W", "ignore", script.getFullPathName(), file.getFullPathName() },
                       juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        result.failure = "cannot start /usr/bin/python3";
        return result;
    }
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(30000);
    if (const auto code = process.getExitCode(); code != 0)
    {
        result.failure = (code == 2 ? "python3-mido is missing; tools/deps.sh installs it: " : "mido refused the file: ")
                         + output.trim().toStdString();
        return result;
    }
    for (const auto& line : juce::StringArray::fromLines(output.trim()))
    {
        const auto fields = juce::StringArray::fromTokens(line, " ", "");
        if (fields.size() == 4 && fields[0] == "header")
        {
            result.format = fields[1].getIntValue();
            result.division = fields[2].getIntValue();
            result.tracks = fields[3].getIntValue();
        }
        else if (fields.size() == 5)
            result.events.push_back({ fields[0].getIntValue(), fields[1].getLargeIntValue(), fields[2].getLargeIntValue(),
                                      fields[3].toStdString(), fields[4].toStdString() });
        else
            result.failure = "unexpected reader output: " + line.toStdString();
    }
    return result;
}

using TimedBytes = std::multiset<std::pair<int64_t, std::string>>;

// Every event of the file but the End-of-Track events, at its absolute tick.
TimedBytes ContentsOf(const ReadBack& file)
{
    TimedBytes contents;
    for (const auto& e : file.events)
        if (e.type != "end_of_track")
            contents.emplace(e.tick, e.bytes);
    return contents;
}

// What the clip holds, at its file ticks: its events and notes, then its controller automation.
TimedBytes ContentsOf(const MidiClip& clip)
{
    juce::MidiMessageSequence sequence;
    if (const auto collection = clip.GetEventCollection())
    {
        EXPECT_EQ(collection->exportToSequence(sequence, clip.GetTicksPerQuarter()), pz::Result_Success);
    }
    clip.AddControllerAutomationToSequence(sequence);
    TimedBytes contents;
    for (const auto* holder : sequence)
        contents.emplace(std::llround(holder->message.getTimeStamp()),
                         juce::String::toHexString(holder->message.getRawData(), holder->message.getRawDataSize(), 0).toStdString());
    return contents;
}

// Each track ends with its one End-of-Track event, and every delta time fits four bytes.
void ExpectWellFormedTracks(const ReadBack& file, const std::string& name)
{
    std::map<int, int> ends;
    std::map<int, size_t> lastOfTrack;
    for (size_t i = 0; i < file.events.size(); ++i)
    {
        const auto& e = file.events[i];
        EXPECT_LE(e.delta, 0x0FFFFFFF) << name << ": event " << i;
        EXPECT_GE(e.delta, 0) << name << ": event " << i;
        lastOfTrack[e.track] = i;
        if (e.type == "end_of_track")
            ++ends[e.track];
    }
    for (int t = 0; t < file.tracks; ++t)
    {
        EXPECT_EQ(ends[t], 1) << name << ": track " << t;
        ASSERT_TRUE(lastOfTrack.count(t) != 0) << name << ": track " << t << " is empty";
        EXPECT_EQ(file.events[lastOfTrack[t]].type, "end_of_track") << name << ": track " << t;
    }
}

int64_t EndOfTrackTick(const ReadBack& file)
{
    for (const auto& e : file.events)
        if (e.type == "end_of_track")
            return e.tick;
    return -1;
}

bool HoldsEndOfTrack(const MidiClip& clip)
{
    if (const auto collection = clip.GetEventCollection())
        for (const auto& event : collection->getAllEvents())
            for (const auto& message : event->GetMessages())
                if (message.isEndOfTrackMetaEvent())
                    return true;
    return false;
}

juce::File Fixture(const char* name)
{
    return juce::File(PRYX_SOURCE_DIR).getChildFile("Tests/Source/Model/Fixtures").getChildFile(name);
}

class MidiClipFileTest : public ::testing::Test
{
protected:
    juce::File Write(const juce::String& name, const juce::MemoryBlock& bytes)
    {
        auto file = folder.getChildFile(name);
        EXPECT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
        return file;
    }

    void SetUp() override { ASSERT_TRUE(folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    InstalledClock clock;
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("midiclip", "");
};
} // namespace

TEST(MidiClipPersist, RoundTripKeepsEventsChannelAndResolution)
{
    InstalledClock clock;
    MidiClip clip(SampleSequence());
    clip.SetChannel(5);
    clip.AddRegion(Ticks(0), Ticks(0), Ticks(3840), Time::MakeInvalid());
    const auto parameter = clip.GetControllerParameter(UPID(4, 7, 0, 7));
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(clip.GetControllerParameter(parameter->GetUPID()), parameter);
    EXPECT_EQ(clip.GetControllerParameter(UPID(3, 7, 0, 7)), nullptr);
    Automation volume(parameter);
    volume.AddNode(Q, 0.5, 1.0, true);
    volume.AddNode(2 * Q, 1.0, 1.0, true);
    ASSERT_EQ(clip.UpdateAutomation(volume), pz::Result_Success);
    const auto bytes = SaveChunk(*clip.GetPersistObject());
    EXPECT_NE(FindChunkId(bytes, "mclp"), std::string::npos);
    EXPECT_NE(FindChunkId(bytes, "autc"), std::string::npos);
    EXPECT_NE(FindChunkId(bytes, "mdcl"), std::string::npos);

    MidiClip loaded;
    ASSERT_EQ(LoadChunk(*loaded.GetPersistObject(), bytes), pz::Result_Success);
    EXPECT_EQ(loaded.GetId(), clip.GetId());
    EXPECT_EQ(loaded.GetChannel(), 5);
    EXPECT_EQ(loaded.GetTicksPerQuarter(), 960.0);
    EXPECT_EQ(loaded.GetRegionCount(), 1);
    EXPECT_EQ(EventKeys(loaded), EventKeys(clip));
    EXPECT_EQ(loaded.GetEventCollection()->getNoteCount(), 2);
    EXPECT_EQ(loaded.GetSourceLength(), Time::FromUTicks(3 * Q));
    for (const auto& note : loaded.GetEventCollection()->getNotes())
        EXPECT_EQ(note->GetClipId(), loaded.GetId());
    const auto reloaded = loaded.GetAutomation(parameter->GetUPID());
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetNodes(), volume.GetNodes());
    ASSERT_NE(reloaded->GetParameter(), nullptr);
    EXPECT_EQ(reloaded->GetParameter(), loaded.GetControllerParameter(parameter->GetUPID()));
    EXPECT_EQ(SaveChunk(*loaded.GetPersistObject()), bytes);
}

TEST(MidiClipPersist, DamagedChunksFailWithoutCrashing)
{
    InstalledClock clock;
    MidiClip clip(SampleSequence());
    const auto bytes = SaveChunk(*clip.GetPersistObject());
    for (size_t length = 0; length < bytes.size(); length += 7)
    {
        MidiClip loaded;
        EXPECT_NE(LoadChunk(*loaded.GetPersistObject(), std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length))),
                  pz::Result_Success)
            << length;
    }
    // Every single damaged byte either loads or fails cleanly.
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        auto damaged = bytes;
        damaged[i] ^= 0xFF;
        MidiClip loaded;
        (void)LoadChunk(*loaded.GetPersistObject(), damaged);
    }
    // A stored version this build does not know is refused.
    auto newer = bytes;
    const auto at = FindChunkId(newer, "mclp");
    ASSERT_NE(at, std::string::npos);
    newer[at + 4] = 1; // the version follows the id
    MidiClip loaded;
    EXPECT_NE(LoadChunk(*loaded.GetPersistObject(), newer), pz::Result_Success);
}

TEST(MidiClip, ControllerMessages)
{
    const UPID bend(4, 7, 0, -2);
    const UPID pressure(4, 7, 0, -1);
    const UPID volume(4, 7, 0, 7);
    const UPID bad(4, 7, 0, 200);
    struct Case
    {
        UPID upid;
        int channel;
        int value;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases {
        { bend, 1, 0, { 0xE0, 0x00, 0x40 } },    { bend, 1, -8192, { 0xE0, 0x00, 0x00 } },
        { bend, 1, 8191, { 0xE0, 0x7F, 0x7F } }, { pressure, 16, 100, { 0xDF, 0x64 } },
        { volume, 1, 130, { 0xB0, 0x07, 0x02 } }, { bad, 1, 5, { 0xF0, 0xF7 } },
        { volume, 0, 1, { 0xB0, 0x07, 0x01 } },  { volume, 17, 1, { 0xBF, 0x07, 0x01 } },
    };
    for (const auto& c : cases)
    {
        const auto m = MakeControllerMessage(c.upid, c.channel, c.value);
        EXPECT_EQ(std::vector<uint8_t>(m.getRawData(), m.getRawData() + m.getRawDataSize()), c.bytes) << c.upid.index2 << " " << c.value;
    }
}

TEST(MidiClip, StretchForwardThenBackRestoresEveryTime)
{
    InstalledClock clock;
    MidiClip clip(SampleSequence());
    clip.AddRegion(Ticks(0), Ticks(0), Ticks(3840), Time::MakeInvalid());
    const auto original = clip.GetEventCollection();
    const auto before = EventKeys(clip);

    clip.StretchEvents(2.0, 480.0, int64_t(0), false);
    EXPECT_EQ(clip.GetEventCollection()->getNoteAt(60, 480)->GetTimeValue(), 480.0);
    EXPECT_EQ(clip.GetEventCollection()->getNoteAt(60, 480)->GetNoteOffTime(), 2.0 * Q + 480);
    EXPECT_EQ(clip.GetRegionDataLength(0), Ticks(7680));
    EXPECT_EQ(original->getNoteAt(60, 0)->GetNoteOffTime(), double(Q)); // the replaced collection is untouched

    clip.StretchEvents(0.5, 480.0, int64_t(0), true);
    EXPECT_EQ(EventKeys(clip), before);
}

TEST(MidiClip, CopiesHaveTheirOwnEventsAndParameters)
{
    InstalledClock clock;
    MidiClip clip(SampleSequence());
    clip.SetChannel(4);
    const auto parameter = clip.GetControllerParameter(UPID(4, 7, 0, 1));
    Automation modulation(parameter);
    modulation.AddNode(Q, 0.25, 1.0, true);
    ASSERT_EQ(clip.UpdateAutomation(modulation), pz::Result_Success);

    MidiClip copy(clip);
    EXPECT_NE(copy.GetId(), clip.GetId());
    EXPECT_EQ(copy.GetChannel(), 4);
    EXPECT_EQ(EventKeys(copy), EventKeys(clip));
    EXPECT_NE(copy.GetEventCollection(), clip.GetEventCollection());
    for (const auto& note : copy.GetEventCollection()->getNotes())
        EXPECT_EQ(note->GetClipId(), copy.GetId());
    const auto copied = copy.GetAutomation(parameter->GetUPID());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetNodes(), modulation.GetNodes());
    EXPECT_NE(copied->GetParameter(), parameter);
    EXPECT_EQ(copied->GetParameter(), copy.GetControllerParameter(parameter->GetUPID()));
}

namespace
{
// A looped region 0 with the given window; the loop length is one bar.
void MakeLoop(MidiClip& clip, int64_t position, int64_t renderStart, int64_t renderEnd)
{
    clip.AddRegion(Time::FromUTicks(position), Time::FromUTicks(0), Time::FromUTicks(4 * Q), Time::FromUTicks(renderEnd));
    RegionChanges changes;
    changes.position = Time::FromUTicks(position);
    changes.renderStart = Time::FromUTicks(renderStart);
    changes.renderEnd = Time::FromUTicks(renderEnd);
    changes.loop = true;
    clip.ApplyRegionChanges(changes);
    ASSERT_EQ(clip.GetRegionRenderStart(0), Time::FromUTicks(renderStart));
    ASSERT_EQ(clip.GetRegionRenderEnd(0), Time::FromUTicks(renderEnd));
    ASSERT_TRUE(clip.GetRegionLooped(0));
}

std::multiset<std::pair<int, int64_t>> NoteStarts(const MidiClip& clip)
{
    std::multiset<std::pair<int, int64_t>> starts;
    for (const auto& note : clip.GetEventCollection()->getNotes())
        starts.emplace(note->GetNoteNumber(), static_cast<int64_t>(note->GetTimeValue()));
    return starts;
}
} // namespace

TEST(MidiClip, ConsolidateLoopUnrollsEveryPass)
{
    InstalledClock clock;
    juce::MidiMessageSequence s;
    s.addEvent(juce::MidiMessage(0x90, 60, 100, 0.0));
    s.addEvent(juce::MidiMessage(0x80, 60, 0, double(Q)));
    s.addEvent(juce::MidiMessage(0x90, 62, 100, double(6 * Q))); // beyond the loop length
    s.addEvent(juce::MidiMessage(0x80, 62, 0, double(6 * Q + Q / 2)));
    s.addEvent(juce::MidiMessage(0xB0, 1, 5, double(2 * Q)));
    MidiClip clip(s);
    MakeLoop(clip, 0, 0, 12 * Q);

    clip.ConsolidateLoop();
    EXPECT_EQ(NoteStarts(clip), (std::multiset<std::pair<int, int64_t>> { { 60, 0 }, { 60, 4 * Q }, { 60, 8 * Q }, { 62, 6 * Q }, { 62, 10 * Q } }));
    std::vector<double> controllers;
    for (const auto& event : clip.GetEventCollection()->getAllEvents())
        if (event->GetMessages().front().isController())
            controllers.push_back(event->GetTime());
    std::sort(controllers.begin(), controllers.end());
    EXPECT_EQ(controllers, (std::vector<double> { double(2 * Q), double(6 * Q), double(10 * Q) }));
    EXPECT_FALSE(clip.GetRegionLooped(0));
    EXPECT_EQ(clip.GetRegionPosition(0), Time::FromUTicks(0));
    EXPECT_EQ(clip.GetRegionDataStart(0), Time::FromUTicks(0));
    EXPECT_EQ(clip.GetRegionDataLength(0), Time::FromUTicks(12 * Q));
}

TEST(MidiClip, LoopedEventsStartingOneLoopEarlyHaveEachPassOnce)
{
    InstalledClock clock;
    juce::MidiMessageSequence s;
    s.addEvent(juce::MidiMessage(0x90, 60, 100, 0.0));
    s.addEvent(juce::MidiMessage(0x80, 60, 0, double(Q)));
    MidiClip clip(s);
    MakeLoop(clip, 4 * Q, 0, 8 * Q);
    std::vector<double> starts;
    for (const auto& event : clip.GetLoopedEvents())
        starts.push_back(event->GetMessages().front().getTimeStamp());
    EXPECT_EQ(starts, (std::vector<double> { 0.0, double(4 * Q) }));

    MidiClip empty;
    EXPECT_TRUE(empty.GetLoopedEvents().empty());
    empty.ConsolidateLoop(); // no collection: nothing happens
}

TEST(MidiClip, NewRegionsCoverTheEventsInWholeBars)
{
    InstalledClock clock;
    MidiClip empty(juce::MidiMessageSequence {});
    empty.AddRegion(Time::FromUTicks(8 * Q), Time::MakeInvalid(), Time::MakeInvalid(), Time::MakeInvalid());
    EXPECT_EQ(empty.GetRegionDataLength(0), Time::FromUTicks(4 * Q));
    EXPECT_EQ(empty.GetRegionDataStart(0), Time::FromUTicks(0));
    EXPECT_EQ(empty.GetRegionRenderEnd(0), Time::FromUTicks(12 * Q));

    for (const auto& [end, expected] : std::vector<std::pair<int64_t, int64_t>> { { 1000000000, 4 * Q }, { 4 * Q, 4 * Q }, { 4 * Q + 1, 8 * Q } })
    {
        juce::MidiMessageSequence events;
        events.addEvent(juce::MidiMessage(0x90, 60, 100, 0.0));
        events.addEvent(juce::MidiMessage(0x80, 60, 0, double(end)));
        MidiClip clip(events);
        clip.AddRegion(Time::MakeInvalid(), Time::FromUTicks(0), Time::MakeInvalid(), Time::MakeInvalid());
        EXPECT_EQ(clip.GetRegionDataLength(0), Time::FromUTicks(expected)) << end;
        EXPECT_EQ(clip.GetRegionPosition(0), Time::FromUTicks(0)) << end;
    }
}

TEST(MidiClip, AbsoluteClipsFollowTheTempoMusicalOnesStay)
{
    InstalledClock clock; // 120 bpm: a bar of 4/4 lasts two seconds
    for (const bool absolute : { true, false })
    {
        MidiClip clip(SampleSequence());
        clip.SetTimebase(absolute);
        const Time position = absolute ? Time::FromSeconds(1.0) : Time::FromUTicks(Q);
        const Time end = absolute ? Time::FromSeconds(1.5) : Time::FromUTicks(2 * Q);
        clip.AddRegion(position, Time::FromUTicks(0), Time::FromUTicks(4 * Q), end);
        ASSERT_EQ(clip.GetRegionRenderEnd(0), end);
        int tempoHints = 0;
        struct Counter : pz::Utils::Listener<EClipChangeHint>
        {
            int* count = nullptr;
            void onNotification(const pz::Utils::Notification<EClipChangeHint>& n) override
            {
                *count += n.hint == EClipChangeHint::TempoFollowed ? 1 : 0;
            }
        } counter;
        counter.count = &tempoHints;
        counter.StartListening(&clip);
        clip.OnTimeManagerChanged();
        counter.StopListening(&clip);
        EXPECT_EQ(clip.GetRegionRenderEnd(0), absolute ? Time::FromSeconds(3.0) : end) << absolute;
        EXPECT_EQ(tempoHints, absolute ? 1 : 0) << absolute;
    }
}

TEST(MidiClip, ControllerDescriptorsFollowTheTableAndTheClipsParameters)
{
    MidiClip clip;
    const auto parameter = clip.GetControllerParameter(UPID(4, 7, 0, 7));
    ASSERT_NE(parameter, nullptr);
    const auto descriptors = clip.GetControllerDescriptors();
    const auto& table = MidiControllerTable::GetEntries();
    ASSERT_EQ(descriptors.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_TRUE(descriptors[i].identifier.Equals(table[i].identifier, true)) << i;
    EXPECT_EQ(descriptors[static_cast<size_t>(MidiControllerTable::PositionOf(7))].identifier, parameter->GetUPID());
    EXPECT_EQ(clip.GetControllerParameter(UPID(4, 7, 0, 500)), nullptr);
}

TEST_F(MidiClipFileTest, ImportThenExportKeepsNotesAndResolution)
{
    juce::MidiMessageSequence first, second, third;
    first.addEvent(juce::MidiMessage(0x90, 60, 100, 480.0));
    first.addEvent(juce::MidiMessage(0x80, 60, 0, 960.0));
    first.addEvent(juce::MidiMessage(0xB0, 7, 100, 480.0));
    first.addEvent(juce::MidiMessage(0xE0, 0x00, 0x00, 240.0)); // pitch bend, fully down
    second.addEvent(juce::MidiMessage(0x90, 67, 80, 0.0));
    second.addEvent(juce::MidiMessage(0x80, 67, 0, 1440.0));
    third.addEvent(juce::MidiMessage(0x92, 72, 1, 240.0));
    third.addEvent(juce::MidiMessage(0x82, 72, 0, 250.0));
    const auto source = Write("in.mid", MidiFileBytes({ first, second, third }, 480));

    MidiClip clip;
    ASSERT_EQ(clip.ImportMidiFile(source.getFullPathName()), pz::Result_Success);
    EXPECT_EQ(clip.GetTicksPerQuarter(), 480.0);
    ASSERT_NE(clip.GetEventCollection(), nullptr);
    EXPECT_EQ(clip.GetEventCollection()->getNoteCount(), 3);
    EXPECT_NE(clip.GetEventCollection()->getNoteAt(60, Q), nullptr); // tick 480 of 480 is one quarter
    EXPECT_EQ(clip.GetSourceLength(), Time::FromUTicks(3 * Q));
    for (const auto& event : clip.GetEventCollection()->getAllEvents())
        EXPECT_FALSE(event->GetMessages().front().isController() || event->GetMessages().front().isPitchWheel());
    const auto volume = clip.GetAutomation(MidiControllerTable::FindMatching(UPID(4, 7, 0, 7))->identifier);
    ASSERT_NE(volume, nullptr);
    ASSERT_EQ(volume->GetNumNodes(), 1);
    EXPECT_EQ(volume->GetNode(0).time, Q);
    EXPECT_NE(clip.GetAutomation(MidiControllerTable::FindMatching(UPID(4, 7, 0, -2))->identifier), nullptr);

    // Written over a longer file, the result ends with the new data.
    const auto target = folder.getChildFile("out.mid");
    juce::MemoryBlock junk(100000, true);
    ASSERT_TRUE(target.replaceWithData(junk.getData(), junk.getSize()));
    ASSERT_TRUE(clip.ExportMidiFile(target.getFullPathName()));
    EXPECT_LT(target.getSize(), 1000);
    short division = 0;
    const auto notes = NotesOfFile(target, &division);
    EXPECT_EQ(division, 480);
    EXPECT_EQ(notes, NotesOfFile(source));
    EXPECT_EQ(notes.size(), 3u);

    // The controller values come back as messages on the clip's channel at their ticks.
    juce::FileInputStream in(target);
    juce::MidiFile midi;
    ASSERT_TRUE(midi.readFrom(in));
    std::vector<std::tuple<double, int, int>> controllers;
    std::vector<std::pair<double, int>> bends;
    for (const auto* e : *midi.getTrack(0))
    {
        if (e->message.isController())
            controllers.emplace_back(e->message.getTimeStamp(), e->message.getControllerNumber(), e->message.getControllerValue());
        if (e->message.isPitchWheel())
            bends.emplace_back(e->message.getTimeStamp(), e->message.getPitchWheelValue());
    }
    EXPECT_EQ(controllers, (std::vector<std::tuple<double, int, int>> { { 480.0, 7, 100 } }));
    EXPECT_EQ(bends, (std::vector<std::pair<double, int>> { { 240.0, 0 } })); // the raw wheel value
}

TEST_F(MidiClipFileTest, BadFilesAreRefusedAndChangeNothing)
{
    juce::MidiMessageSequence track;
    for (int i = 0; i < 20; ++i)
    {
        track.addEvent(juce::MidiMessage(0x90, 40 + i, 100, i * 100.0));
        track.addEvent(juce::MidiMessage(0x80, 40 + i, 0, i * 100.0 + 50.0));
    }
    const auto good = MidiFileBytes({ track }, 96);
    auto frames = good;
    static_cast<uint8_t*>(frames.getData())[12] = 0xE7; // SMPTE division: 25 frames
    static_cast<uint8_t*>(frames.getData())[13] = 40;

    std::vector<std::pair<juce::String, juce::MemoryBlock>> cases { { "empty", {} },
                                                                     { "text", juce::MemoryBlock("not a midi file", 15) },
                                                                     { "frames", frames } };
    for (size_t cut : { size_t(10), size_t(14), size_t(20), good.getSize() / 2, good.getSize() - 1 })
        cases.emplace_back("cut" + juce::String(cut), juce::MemoryBlock(good.getData(), cut));

    MidiClip clip(SampleSequence());
    const auto before = EventKeys(clip);
    for (const auto& [name, bytes] : cases)
    {
        const auto file = Write(name + ".mid", bytes);
        EXPECT_NE(clip.ImportMidiFile(file.getFullPathName()), pz::Result_Success) << name;
        EXPECT_EQ(EventKeys(clip), before) << name;
        EXPECT_EQ(clip.GetTicksPerQuarter(), 960.0) << name;
    }
    // Oversized files are refused before they are parsed.
    juce::MemoryBlock huge(static_cast<size_t>(MidiClip::MaxMidiFileBytes) + 1, true);
    huge.copyFrom(good.getData(), 0, good.getSize());
    EXPECT_NE(clip.ImportMidiFile(Write("huge.mid", huge).getFullPathName()), pz::Result_Success);
    EXPECT_EQ(EventKeys(clip), before);

    EXPECT_NE(clip.ImportMidiFile(""), pz::Result_Success);
    EXPECT_NE(clip.ImportMidiFile("relative.mid"), pz::Result_Success);
    const auto blocker = Write("blocker", juce::MemoryBlock("x", 1)); // a file where a folder should be
    EXPECT_FALSE(clip.ExportMidiFile(blocker.getChildFile("out.mid").getFullPathName()));
    EXPECT_FALSE(clip.ExportMidiFile("relative.mid"));
    EXPECT_NE(clip.ImportMidiFile(folder.getChildFile("missing.mid").getFullPathName()), pz::Result_Success);
    EXPECT_EQ(EventKeys(clip), before);
}

TEST_F(MidiClipFileTest, ImportedTypeOneFileExportsEveryEventInOneTerminatedTrack)
{
    const auto source = Fixture("type1-three-tracks.mid");
    const auto original = ReadWithMido(source);
    ASSERT_EQ(original.failure, "");
    ASSERT_EQ(original.tracks, 3);

    MidiClip clip;
    ASSERT_EQ(clip.ImportMidiFile(source.getFullPathName()), pz::Result_Success);
    EXPECT_FALSE(HoldsEndOfTrack(clip));
    const auto target = folder.getChildFile("out.mid");
    ASSERT_TRUE(clip.ExportMidiFile(target.getFullPathName()));

    const auto exported = ReadWithMido(target);
    ASSERT_EQ(exported.failure, "");
    EXPECT_EQ(exported.format, 1);
    EXPECT_EQ(exported.division, 480);
    EXPECT_EQ(exported.tracks, 1);
    ExpectWellFormedTracks(exported, "type1");
    // Tempo, time signature, program, notes, volume and pitch bend of all three tracks, each at
    // its own tick; the three End-of-Track events give way to one at the last event.
    EXPECT_EQ(exported.events.size(), original.events.size() - 2);
    EXPECT_EQ(ContentsOf(exported), ContentsOf(original));
    EXPECT_EQ(ContentsOf(exported), ContentsOf(clip));
    EXPECT_EQ(EndOfTrackTick(exported), 5640);
}

TEST_F(MidiClipFileTest, FileWithEventsPastTheLastWritableTickIsRefused)
{
    MidiClip clip(SampleSequence());
    const auto before = EventKeys(clip);
    EXPECT_EQ(clip.ImportMidiFile(Fixture("smf-tempo-time-int-overflow.mid").getFullPathName()), pz::Result_OutOfRange);
    EXPECT_EQ(EventKeys(clip), before);
    EXPECT_EQ(clip.GetTicksPerQuarter(), 960.0);

    // The clip it left behind still exports to a file the other reader takes whole.
    const auto target = folder.getChildFile("out.mid");
    ASSERT_TRUE(clip.ExportMidiFile(target.getFullPathName()));
    const auto exported = ReadWithMido(target);
    ASSERT_EQ(exported.failure, "");
    ExpectWellFormedTracks(exported, "after refusal");
    EXPECT_EQ(ContentsOf(exported), ContentsOf(clip));
}

TEST_F(MidiClipFileTest, ImportBoundsEventTimesAndDropsEndOfTrack)
{
    constexpr double last = MidiClip::MaxMidiFileTick;
    auto note = [](int pitch, double on, double off) {
        juce::MidiMessageSequence s;
        s.addEvent(juce::MidiMessage(0x90, pitch, 100, on));
        s.addEvent(juce::MidiMessage(0x80, pitch, 0, off));
        return s;
    };
    auto withEnd = [](juce::MidiMessageSequence s, double end) {
        s.addEvent(juce::MidiMessage::endOfTrack(), end);
        return s;
    };
    auto damaged = note(60, 0.0, 480.0);
    damaged.addEvent(juce::MidiMessage(0xA0, 0xFB, 0x10, 240.0)); // aftertouch whose data byte is a status byte
    auto endInside = note(60, 200.0, 300.0);
    endInside.addEvent(juce::MidiMessage(juce::MidiMessage::endOfTrack(), 100.0));
    struct Case
    {
        const char* name;
        std::vector<juce::MidiMessageSequence> tracks;
        pz::Result result;
        int notes;
    };
    const std::vector<Case> cases {
        { "End-of-Track inside a track", { endInside, note(62, 0.0, 480.0) }, pz::Result_Success, 2 },
        { "note ending at the last tick", { note(60, last - 960.0, last) }, pz::Result_Success, 1 },
        { "End-of-Track past the last tick", { withEnd(note(60, 0.0, 960.0), last + 960.0) }, pz::Result_Success, 1 },
        // Two deltas, each within four bytes, that add up past the last tick.
        { "note ending past the last tick", { note(60, 134217728.0, last + 1.0), note(62, 0.0, 480.0) }, pz::Result_OutOfRange, 0 },
        { "data byte with its top bit set", { note(62, 0.0, 480.0), damaged }, pz::Result_BadRead, 0 },
    };
    for (const auto& c : cases)
    {
        MidiClip clip(SampleSequence());
        const auto before = EventKeys(clip);
        const auto source = Write(juce::String(c.name).replaceCharacter(' ', '_') + ".mid", MidiFileBytes(c.tracks, 960));
        ASSERT_EQ(clip.ImportMidiFile(source.getFullPathName()), c.result) << c.name;
        if (c.result != pz::Result_Success)
        {
            EXPECT_EQ(EventKeys(clip), before) << c.name;
            continue;
        }
        EXPECT_EQ(clip.GetEventCollection()->getNoteCount(), c.notes) << c.name;
        EXPECT_FALSE(HoldsEndOfTrack(clip)) << c.name;

        const auto target = folder.getChildFile("out.mid");
        ASSERT_TRUE(clip.ExportMidiFile(target.getFullPathName())) << c.name;
        const auto exported = ReadWithMido(target);
        ASSERT_EQ(exported.failure, "") << c.name;
        ExpectWellFormedTracks(exported, c.name);
        EXPECT_EQ(ContentsOf(exported), ContentsOf(clip)) << c.name;
        EXPECT_EQ(ContentsOf(exported).size(), static_cast<size_t>(2 * c.notes)) << c.name;
    }
}

// Readers put a note-off before a note-on at the same tick, so a note that starts and ends at one
// tick comes back as an orphan off followed by a note-on; each export must read back unchanged.
TEST_F(MidiClipFileTest, NotesStartingAndEndingOnOneTickSurviveRepeatedRoundTrips)
{
    juce::MidiMessageSequence track;
    auto add = [&track](int status, int key, double tick) { track.addEvent(juce::MidiMessage(status, key, status >= 0x90 ? 100 : 0, tick)); };
    add(0x90, 60, 0.0), add(0x80, 60, 0.0); // alone at its tick
    add(0x90, 62, 0.0), add(0x80, 62, 0.0), add(0x90, 62, 0.0), add(0x80, 62, 0.0); // twice at one tick
    add(0x90, 64, 0.0), add(0x80, 64, 480.0), add(0x90, 64, 480.0), add(0x80, 64, 480.0); // right after a held note
    add(0x90, 65, 240.0), add(0x90, 65, 240.0), add(0x80, 65, 240.0), add(0x80, 65, 240.0); // two ons, then two offs
    add(0x91, 60, 960.0), add(0x81, 60, 960.0); // same key on another channel
    const auto source = Write("zero.mid", MidiFileBytes({ track }, 480));

    MidiClip clip;
    ASSERT_EQ(clip.ImportMidiFile(source.getFullPathName()), pz::Result_Success);
    ASSERT_NE(clip.GetEventCollection(), nullptr);
    const auto firstContents = ContentsOf(clip);
    EXPECT_EQ(firstContents.size(), static_cast<size_t>(track.getNumEvents()));
    EXPECT_EQ(clip.GetEventCollection()->getNoteCount(), 8);

    for (int pass = 0; pass < 3; ++pass)
    {
        const auto target = folder.getChildFile("pass" + juce::String(pass) + ".mid");
        ASSERT_TRUE(clip.ExportMidiFile(target.getFullPathName())) << pass;
        const auto exported = ReadWithMido(target);
        ASSERT_EQ(exported.failure, "") << pass;
        EXPECT_EQ(ContentsOf(exported), ContentsOf(ReadWithMido(source))) << pass;
        MidiClip again;
        ASSERT_EQ(again.ImportMidiFile(target.getFullPathName()), pz::Result_Success) << pass;
        EXPECT_EQ(ContentsOf(again), firstContents) << pass;
        EXPECT_EQ(again.GetEventCollection()->getNoteCount(), 8) << pass;
    }
}

// Whatever the import keeps must read back the same after an export; a file the reader only takes
// leniently (a system-exclusive message cut off by the end of its track, say) is refused instead.
TEST_F(MidiClipFileTest, ImportKeepsOnlyWhatItsExportReadsBack)
{
    juce::MidiMessageSequence track;
    const uint8_t sysex[] = { 0x7E, 0x7F, 0x09, 0x01 };
    track.addEvent(juce::MidiMessage::createSysExMessage(sysex, sizeof(sysex)), 0.0);
    track.addEvent(juce::MidiMessage(0x90, 60, 100, 10.0));
    track.addEvent(juce::MidiMessage(0x80, 60, 0, 20.0));
    struct Case
    {
        juce::File file;
        bool accepted;
    };
    const std::vector<Case> cases { { Write("sysex.mid", MidiFileBytes({ track }, 96)), true },
                                    { Fixture("smf-sysex-with-inner-end-byte.mid"), false },
                                    { Fixture("smf-meta-longer-than-its-track.mid"), false } };
    for (const auto& c : cases)
    {
        const auto name = c.file.getFileName();
        MidiClip clip;
        const auto result = clip.ImportMidiFile(c.file.getFullPathName());
        ASSERT_EQ(result == pz::Result_Success, c.accepted) << name;
        if (!c.accepted)
            continue;
        EXPECT_EQ(ContentsOf(clip).size(), 3u) << name;
        const auto target = folder.getChildFile("out.mid");
        ASSERT_TRUE(clip.ExportMidiFile(target.getFullPathName())) << name;
        MidiClip again;
        ASSERT_EQ(again.ImportMidiFile(target.getFullPathName()), pz::Result_Success) << name;
        EXPECT_EQ(ContentsOf(again), ContentsOf(clip)) << name;
    }
}

TEST_F(MidiClipFileTest, ExportEndsTheTrackOnceOrRefusesTimesItCannotWrite)
{
    // Clip times at 960 ticks per quarter, the clip's own resolution: one tick is 10^6 micro-ticks.
    constexpr double last = MidiClip::MaxMidiFileTick;
    auto at = [](juce::MidiMessage m, double tick) { return juce::MidiMessage(m, tick * 1000000.0); };
    auto sequence = [](std::vector<juce::MidiMessage> messages) {
        juce::MidiMessageSequence s;
        for (const auto& m : messages)
            s.addEvent(m);
        s.updateMatchedPairs();
        return s;
    };
    const auto on = juce::MidiMessage(0x90, 60, 100);
    const auto off = juce::MidiMessage(0x80, 60, 0);
    const auto program = juce::MidiMessage(0xC0, 5);
    struct Case
    {
        const char* name;
        std::optional<juce::MidiMessageSequence> events; // none: a clip never loaded nor imported
        int64_t endTick;                                 // -1: the export is refused
    };
    const std::vector<Case> cases {
        { "clip without events", std::nullopt, 0 },
        { "empty collection", juce::MidiMessageSequence(), 0 },
        { "note ending at the last tick", sequence({ at(on, last - 960.0), at(off, last) }), 0x0FFFFFFF },
        { "program at the last tick", sequence({ at(on, 0.0), at(off, 960.0), at(program, last) }), 0x0FFFFFFF },
        // As projects saved before import dropped them hold one.
        { "End-of-Track held by the clip", sequence({ at(juce::MidiMessage::endOfTrack(), 0.0), at(on, 0.0), at(off, 960.0) }), 960 },
        { "note ending one tick past the last", sequence({ at(on, 0.0), at(off, last + 1.0) }), -1 },
        { "program before tick 0", sequence({ at(program, -1.0), at(on, 0.0), at(off, 960.0) }), -1 },
    };
    for (const auto& c : cases)
    {
        auto clip = c.events ? std::make_unique<MidiClip>(*c.events) : std::make_unique<MidiClip>();
        const auto target = Write("out.mid", juce::MemoryBlock("old", 3));
        if (c.endTick < 0)
        {
            EXPECT_FALSE(clip->ExportMidiFile(target.getFullPathName())) << c.name;
            EXPECT_EQ(target.loadFileAsString(), "old") << c.name;
            continue;
        }
        ASSERT_TRUE(clip->ExportMidiFile(target.getFullPathName())) << c.name;
        const auto exported = ReadWithMido(target);
        ASSERT_EQ(exported.failure, "") << c.name;
        EXPECT_EQ(exported.tracks, 1) << c.name;
        ExpectWellFormedTracks(exported, c.name);
        TimedBytes expected = ContentsOf(*clip);
        std::erase_if(expected, [](const auto& e) { return e.second == "ff2f00"; });
        EXPECT_EQ(ContentsOf(exported), expected) << c.name;
        EXPECT_EQ(EndOfTrackTick(exported), c.endTick) << c.name;
        // The digest is made by the same writer and must not trip over the same times.
        EXPECT_EQ(clip->GetAssetMD5().length(), 32) << c.name;
    }
}

TEST(MidiClipDigest, FollowsTheEventsOnly)
{
    InstalledClock clock;
    MidiClip clip(SampleSequence());
    clip.Initialize();
    const auto digest = clip.GetAssetMD5();
    EXPECT_EQ(digest.length(), 32);
    EXPECT_TRUE(digest.containsOnly("0123456789abcdef"));
    EXPECT_EQ(clip.GetAssetMD5(), digest);

    MidiClip other(SampleSequence());
    other.SetChannel(9);
    EXPECT_EQ(other.GetAssetMD5(), digest); // the channel is not content

    clip.SetName("Renamed");
    EXPECT_EQ(clip.GetAssetMD5(), digest);
    clip.GetEventCollection()->createNote(70, double(Q), double(2 * Q), 1, 100);
    const auto changed = clip.GetAssetMD5();
    EXPECT_NE(changed, digest);
    EXPECT_EQ(changed.length(), 32);

    MidiClip empty;
    EXPECT_EQ(empty.GetAssetMD5().length(), 32);
    clip.Uninitialize();
}

struct MidiClipTrackFixture : TrackKindFixture<MidiTrack>
{
    std::shared_ptr<TestKindServices> kindServices = std::make_shared<TestKindServices>();

    std::shared_ptr<MidiTrack> MakeTrackIn(std::shared_ptr<IProcessorGraph> graph) override
    {
        return std::make_shared<MidiTrack>(std::move(graph), base.services, kindServices);
    }
};

TEST_F(MidiClipTrackFixture, SavedTrackWithAClipReloadsIt)
{
    InstalledClock clock;
    auto track = MakeTrack();
    auto clip = std::make_shared<MidiClip>(SampleSequence());
    clip->SetChannel(3);
    clip->AddRegion(Ticks(0), Ticks(0), Ticks(3840), Time::MakeInvalid());
    track->GetClips()->AddClip(clip);
    const auto bytes = SaveChunk(*track);

    auto loaded = MakeTrackElsewhere();
    ASSERT_EQ(LoadChunk(*loaded, bytes), pz::Result_Success);
    ASSERT_EQ(loaded->GetClips()->GetClipCount(), 1u);
    const auto reloaded = loaded->GetClips()->GetClipAt(0);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(reloaded->IsMidiClip());
    EXPECT_EQ(reloaded->GetId(), clip->GetId());
    EXPECT_EQ(reloaded->GetChannel(), 3);
    EXPECT_EQ(EventKeys(*reloaded), EventKeys(*clip));
}
} // namespace pryx::test
