#include "Model/MidiClipPlayback.h"

#include "Model/ClipClock.h"
#include "Time/ITimeManager.h"

#include <algorithm>
#include <limits>

namespace pryx
{
namespace
{
constexpr int64_t OneTick = 1000000;

int64_t NoteStart(const PryxMidiNote& note) noexcept
{
    const double queued = note.GetQueuedNoteOnTime();
    if (queued >= 0.0)
        return static_cast<int64_t>(queued);
    const auto& m = note.GetMessages();
    return m.empty() ? 0 : static_cast<int64_t>(m.front().getTimeStamp());
}

int64_t NoteEnd(const PryxMidiNote& note) noexcept
{
    const double queued = note.GetQueuedNoteOffTime();
    if (queued >= 0.0)
        return static_cast<int64_t>(queued);
    const auto& m = note.GetMessages();
    return m.size() < 2 ? 0 : static_cast<int64_t>(m[1].getTimeStamp());
}

int64_t NoteRelease(const PryxMidiNote& note) noexcept { return std::max<int64_t>(0, NoteEnd(note) - OneTick); }

bool AddressLess(const MidiNotePtr& a, const MidiNotePtr& b) noexcept { return std::less<const PryxMidiNote*>()(a.get(), b.get()); }

int64_t ToUTicks(const Time& t) noexcept { return ClipClock::ConvertTo(t, Time::UTicks).GetUTicks(); }

// A micro-tick length measured at sample position p, in whole samples.
int SamplesAt(const Time& p, int64_t uticks) noexcept
{
    if (uticks <= 0)
        return 0;
    const double samples = ClipClock::LengthAt(p, Time::FromUTicks(uticks), Time::Samples).GetValue();
    return samples > 0.0 ? static_cast<int>(samples) : 0;
}

// Message side: waits for the collection's read lock, polling so the render's try-locks stay cheap.
void EnterReadWaiting(const juce::ReadWriteLock& lock)
{
    while (!lock.tryEnterRead())
        juce::Thread::sleep(1);
}
} // namespace

// ---- Controller state ----

void MidiControllerState::Rebuild(const MidiEventList& events, const Time& q, const Time& chasePosition)
{
    controllerMessages.clear();
    controllerChanged.clear();
    position = chasePosition;
    const double limit = static_cast<double>(ToUTicks(q));
    for (const auto& event : events)
    {
        if (event == nullptr || event->GetMessages().empty() || !(event->GetTime() < limit))
            continue;
        const auto& m = event->GetMessages().front();
        if (m.isController() && controllerMessages.find(m.getControllerNumber()) == controllerMessages.end())
        {
            controllerMessages.emplace(m.getControllerNumber(), m);
            controllerChanged[m.getControllerNumber()] = false;
        }
    }
}

void MidiControllerState::FlushChanged(juce::MidiBuffer& buffer)
{
    for (const auto& [number, message] : controllerMessages)
    {
        auto& changed = controllerChanged[number];
        if (changed)
            buffer.addEvent(message, 0);
        changed = false;
    }
}

// ---- Playback ----

MidiClipPlayback::MidiClipPlayback(MidiClip& owner) : clip(owner) { Prepare(); }

void MidiClipPlayback::Prepare(size_t maxNotes, size_t maxEvents)
{
    const juce::SpinLock::ScopedLockType lock(guard);
    sounding.reserve(maxNotes);
    chased.reserve(maxNotes);
    startCandidates.reserve(maxNotes);
    starting.reserve(maxNotes);
    ending.reserve(maxNotes);
    plainEvents.reserve(maxEvents);
    messages.reserve(maxNotes * 2 + maxEvents);
    pending.ensureSize(4096);
}

void MidiClipPlayback::SetNoteOffSink(NoteOffSink sink)
{
    const juce::SpinLock::ScopedLockType lock(guard);
    noteOffSink = std::move(sink);
}

bool MidiClipPlayback::IsSounding(const PryxMidiNote* note) const noexcept
{
    const auto it = std::lower_bound(sounding.begin(), sounding.end(), note,
                                     [](const MidiNotePtr& a, const PryxMidiNote* b) { return std::less<const PryxMidiNote*>()(a.get(), b); });
    return it != sounding.end() && it->get() == note;
}

void MidiClipPlayback::InsertSounding(const MidiNotePtr& note)
{
    const auto it = std::lower_bound(sounding.begin(), sounding.end(), note, AddressLess);
    if (it == sounding.end() || it->get() != note.get())
        sounding.insert(it, note);
}

bool MidiClipPlayback::IsChased(const PryxMidiNote* note) const noexcept
{
    return std::any_of(chased.begin(), chased.end(), [note](const MidiNotePtr& n) { return n.get() == note; });
}

bool MidiClipPlayback::HasSoundingNotes() const
{
    const juce::SpinLock::ScopedLockType lock(guard);
    return !sounding.empty();
}

MidiControllerState MidiClipPlayback::GetControllerStateCopy() const
{
    const juce::SpinLock::ScopedLockType lock(guard);
    return controllerState;
}

void MidiClipPlayback::AddMessageToBuffer(juce::MidiBuffer& buffer, juce::MidiMessage& message, int sampleOffset)
{
    if (message.getRawDataSize() > 0 && message.getRawData()[0] < 0xF0)
        message.setChannel(clip.GetChannel());
    buffer.addEvent(message, std::max(0, sampleOffset));
    if (message.isController())
    {
        const int number = message.getControllerNumber();
        const auto it = controllerState.controllerMessages.find(number);
        if (it != controllerState.controllerMessages.end())
        {
            it->second = message;
            const auto changed = controllerState.controllerChanged.find(number);
            if (changed != controllerState.controllerChanged.end())
                changed->second = true;
        }
    }
}

void MidiClipPlayback::CollectMessages(const MidiEventCollection& events, int64_t from, int64_t to, juce::MidiBuffer& buffer)
{
    messages.clear();
    startCandidates.clear();
    starting.clear();
    ending.clear();
    events.getNotesStartingIn(from, to, startCandidates);

    for (auto it = sounding.begin(); it != sounding.end();)
    {
        auto& note = **it;
        if (note.IsRemoved())
        {
            if (note.GetMessages().size() >= 2)
            {
                auto off = note.GetMessages()[1];
                off.setTimeStamp(static_cast<double>(NoteRelease(note)));
                AddMessageToBuffer(buffer, off, 0);
            }
            it = sounding.erase(it);
        }
        else if (NoteRelease(note) < to)
        {
            ending.push_back(*it);
            it = sounding.erase(it);
        }
        else
            ++it;
    }

    for (const auto& note : startCandidates)
    {
        if (IsChased(note.get()))
            continue;
        InsertSounding(note);
        starting.push_back(note);
    }
    for (auto it = chased.begin(); it != chased.end();)
    {
        if (NoteStart(**it) <= from)
        {
            InsertSounding(*it);
            starting.push_back(*it);
            it = chased.erase(it);
        }
        else
            ++it;
    }
    std::sort(starting.begin(), starting.end(), AddressLess);

    for (const auto& note : starting)
        if (!note->GetMessages().empty())
        {
            auto on = note->GetMessages().front();
            on.setTimeStamp(static_cast<double>(NoteStart(*note)));
            messages.push_back(on);
        }
    for (const auto& note : ending)
        if (note->GetMessages().size() >= 2)
        {
            auto off = note->GetMessages()[1];
            off.setTimeStamp(static_cast<double>(NoteRelease(*note)));
            messages.push_back(off);
        }

    // Half-open, so an event on a block boundary plays in one block only.
    plainEvents.clear();
    events.getEventsInRange(from, to, plainEvents);
    for (const auto& event : plainEvents)
        for (const auto& m : event->GetMessages())
        {
            const double t = m.getTimeStamp();
            if (t >= static_cast<double>(from) && t < static_cast<double>(to))
                messages.push_back(m);
        }

    std::sort(messages.begin(), messages.end(),
              [](const juce::MidiMessage& a, const juce::MidiMessage& b) { return a.getTimeStamp() < b.getTimeStamp(); });
}

void MidiClipPlayback::RenderControllerAutomation(juce::MidiBuffer& buffer, int64_t from, int64_t to, int firstSample, int sampleCount)
{
    automationScratch.Clear();
    auto* automations = clip.GetAutomationCollection(2);
    if (automations == nullptr || to <= from)
        return;
    automations->CollectParameterChanges(from, to, automationScratch);
    for (const auto& entry : automationScratch)
    {
        const auto parameter = clip.GetControllerParameter(entry.change.upid);
        if (parameter == nullptr)
            continue;
        const int value = static_cast<int>(parameter->FromNormalised(entry.change.value));
        const auto message = MakeControllerMessage(entry.change.upid, clip.GetChannel(), value);
        const float fraction = static_cast<float>(entry.time - from) / static_cast<float>(to - from);
        buffer.addEvent(message, firstSample + static_cast<int>(fraction * static_cast<float>(sampleCount)));
    }
}

int MidiClipPlayback::RenderRegion(int regionIndex, const Time& blockStart, const Time& blockLength, juce::MidiBuffer& buffer)
{
    if (regionIndex < 0 || regionIndex >= clip.GetRegionCount())
        return Result_BadRegion;
    const auto collection = clip.GetEventCollection();
    if (collection == nullptr)
        return 0;
    const juce::SpinLock::ScopedTryLockType guardLock(guard);
    if (!guardLock.isLocked())
        return 0;
    const auto& collectionLock = collection->GetLock();
    if (!collectionLock.tryEnterRead())
        return 0;
    const auto& events = *collection;

    for (const auto metadata : pending)
        if (metadata.samplePosition >= 0)
            buffer.addEvent(metadata.getMessage(), metadata.samplePosition);
    pending.clear();

    const int64_t S = ToUTicks(blockStart);
    const Time P = ClipClock::ConvertTo(blockStart, Time::Samples);
    const int64_t N = ClipClock::LengthAt(blockStart, blockLength, Time::UTicks).GetUTicks();
    const int64_t Eb = S + N;
    const int64_t Emax = std::max(S, Eb);

    const LoopSpec spec = clip.GetRegionLoopSpec(regionIndex);
    const int64_t a = ToUTicks(spec.tRenderStart);
    const int64_t b = ToUTicks(spec.tRenderEnd);
    const int64_t c = spec.tDataStart.GetUTicks();
    const int64_t d = spec.tDataLength.GetUTicks();
    const int64_t u = a - c;

    if (std::max(a, b) <= S || Emax <= a)
    {
        ReleaseLocked(&buffer, nullptr);
        collectionLock.exitRead();
        return 0;
    }

    int64_t rs = S - a;
    int64_t re = std::max(S - a, Emax - a);
    if (rs < 0)
    {
        rs = 0;
        if (re < 0)
            re = 0;
    }
    const int64_t len = b - a;
    if (len < re)
    {
        re = len;
        if (len < rs)
            rs = len;
    }

    if (!spec.IsLoop)
    {
        // Offsets are measured from the block start mapped into data time, so a region that
        // begins inside the block plays at its own sample position.
        const int64_t blockData = S - u;
        const int64_t D0 = c + rs;
        const int64_t De = c + std::max(rs, re);
        CollectMessages(events, S - u, Eb - u, buffer);
        for (auto& m : messages)
            AddMessageToBuffer(buffer, m, SamplesAt(P, static_cast<int64_t>(m.getTimeStamp()) - blockData));
        RenderControllerAutomation(buffer, D0, De, SamplesAt(P, D0 - blockData), SamplesAt(P, De - D0));
    }
    else if (d > 0)
    {
        const bool beforeRegion = S < a;
        const int64_t D = spec.TimelineToDataTime(Time::FromUTicks(beforeRegion ? a : S), true).GetUTicks();
        const int64_t lead = beforeRegion ? a - S : 0;
        if (D == c)
            ReleaseLocked(&buffer, nullptr, SamplesAt(P, lead));
        const int64_t R = re - rs;
        const int64_t H = std::min(Emax - S - lead, R); // not past the region's end
        const int64_t Lend = c + d;
        int64_t consumed = 0;
        int64_t spanStart = lead; // where the span starts in the block, micro-ticks
        bool wrapped = false;
        while (consumed < R || (wrapped && consumed == R))
        {
            wrapped = false;
            int64_t F = D + consumed;
            int64_t E = consumed < H ? D + H : D + consumed;
            if (F > Lend)
            {
                // Notes held past the loop end stop where the pass wraps.
                ReleaseLocked(&buffer, nullptr, SamplesAt(P, spanStart));
                E = std::min(Lend, c + R - consumed);
                F = std::min(E, c);
                if (E == Lend || E == F)
                    wrapped = true;
                if (E == F)
                    E = F + 1;
            }
            else if (E >= Lend)
            {
                E = Lend;
                wrapped = true;
            }
            consumed += (E - F) + (wrapped ? 1 : 0);

            const int first = SamplesAt(P, spanStart);
            RenderControllerAutomation(buffer, F, E, first, SamplesAt(P, E - F));
            CollectMessages(events, F, E, buffer);
            if (F == c)
            {
                // Notes that start before the loop and still sound at its start begin with each pass.
                startCandidates.clear();
                events.getNotesStartingIn(std::numeric_limits<int64_t>::min() / 2, c, startCandidates);
                for (const auto& note : startCandidates)
                    if (NoteEnd(*note) > c && !IsSounding(note.get()) && !note->GetMessages().empty())
                    {
                        InsertSounding(note);
                        messages.push_back(note->GetMessages().front());
                    }
            }
            for (auto& m : messages)
                AddMessageToBuffer(buffer, m, first + SamplesAt(P, static_cast<int64_t>(m.getTimeStamp()) - F));
            spanStart += E - F;
        }
    }

    collectionLock.exitRead();
    return 0;
}

void MidiClipPlayback::ReleaseLocked(juce::MidiBuffer* buffer, std::vector<juce::MidiMessage>* collected, int sampleOffset)
{
    for (const auto& note : sounding)
    {
        if (note->GetMessages().size() < 2)
            continue;
        auto off = note->GetMessages()[1];
        if (buffer != nullptr)
            AddMessageToBuffer(*buffer, off, sampleOffset);
        else if (collected != nullptr)
        {
            if (off.getRawData()[0] < 0xF0)
                off.setChannel(clip.GetChannel());
            off.setTimeStamp(0.0);
            collected->push_back(off);
        }
    }
    sounding.clear();
}

int MidiClipPlayback::ReleaseSoundingNotes(juce::MidiBuffer* buffer)
{
    const auto collection = clip.GetEventCollection();
    if (collection != nullptr)
        EnterReadWaiting(collection->GetLock());
    std::vector<juce::MidiMessage> collected;
    NoteOffSink sink;
    {
        const juce::SpinLock::ScopedLockType lock(guard);
        ReleaseLocked(buffer, buffer == nullptr ? &collected : nullptr);
        sink = noteOffSink;
    }
    if (collection != nullptr)
        collection->GetLock().exitRead();
    if (buffer != nullptr)
        return 0;
    return sink ? sink(std::move(collected)) : Result_NoTrack;
}

void MidiClipPlayback::ChaseNotes(const Time& position)
{
    if (clip.GetRegionCount() == 0)
        return;
    const LoopSpec spec = clip.GetRegionLoopSpec(0);
    const Time converted = ClipClock::ConvertTo(position, spec.tRenderStart.GetKind());
    const Time X = ToUTicks(converted) > ToUTicks(spec.tRenderStart) ? converted : spec.tRenderStart;
    const auto collection = clip.GetEventCollection();
    if (collection == nullptr)
        return;
    EnterReadWaiting(collection->GetLock());
    const int64_t T = ToUTicks(spec.TimelineToDataTime(X, false));
    const auto last = collection->getLastNotesBefore(T);
    {
        const juce::SpinLock::ScopedLockType lock(guard);
        chased.clear();
        for (const auto& note : last)
            if (note != nullptr && NoteEnd(*note) > T && NoteStart(*note) <= T)
                chased.push_back(note);
    }
    collection->GetLock().exitRead();
}

void MidiClipPlayback::ChaseControllers(const Time& position)
{
    if (clip.GetRegionCount() == 0)
        return;
    const LoopSpec spec = clip.GetRegionLoopSpec(0);
    const Time X = Time::FromUTicks(std::max(ToUTicks(spec.tRenderStart), ToUTicks(position)));
    bool rebuild = false;
    {
        const juce::SpinLock::ScopedLockType lock(guard);
        // The initial state names position 0 but was never built from the events.
        rebuild = !controllerStateBuilt || X != controllerState.position;
    }
    MidiControllerState rebuilt;
    if (rebuild)
        if (const auto collection = clip.GetEventCollection())
        {
            EnterReadWaiting(collection->GetLock());
            const auto events = collection->getEventsInRange(std::numeric_limits<int64_t>::min() / 2,
                                                             std::numeric_limits<int64_t>::max() / 2);
            rebuilt.Rebuild(events, spec.tDataStart, X);
            collection->GetLock().exitRead();
        }
    const juce::SpinLock::ScopedLockType lock(guard);
    if (rebuild)
    {
        controllerState = std::move(rebuilt);
        controllerStateBuilt = true;
    }
    controllerState.FlushChanged(pending);
}

void MidiClipPlayback::TransportStart()
{
    const auto* timeManager = ClipClock::GetTimeManager();
    const Time now = timeManager != nullptr ? timeManager->GetNowTime() : Time::FromUTicks(0);
    ChaseControllers(now);
    ChaseNotes(now);
}

void MidiClipPlayback::TransportTimeSet(const Time& previous, const Time& now)
{
    juce::ignoreUnused(previous);
    const auto* timeManager = ClipClock::GetTimeManager();
    if (timeManager == nullptr || !timeManager->IsTransportPlaying())
        return;
    ReleaseSoundingNotes(nullptr);
    ChaseControllers(now);
    ChaseNotes(now);
}

void MidiClipPlayback::TransportStop() { ReleaseSoundingNotes(nullptr); }
} // namespace pryx
