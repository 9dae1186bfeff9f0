#include "Model/MidiEventCollection.h"

#include "Model/ClipClock.h"
#include "Model/MediaClip.h"
#include "Model/MidiEventKinds.h"
#include "Time/ITimeManager.h"
#include "UlvoPersistLog.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Model/MidiEventCollection";
constexpr const char* PersistName = "pryx::MidiEventCollection::Persist";

constexpr int64_t OneTick = 1000000;

bool IsPitch(int n) noexcept { return n >= 0 && n < MidiEventCollection::NumPitches; }

// The pitch list a note belongs in; -1 for a note that is not a note-on and note-off pair.
int FilingPitch(const PryxMidiNote& note) noexcept
{
    return note.GetMessages().size() == 2 ? note.GetFiledNoteNumber() : -1;
}

bool StartsBefore(const MidiNotePtr& a, const MidiNotePtr& b) noexcept { return a->start < b->start; }

// First note of a list (ordered by start) whose start is at or after t.
MidiNoteList::const_iterator FirstStartingAtOrAfter(const MidiNoteList& list, int64_t t)
{
    return std::lower_bound(list.begin(), list.end(), t, [](const MidiNotePtr& n, int64_t v) { return n->start < v; });
}

// First note of a list whose start is after t.
MidiNoteList::const_iterator FirstStartingAfter(const MidiNoteList& list, int64_t t)
{
    return std::upper_bound(list.begin(), list.end(), t, [](int64_t v, const MidiNotePtr& n) { return v < n->start; });
}

bool SameBytes(const juce::MidiMessage& a, const juce::MidiMessage& b) noexcept
{
    return a.getRawDataSize() == b.getRawDataSize()
        && std::equal(a.getRawData(), a.getRawData() + a.getRawDataSize(), b.getRawData());
}

bool IsNoteOffMessage(const juce::MidiMessage& m) noexcept
{
    const uint8_t status = MidiBytes::At(m, 0);
    return (status >= 0x80 && status <= 0x8F) || (status >= 0x90 && status <= 0x9F && MidiBytes::At(m, 2) == 0);
}

// A two-message note event whose note number fits the pitch lists.
bool IsStorableNote(const PryxMidiEvent& e)
{
    return e.GetEventType() == MidiEventKind::MidiNote && IsPitch(MidiBytes::At(e.GetMessages().front(), 1));
}
} // namespace

std::string MidiEventKey(const PryxMidiEvent& event)
{
    const auto& messages = event.GetMessages();
    if (messages.empty())
        return {};
    const auto first = static_cast<uint64_t>(Time::TruncatedInt64(messages[0].getTimeStamp()));
    const auto second =
        static_cast<uint64_t>(Time::TruncatedInt64(messages[messages.size() > 1 ? 1 : 0].getTimeStamp()));
    char text[16 + 16 + 6 + 1];
    std::snprintf(text, sizeof text, "%016llx%016llx%02x%02x%02x", static_cast<unsigned long long>(first),
                  static_cast<unsigned long long>(second), MidiBytes::At(messages[0], 0), MidiBytes::At(messages[0], 1),
                  MidiBytes::At(messages[0], 2));
    return text;
}

// ---- Construction -------------------------------------------------------------------------------

MidiEventCollection::MidiEventCollection(MediaClip* ownerClip) : owner(ownerClip) {}

MidiEventCollection::MidiEventCollection(juce::MidiMessageSequence sequence, MediaClip* ownerClip) : owner(ownerClip)
{
    fillFromSequence(sequence);
}

MidiEventCollection::MidiEventCollection(MidiEventList list, MediaClip* ownerClip) : owner(ownerClip)
{
    setEvents(std::move(list));
}

juce::Uuid MidiEventCollection::ownerId() const { return owner != nullptr ? owner->GetId() : juce::Uuid::null(); }

void MidiEventCollection::broadcast(int hint, const std::any& payload) const
{
    if (owner != nullptr)
        owner->Broadcast(static_cast<EClipChangeHint>(hint), payload);
}

void MidiEventCollection::setOwnerSourceLengthToEnd()
{
    if (owner != nullptr)
        owner->SetSourceLength(Time::FromUTicks(Time::TruncatedInt64(getEndTime())));
}

void MidiEventCollection::fillFromSequence(const juce::MidiMessageSequence& sequence)
{
    const juce::ScopedWriteLock writeLock(lock);
    const juce::Uuid id = ownerId();
    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto* holder = sequence.getEventPointer(i);
        const auto& m = holder->message;
        const uint8_t status = MidiBytes::At(m, 0);
        const int number = MidiBytes::At(m, 1);
        const bool noteOn = status >= 0x90 && status <= 0x9F;
        if (noteOn && holder->noteOffObject != nullptr && IsPitch(number))
        {
            pitchLists[static_cast<size_t>(number)].push_back(
                std::make_shared<PryxMidiNote>(m, holder->noteOffObject->message, id));
            continue;
        }
        if (!IsNoteOffMessage(m) || !IsPitch(number))
        {
            addEvent(PryxMidiEvent(m));
            continue;
        }
        // A note-off that ends a note already made here is part of that note; its note is
        // usually among the latest made, so the search runs backwards.
        const auto& list = pitchLists[static_cast<size_t>(number)];
        const bool endsNote = std::any_of(list.rbegin(), list.rend(), [&](const MidiNotePtr& n) {
            return n->GetMessages().size() > 1 && n->GetMessages()[1].getTimeStamp() == m.getTimeStamp();
        });
        if (!endsNote)
            addEvent(PryxMidiEvent(m));
    }
    for (auto& list : pitchLists)
        std::stable_sort(list.begin(), list.end(), StartsBefore);
}

// ---- Persistence --------------------------------------------------------------------------------

pz::Result MidiEventCollection::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
        return pz::Result_Success;

    auto fail = [](pz::Result r, int line) {
        pz::Error::LogResult(r, SourcePath, PersistName, line);
        return r;
    };

    if (ddx.IsSaving())
    {
        const juce::ScopedReadLock readLock(lock);
        MidiEventList elements;
        for (const auto& list : pitchLists)
            elements.insert(elements.end(), list.begin(), list.end());
        elements.insert(elements.end(), events.begin(), events.end());
        if (elements.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            return fail(pz::Result_Param, __LINE__);
        int32_t count = static_cast<int32_t>(elements.size());
        if (const auto r = ddx.Xfer(count); r != pz::Result_Success)
            return fail(r, __LINE__);
        for (const auto& element : elements)
            if (const auto r = element->Persist(0, ddx); r != pz::Result_Success)
                return fail(r, __LINE__);
        return pz::Result_Success;
    }

    // Loading reads into a list of its own and hands it over only when every record was read: a
    // record that fails leaves the stream at an unknown place, so nothing after it can be trusted.
    auto* stream = ddx.GetStream();
    if (stream == nullptr)
        return fail(pz::Result_Error, __LINE__);
    int32_t count = 0;
    if (const auto r = ddx.Xfer(count); r != pz::Result_Success)
        return fail(r, __LINE__);
    uint64_t left = 0;
    if (const auto r = pz::UlvoPersist::BytesLeft(*stream, &left); r != pz::Result_Success)
        return fail(r, __LINE__);
    // Each record holds at least its int32 message count.
    if (count < 0 || static_cast<uint64_t>(count) > left / sizeof(int32_t))
        return fail(pz::Result_BadRead, __LINE__);

    MidiEventList loaded;
    for (int32_t i = 0; i < count; ++i)
    {
        loaded.push_back(std::make_shared<PryxMidiEvent>());
        if (const auto r = loaded.back()->Persist(0, ddx); r != pz::Result_Success)
            return fail(r, __LINE__);
    }
    return setEvents(std::move(loaded));
}

// ---- Queries ------------------------------------------------------------------------------------

MidiNoteList MidiEventCollection::getNotes() const
{
    const juce::ScopedReadLock readLock(lock);
    MidiNoteList result;
    for (const auto& list : pitchLists)
        result.insert(result.end(), list.begin(), list.end());
    return result;
}

MidiEventList MidiEventCollection::getAllEvents() const
{
    const juce::ScopedReadLock readLock(lock);
    MidiEventList result;
    for (const auto& list : pitchLists)
        result.insert(result.end(), list.begin(), list.end());
    result.insert(result.end(), events.begin(), events.end());
    return result;
}

int MidiEventCollection::getNoteCount() const
{
    const juce::ScopedReadLock readLock(lock);
    size_t count = 0;
    for (const auto& list : pitchLists)
        count += list.size();
    return static_cast<int>(count);
}

int MidiEventCollection::getEventCount() const
{
    const juce::ScopedReadLock readLock(lock);
    return static_cast<int>(events.size());
}

int MidiEventCollection::getLowestPitch() const
{
    const juce::ScopedReadLock readLock(lock);
    for (int p = 0; p < NumPitches; ++p)
        if (!pitchLists[static_cast<size_t>(p)].empty())
            return p;
    return -1;
}

int MidiEventCollection::getHighestPitch() const
{
    const juce::ScopedReadLock readLock(lock);
    for (int p = NumPitches - 1; p >= 0; --p)
        if (!pitchLists[static_cast<size_t>(p)].empty())
            return p;
    return -1;
}

MidiNoteList MidiEventCollection::getAllNotesInPitchRange(int pitchA, int pitchB) const
{
    if (!IsPitch(pitchA) || !IsPitch(pitchB))
        return {};
    const juce::ScopedReadLock readLock(lock);
    MidiNoteList result;
    for (int p = std::min(pitchA, pitchB); p <= std::max(pitchA, pitchB); ++p)
    {
        const auto& list = pitchLists[static_cast<size_t>(p)];
        result.insert(result.end(), list.begin(), list.end());
    }
    return result;
}

MidiNoteList MidiEventCollection::getNotesInRange(PitchPair pitches, TimePair times) const
{
    const auto [first, last] = pitches;
    // Plain variables: the lambda below captures them, and clang 14 cannot capture structured bindings.
    const int64_t from = times.first;
    const int64_t to = times.second;
    if (!(0 <= first && first <= last && last < NumPitches))
        return {};
    const juce::ScopedReadLock readLock(lock);
    MidiNoteList result;
    auto overlaps = [from, to](const PryxMidiNote& n) {
        return (n.start <= from && n.end >= from) || (n.start > from && n.start <= to);
    };
    for (int p = first; p <= last; ++p)
    {
        const auto& list = pitchLists[static_cast<size_t>(p)];
        if (list.empty())
            continue;
        // The last note starting before `from`; earlier notes may still be sounding at `from`.
        auto pivot = FirstStartingAtOrAfter(list, from);
        if (pivot != list.begin())
        {
            --pivot;
            for (auto it = pivot; it != list.begin();)
            {
                --it;
                if (overlaps(**it))
                    result.push_back(*it);
            }
        }
        for (auto it = pivot; it != list.end() && (*it)->start <= to; ++it)
            if (overlaps(**it))
                result.push_back(*it);
    }
    return result;
}

void MidiEventCollection::getNotesStartingIn(int64_t from, int64_t to, MidiNoteList& out) const
{
    const juce::ScopedReadLock readLock(lock);
    if (from >= to)
        return;
    for (const auto& list : pitchLists)
        out.insert(out.end(), FirstStartingAtOrAfter(list, from), FirstStartingAtOrAfter(list, to));
}

MidiNoteList MidiEventCollection::getNotesStartingIn(int64_t from, int64_t to) const
{
    MidiNoteList result;
    getNotesStartingIn(from, to, result);
    return result;
}

MidiNoteList MidiEventCollection::getNotesStartingInPitchRange(PitchPair pitches, TimePair times) const
{
    const auto [first, last] = pitches;
    const auto [from, to] = times;
    MidiNoteList result;
    if (!(0 <= first && first <= last && last < NumPitches) || from >= to)
        return result;
    const juce::ScopedReadLock readLock(lock);
    for (int p = first; p <= last; ++p)
    {
        const auto& list = pitchLists[static_cast<size_t>(p)];
        result.insert(result.end(), FirstStartingAtOrAfter(list, from), FirstStartingAtOrAfter(list, to));
    }
    return result;
}

void MidiEventCollection::getEventsInRange(int64_t from, int64_t to, MidiEventList& out) const
{
    const juce::ScopedReadLock readLock(lock);
    if (from > to)
        return;
    const auto begin = std::lower_bound(events.begin(), events.end(), static_cast<double>(from),
                                        [](const MidiEventPtr& e, double t) { return e->GetTime() < t; });
    for (auto it = begin; it != events.end() && (*it)->GetTime() <= static_cast<double>(to); ++it)
        out.push_back(*it);
}

MidiEventList MidiEventCollection::getEventsInRange(int64_t from, int64_t to) const
{
    MidiEventList result;
    getEventsInRange(from, to, result);
    return result;
}

MidiNoteList MidiEventCollection::getNotesNear(int noteNumber, int64_t time) const
{
    if (!IsPitch(noteNumber))
        return {};
    const juce::ScopedReadLock readLock(lock);
    MidiNoteList result;
    for (const auto& note : pitchLists[static_cast<size_t>(noteNumber)])
    {
        const int64_t stamp = Time::TruncatedInt64(note->GetMessages().front().getTimeStamp());
        // The distance in unsigned arithmetic, so far-apart times cannot overflow.
        const uint64_t distance = stamp > time ? static_cast<uint64_t>(stamp) - static_cast<uint64_t>(time)
                                               : static_cast<uint64_t>(time) - static_cast<uint64_t>(stamp);
        if (distance < static_cast<uint64_t>(OneTick))
            result.push_back(note);
    }
    return result;
}

MidiNotePtr MidiEventCollection::getNoteAt(int noteNumber, int64_t time) const
{
    if (!IsPitch(noteNumber))
        return {};
    const juce::ScopedReadLock readLock(lock);
    const auto& list = pitchLists[static_cast<size_t>(noteNumber)];
    // Walking back from the last note starting at or before `time` meets the latest start first.
    for (auto it = FirstStartingAfter(list, time); it != list.begin();)
    {
        --it;
        if ((*it)->end >= time)
            return *it;
    }
    return {};
}

MidiNoteList MidiEventCollection::getNotesWithRange(int noteNumber, int64_t start, int64_t end) const
{
    if (!IsPitch(noteNumber))
        return {};
    const juce::ScopedReadLock readLock(lock);
    const auto& list = pitchLists[static_cast<size_t>(noteNumber)];
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const MidiNotePtr& n) { return n->start == start && n->end == end; });
    MidiNoteList result;
    for (; it != list.end() && (*it)->start == start && (*it)->end == end; ++it)
        result.push_back(*it);
    return result;
}

MidiNoteList MidiEventCollection::getNotesLike(const PryxMidiNote& note) const
{
    return getNotesWithRange(note.GetNoteNumber(), note.start, note.end);
}

MidiNoteList MidiEventCollection::getMatchingNotes(const juce::MidiMessage& noteOn, const juce::MidiMessage& noteOff) const
{
    MidiNoteList result;
    for (auto& note : getNotesWithRange(MidiBytes::At(noteOn, 1), Time::TruncatedInt64(noteOn.getTimeStamp()),
                                        Time::TruncatedInt64(noteOff.getTimeStamp())))
    {
        const auto& messages = note->GetMessages();
        if (messages.size() == 2 && SameBytes(messages[0], noteOn) && SameBytes(messages[1], noteOff))
            result.push_back(std::move(note));
    }
    return result;
}

MidiNotePtr MidiEventCollection::findNote(const PryxMidiNote& note) const
{
    const int number = note.GetFiledNoteNumber();
    if (!IsPitch(number))
        return {};
    const juce::ScopedReadLock readLock(lock);
    for (const auto& candidate : pitchLists[static_cast<size_t>(number)])
        if (candidate->start == note.start && candidate->end == note.end)
            return candidate;
    return {};
}

MidiNoteList MidiEventCollection::getLastNotesBefore(int64_t time) const
{
    const juce::ScopedReadLock readLock(lock);
    MidiNoteList result;
    for (const auto& list : pitchLists)
    {
        const auto it = FirstStartingAtOrAfter(list, time);
        if (it != list.begin())
            result.push_back(*std::prev(it));
    }
    return result;
}

std::map<std::string, MidiNotePtr> MidiEventCollection::getNoteSet() const
{
    const juce::ScopedReadLock readLock(lock);
    std::map<std::string, MidiNotePtr> result;
    for (const auto& list : pitchLists)
        for (const auto& note : list)
            result.emplace(MidiEventKey(*note), note);
    return result;
}

std::map<std::string, MidiEventPtr> MidiEventCollection::getEventSet() const
{
    const juce::ScopedReadLock readLock(lock);
    std::map<std::string, MidiEventPtr> result;
    for (const auto& event : events)
        result.emplace(MidiEventKey(*event), event);
    return result;
}

double MidiEventCollection::getFirstNoteStart() const
{
    const juce::ScopedReadLock readLock(lock);
    bool found = false;
    int64_t first = 0;
    for (const auto& list : pitchLists)
    {
        if (list.empty())
            continue;
        if (!found || list.front()->start < first)
            first = list.front()->start;
        found = true;
        if (list.front()->start == 0)
            break;
    }
    return static_cast<double>(first);
}

double MidiEventCollection::endTimeLocked() const
{
    // Every note counts: a long note can end after a later-starting note of its pitch.
    int64_t last = 0;
    for (const auto& list : pitchLists)
        for (const auto& note : list)
            last = std::max(last, note->end);
    return static_cast<double>(last);
}

double MidiEventCollection::getEndTime() const
{
    const juce::ScopedReadLock readLock(lock);
    return endTimeLocked();
}

void MidiEventCollection::getUsedPitches(std::set<int>& pitches) const
{
    const juce::ScopedReadLock readLock(lock);
    for (int p = 0; p < NumPitches; ++p)
        if (!pitchLists[static_cast<size_t>(p)].empty())
            pitches.insert(p);
}

pz::Result MidiEventCollection::exportToSequence(juce::MidiMessageSequence& sequence, double resolution) const
{
    const ITimeManager* timeManager = ClipClock::GetTimeManager();
    if (timeManager == nullptr || timeManager->GetTicksPerQuarter() <= 0)
        return pz::Result_Error;
    const double scale = resolution / static_cast<double>(timeManager->GetTicksPerQuarter()) / 1000000.0;
    for (const auto& event : getAllEvents())
    {
        for (const auto& message : event->GetMessages())
        {
            juce::MidiMessage copy(message);
            copy.setTimeStamp(message.getTimeStamp() * scale);
            sequence.addEvent(copy);
        }
    }
    return pz::Result_Success;
}

// ---- Edits --------------------------------------------------------------------------------------

void MidiEventCollection::insertByStart(MidiNoteList& list, const MidiNotePtr& note)
{
    list.insert(FirstStartingAfter(list, note->start), note);
}

bool MidiEventCollection::eraseNote(MidiNoteList& list, const PryxMidiNote* note)
{
    const auto oldSize = list.size();
    std::erase_if(list, [note](const MidiNotePtr& n) { return n.get() == note; });
    return list.size() != oldSize;
}

void MidiEventCollection::addEvent(const PryxMidiEvent& event)
{
    const juce::ScopedWriteLock writeLock(lock);
    const double t = event.GetTime();
    const auto at = std::lower_bound(events.begin(), events.end(), t,
                                     [](const MidiEventPtr& e, double v) { return e->GetTime() < v; });
    events.insert(at, std::make_shared<PryxMidiEvent>(event));
}

pz::Result MidiEventCollection::setEvents(MidiEventList list)
{
    std::erase(list, nullptr);
    // Notes come first as saved; a stable partition also copes with a list that is out of order.
    const auto split = std::stable_partition(list.begin(), list.end(),
                                             [](const MidiEventPtr& e) { return IsStorableNote(*e); });
    MidiNoteList notes;
    for (auto it = list.begin(); it != split; ++it)
        notes.push_back(std::make_shared<PryxMidiNote>(**it));
    const juce::ScopedWriteLock writeLock(lock);
    addNoteCopies(notes);
    events.assign(split, list.end());
    return pz::Result_Success;
}

pz::Result MidiEventCollection::addNote(const MidiNotePtr& note)
{
    if (note == nullptr)
        return pz::Result_Error;
    const int number = FilingPitch(*note);
    if (!IsPitch(number))
        return pz::Result_OutOfRange;
    const juce::ScopedWriteLock writeLock(lock);
    insertByStart(pitchLists[static_cast<size_t>(number)], note);
    return pz::Result_Success;
}

MidiNoteList MidiEventCollection::addNoteCopies(const MidiNoteList& notes)
{
    const juce::ScopedWriteLock writeLock(lock);
    const juce::Uuid id = ownerId();
    std::array<MidiNoteList, NumPitches> byPitch;
    for (const auto& note : notes)
    {
        if (note == nullptr || !IsPitch(FilingPitch(*note)))
            continue;
        auto copy = std::make_shared<PryxMidiNote>(*note);
        copy->SetClipId(id);
        byPitch[static_cast<size_t>(copy->GetFiledNoteNumber())].push_back(std::move(copy));
    }
    MidiNoteList result;
    for (size_t p = 0; p < byPitch.size(); ++p)
    {
        if (byPitch[p].empty())
            continue;
        auto& list = pitchLists[p];
        list.insert(list.end(), byPitch[p].begin(), byPitch[p].end());
        std::stable_sort(list.begin(), list.end(), StartsBefore);
        result.insert(result.end(), byPitch[p].begin(), byPitch[p].end());
    }
    return result;
}

MidiNoteList MidiEventCollection::addNotes(std::vector<PryxMidiNote>& notes)
{
    const juce::ScopedWriteLock writeLock(lock);
    const juce::Uuid id = ownerId();
    std::array<MidiNoteList, NumPitches> byPitch;
    for (auto& value : notes)
    {
        if (value.IsPending())
            value.ApplyQueuedChanges();
        const int number = FilingPitch(value);
        if (!IsPitch(number))
            return {};
        auto copy = std::make_shared<PryxMidiNote>(value);
        copy->SetClipId(id);
        byPitch[static_cast<size_t>(number)].push_back(std::move(copy));
    }
    MidiNoteList result;
    for (size_t p = 0; p < byPitch.size(); ++p)
    {
        if (byPitch[p].empty())
            continue;
        auto& list = pitchLists[p];
        list.insert(list.end(), byPitch[p].begin(), byPitch[p].end());
        std::stable_sort(list.begin(), list.end(), StartsBefore);
        result.insert(result.end(), byPitch[p].begin(), byPitch[p].end());
    }
    // Listeners run while this thread still holds the (re-entrant) write lock.
    broadcast(static_cast<int>(EClipChangeHint::NotesAdded), {});
    return result;
}

MidiNotePtr MidiEventCollection::createNote(int noteNumber, double noteOnTime, double noteOffTime, int channel,
                                            int velocity)
{
    auto note = std::make_shared<PryxMidiNote>();
    note->QueuePitch(noteNumber);
    note->QueueNoteOnTime(noteOnTime);
    note->QueueNoteOffTime(noteOffTime);
    note->QueueChannel(channel);
    note->QueueVelocity(velocity);
    note->SetPitchQueued(true);
    note->SetClipId(ownerId());
    note->ApplyQueuedChanges();
    addNote(note);
    broadcast(static_cast<int>(EClipChangeHint::NotesAdded), {});
    return note;
}

pz::Result MidiEventCollection::removeNote(const MidiNotePtr& note)
{
    if (note == nullptr)
        return pz::Result_Error;
    const juce::ScopedWriteLock writeLock(lock);
    // A note with a pending pitch is still filed under its old number; look there first.
    bool erased = false;
    if (const int filed = note->GetFiledNoteNumber(); IsPitch(filed))
        erased = eraseNote(pitchLists[static_cast<size_t>(filed)], note.get());
    if (const int queued = note->GetNoteNumber(); !erased && IsPitch(queued))
        erased = eraseNote(pitchLists[static_cast<size_t>(queued)], note.get());
    if (!erased)
        return pz::Result_Error;
    note->SetRemoved();
    return pz::Result_Success;
}

pz::Result MidiEventCollection::removeNotes(const std::vector<PryxMidiNote>& notes)
{
    pz::Result result = pz::Result_Incomplete;
    {
        const juce::ScopedWriteLock writeLock(lock);
        for (const auto& value : notes)
        {
            const auto found = findNote(value);
            if (found == nullptr)
                return pz::Result_NotFound;
            result = removeNote(found);
            if (result != pz::Result_Success)
                return result;
        }
    }
    broadcast(static_cast<int>(EClipChangeHint::NotesRemoved), std::any(notes));
    return result;
}

MidiNoteList MidiEventCollection::applyQueuedChanges(MidiNoteList notes)
{
    {
        const juce::ScopedWriteLock writeLock(lock);
        for (const auto& note : notes)
        {
            if (note == nullptr || !note->IsPending())
                continue;
            const int filed = note->GetFiledNoteNumber();
            // Only notes of this collection are refiled; a note that is not here only takes its edits.
            const bool wasHere = IsPitch(filed) && eraseNote(pitchLists[static_cast<size_t>(filed)], note.get());
            note->ApplyQueuedChanges();
            if (const int number = note->GetFiledNoteNumber(); wasHere && IsPitch(number))
                insertByStart(pitchLists[static_cast<size_t>(number)], note);
        }
    }
    setOwnerSourceLengthToEnd();
    broadcast(static_cast<int>(EClipChangeHint::NotesChanged), std::any(notes));
    return notes;
}

pz::Result MidiEventCollection::translate(int64_t delta)
{
    {
        const juce::ScopedWriteLock writeLock(lock);
        MidiNoteList moved;
        for (auto& list : pitchLists)
        {
            for (const auto& note : list)
            {
                note->QueueNoteOnTime(note->GetTimeValue() + static_cast<double>(delta));
                note->QueueNoteOffTime(note->GetNoteOffTime() + static_cast<double>(delta));
                note->ApplyQueuedChanges();
            }
            // Pending pitch edits applied on the way move their notes to another list.
            const size_t p = static_cast<size_t>(&list - pitchLists.data());
            for (const auto& note : list)
                if (static_cast<size_t>(note->GetFiledNoteNumber()) != p)
                    moved.push_back(note);
        }
        for (const auto& note : moved)
        {
            for (auto& list : pitchLists)
                if (eraseNote(list, note.get()))
                    break;
            if (const int number = note->GetFiledNoteNumber(); IsPitch(number))
                insertByStart(pitchLists[static_cast<size_t>(number)], note);
        }
        for (auto& list : pitchLists)
            std::stable_sort(list.begin(), list.end(), StartsBefore);
        for (auto& event : events)
        {
            auto& messages = event->GetMessages();
            if (!messages.empty())
                messages.front().setTimeStamp(messages.front().getTimeStamp() + static_cast<double>(delta));
        }
    }
    if (owner != nullptr)
    {
        const Time length = owner->GetSourceLength();
        if (length.IsUTicks())
            owner->SetSourceLength(Time::FromUTicks(length.GetUTicks() + delta));
        else
            setOwnerSourceLengthToEnd();
    }
    broadcast(static_cast<int>(EClipChangeHint::NotesChanged), std::any(getNotes()));
    return pz::Result_Success;
}
} // namespace pryx
