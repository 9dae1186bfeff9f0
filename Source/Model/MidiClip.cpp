#include "Model/MidiClip.h"

#include "Model/ClipClock.h"
#include "Model/MediaClipVector.h"
#include "Model/MidiControllerTable.h"
#include "PryxShared/Platform/FileReplace.h"
#include "PryxShared/Utils/Log.h"
#include "Time/ITimeManager.h"
#include "Time/MeterMap.h"
#include "UlvoPersistLog.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <vector>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Model/MidiClip";
constexpr const char* PersistName = "pryx::MidiClip::Persist";
constexpr double UTicksPerTick = 1000000.0;

// Saved instrument tracks hand their clips to the clip list, which makes them through this.
const bool factoryInstalled = [] {
    MediaClipVector<MidiClip>::Factory = []() -> std::shared_ptr<MediaClip> { return std::make_shared<MidiClip>(); };
    return true;
}();

double ModelTicksPerQuarter()
{
    const ITimeManager* manager = ClipClock::GetTimeManager();
    return manager != nullptr && manager->GetTicksPerQuarter() > 0 ? static_cast<double>(manager->GetTicksPerQuarter()) : 960.0;
}

// Pairs note-ons with the following note-off of the same channel and pitch in one pass; a note-on
// that meets another note-on of its pitch first ends there. File readers put note-offs before
// note-ons of the same tick, so a note that starts and ends on one tick arrives as an unpaired off
// followed by its on: the two are paired and put back in order, or every export would add an event.
// Linear, so hostile files stay cheap.
void MatchNotePairs(juce::MidiMessageSequence& sequence)
{
    using Holder = juce::MidiMessageSequence::MidiEventHolder;
    std::unordered_map<int, Holder*> open;
    std::unordered_map<int, std::deque<Holder*>> unpairedOffs; // of the current tick only
    double unpairedTick = 0.0;
    std::vector<std::pair<Holder*, double>> cutShort;
    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        auto* holder = sequence.getEventPointer(i);
        const auto& m = holder->message;
        if (!m.isNoteOnOrOff())
            continue;
        if (m.getTimeStamp() != unpairedTick)
        {
            unpairedOffs.clear();
            unpairedTick = m.getTimeStamp();
        }
        const int key = m.getChannel() * 128 + m.getNoteNumber();
        if (m.isNoteOn())
        {
            holder->noteOffObject = nullptr;
            if (auto offs = unpairedOffs.find(key); offs != unpairedOffs.end() && !offs->second.empty())
            {
                // The off stands earlier in the list: swap the messages so the note-on comes first.
                auto* earlier = offs->second.front();
                offs->second.pop_front();
                std::swap(earlier->message, holder->message);
                earlier->noteOffObject = holder;
                continue;
            }
            if (auto found = open.find(key); found != open.end())
                cutShort.emplace_back(found->second, m.getTimeStamp());
            open[key] = holder;
        }
        else if (auto found = open.find(key); found != open.end())
        {
            found->second->noteOffObject = holder;
            open.erase(found);
        }
        else
            unpairedOffs[key].push_back(holder);
    }
    for (auto& [noteOn, time] : cutShort)
    {
        const auto& on = noteOn->message;
        noteOn->noteOffObject = sequence.addEvent(juce::MidiMessage(0x80 + on.getChannel() - 1, on.getNoteNumber(), 0, time));
    }
}

// True for a message the reader took leniently from a damaged file: written back, it would read as
// something else. The reader takes any byte after a channel status as data, finds the end of a
// system-exclusive message by its F7 rather than its length, and cuts a meta event at the end of
// its track while keeping the longer length it declares.
bool IsDamagedMessage(const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();
    const auto isStatus = [](uint8_t b) { return b >= 0x80; };
    if (size < 1 || data[0] < 0x80)
        return false;
    if (data[0] == 0xF0)
        return size < 2 || data[size - 1] != 0xF7 || std::any_of(data + 1, data + size - 1, isStatus);
    if (data[0] == 0xFF)
    {
        if (size < 3)
            return true;
        const auto length = juce::MidiMessage::readVariableLengthValue(data + 2, size - 2);
        return !length.isValid() || 2 + length.bytesUsed + length.value != size;
    }
    if (data[0] > 0xF0)
        return false;
    return std::any_of(data + 1, data + size, isStatus);
}

// Takes out End-of-Track events: the file writer ends the track with one of its own, and one
// left inside a track hides every event after it from strict readers. False when a time lies
// outside 0..MaxMidiFileTick, where the writer's delta times would overflow; with `clamp` such a
// time is moved to the nearer bound instead.
bool PrepareTrackForWriting(juce::MidiMessageSequence& sequence, bool clamp)
{
    for (int i = sequence.getNumEvents(); --i >= 0;)
    {
        auto& message = sequence.getEventPointer(i)->message;
        if (message.isEndOfTrackMetaEvent())
        {
            sequence.deleteEvent(i, false);
            continue;
        }
        const double tick = std::round(message.getTimeStamp());
        if (tick >= 0.0 && tick <= MidiClip::MaxMidiFileTick)
            continue;
        if (!clamp)
            return false;
        message.setTimeStamp(tick > 0.0 ? MidiClip::MaxMidiFileTick : 0.0);
    }
    return true;
}

// One message time rescaled by a stretch.
double Stretched(double t, double factor, double offset, double pivot, bool reverse)
{
    return reverse ? (t - offset - pivot) * factor + pivot : (t - pivot) * factor + pivot + offset;
}
} // namespace

juce::MidiMessage MakeControllerMessage(const UPID& upid, int32_t channel, int32_t value)
{
    const int c = juce::jlimit(0, 15, channel - 1);
    const int n = upid.index2;
    if (n == -2)
    {
        const int bend = value + 8192;
        return juce::MidiMessage(0xE0 + c, bend & 0x7F, (bend >> 7) & 0x7F, 0.0);
    }
    if (n == -1)
        return juce::MidiMessage(0xD0 + c, value & 0x7F, 0.0);
    if (n >= 0 && n <= 127)
        return juce::MidiMessage(0xB0 + c, n & 0x7F, value & 0x7F, 0.0);
    const uint8_t empty[] = { 0xF0, 0xF7 };
    return juce::MidiMessage(empty, 2, 0.0);
}

MidiClip::MidiClip() : ticksPerQuarter(ModelTicksPerQuarter()) {}

MidiClip::MidiClip(const juce::MidiMessageSequence& sequence) : ticksPerQuarter(ModelTicksPerQuarter())
{
    juce::MidiMessageSequence copy(sequence);
    MatchNotePairs(copy);
    eventCollection.store(std::make_shared<MidiEventCollection>(std::move(copy), this));
    SetSourceLengthFromEvents();
}

MidiClip::MidiClip(const MidiClip& other)
    : MediaClip(other),
      pz::Utils::Listener<EClipChangeHint>(),
      channel(other.channel),
      automationCollection(std::make_unique<AutomationCollection>(*other.automationCollection)),
      ticksPerQuarter(ModelTicksPerQuarter())
{
    MidiEventList copies;
    if (const auto source = other.GetEventCollection())
    {
        for (const auto& event : source->getAllEvents())
        {
            if (const auto* note = dynamic_cast<const PryxMidiNote*>(event.get()))
                copies.push_back(std::make_shared<PryxMidiNote>(*note));
            else
                copies.push_back(std::make_shared<PryxMidiEvent>(*event));
        }
    }
    eventCollection.store(std::make_shared<MidiEventCollection>(std::move(copies), this));
    OnIdChanged();
    SetSourceLengthFromEvents();
    // The copied automations get this clip's own controller parameters.
    RebindAutomationParameters();
    MarkTrackClipListChanged();
}

MidiClip::~MidiClip()
{
    if (listeningToSelf)
        SelfListener::StopListening(this);
    listeningToSelf = false;
}

void MidiClip::Initialize()
{
    if (IsInitialized())
        return;
    MediaClip::Initialize();
    if (!listeningToSelf)
        SelfListener::StartListening(this);
    listeningToSelf = true;
}

void MidiClip::Uninitialize()
{
    if (!IsInitialized())
        return;
    MediaClip::Uninitialize();
    if (listeningToSelf)
        SelfListener::StopListening(this);
    listeningToSelf = false;
}

void MidiClip::onNotification(const pz::Utils::Notification<EClipChangeHint>& notification)
{
    const int hint = static_cast<int>(notification.hint);
    if (hint >= static_cast<int>(EClipChangeHint::NotesAdded) && hint <= 8)
        m_AssetMD5 = juce::String();
}

void MidiClip::OnIdChanged()
{
    if (const auto collection = GetEventCollection())
        for (const auto& note : collection->getNotes())
            note->SetClipId(GetId());
}

void MidiClip::SetSourceLengthFromEvents()
{
    const auto collection = GetEventCollection();
    const double end = collection != nullptr ? juce::jmax(0.0, collection->getEndTime()) : 0.0;
    SetSourceLength(Time::FromUTicks(Time::TruncatedInt64(end)));
}

void MidiClip::OnTimeManagerChanged()
{
    if (GetRegionCount() > 0 && IsAbsoluteTimebase())
    {
        const Time start = GetRegionRenderStart(0);
        const Time length = ClipClock::LengthAt(start, GetRegionDataLength(0), start.GetKind());
        SetRegionRenderEnd(0, ClipClock::EndOf(start, length));
        Broadcast(EClipChangeHint::TempoFollowed);
    }
}

int MidiClip::AddRegion(const Time& position, const Time& dataStart, const Time& dataLength, const Time& end)
{
    Time start = dataStart;
    if (start.GetKind() != Time::UTicks || start.GetUTicks() < 0)
        start = Time::FromUTicks(0);
    Time where = position;
    if (where.IsInvalid() || where.IsNegative())
        where = IsAbsoluteTimebase() ? Time::FromSeconds(0.0) : Time::FromUTicks(0);

    Time length = dataLength;
    const ITimeManager* manager = ClipClock::GetTimeManager();
    if (length.IsInvalid() && manager != nullptr)
    {
        const auto collection = GetEventCollection();
        const int64_t eventsEnd = collection != nullptr ? Time::TruncatedInt64(juce::jmax(0.0, collection->getEndTime())) : 0;
        int64_t d = eventsEnd - start.GetUTicks();
        if (d == 0)
            d = manager->GetFirstTimeSignature().GetBarLength(manager->GetTicksPerQuarter());
        // Up to the next bar line (counted from the timeline's start) unless already on one.
        const IMeterMap& meter = manager->GetMeterMap();
        int32_t firstBar = 0, firstBeat = 0, tick = 0, bar = 0, beat = 0;
        int64_t subTick = 0;
        meter.ToBarBeatTick(0, firstBar, firstBeat, tick, subTick);
        if (d > 0)
        {
            meter.ToBarBeatTick(d, bar, beat, tick, subTick);
            const int64_t barStart = meter.FromBarBeatTick(bar, firstBeat, 0, 0);
            if (barStart != d)
                d = meter.FromBarBeatTick(bar + 1, firstBeat, 0, 0);
        }
        length = Time::FromUTicks(d);
    }
    Time renderEnd = end;
    if (renderEnd.IsInvalid() && !length.IsInvalid())
        renderEnd = ClipClock::EndOf(where, ClipClock::LengthAt(where, length, where.GetKind()));
    return MediaClip::AddRegion(where, start, length, renderEnd);
}

// ---- Persistence --------------------------------------------------------------------------------

pz::Result MidiClip::PersistMidiClip(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
    {
        pz::Error::LogResult(pz::Result_Error, SourcePath, PersistName, __LINE__);
        return pz::Result_Error;
    }
    auto failed = [](pz::Result result, int line) {
        if (result == pz::Result_Success)
            return false;
        pz::Error::LogResult(result, SourcePath, PersistName, line);
        return !pz::UlvoPersist::KeepGoingOnError;
    };
    const bool saving = ddx.IsSaving();
    pz::Result result = pz::Result_Success;
    auto step = [&](pz::Result r, int line) {
        if (r != pz::Result_Success && result == pz::Result_Success)
            result = r;
        return failed(r, line);
    };

    if (step(ddx.Xfer(MediaClip::GetPersistObject()), __LINE__))
        return result;
    int32_t storedChannel = channel;
    if (step(ddx.Xfer(storedChannel), __LINE__))
        return result;
    if (!saving)
        SetChannel(storedChannel);
    double storedTicks = ticksPerQuarter;
    if (step(ddx.Xfer(storedTicks), __LINE__))
        return result;
    if (!saving)
    {
        // A resolution a file could never carry is damage.
        if (!std::isfinite(storedTicks) || storedTicks <= 0.0 || storedTicks > 32767.0)
        {
            step(pz::Result_BadRead, __LINE__);
            return result;
        }
        ticksPerQuarter = storedTicks;
    }

    std::shared_ptr<MidiEventCollection> collection = GetEventCollection();
    if (!saving || collection == nullptr)
        collection = std::make_shared<MidiEventCollection>(this);
    const pz::Result eventsResult = ddx.Xfer(*collection);
    if (!saving && (eventsResult == pz::Result_Success || pz::UlvoPersist::KeepGoingOnError))
    {
        SetEventCollection(collection);
        OnIdChanged();
    }
    if (step(eventsResult, __LINE__))
        return result;
    SetSourceLengthFromEvents();

    if (saving)
    {
        step(ddx.Xfer(*automationCollection), __LINE__);
        return result;
    }
    auto automations = std::make_unique<AutomationCollection>();
    const pz::Result automationResult = ddx.Xfer(*automations);
    if (automationResult == pz::Result_Success || pz::UlvoPersist::KeepGoingOnError)
    {
        automationCollection = std::move(automations);
        // Parameters made for the replaced collection join the new one.
        for (const auto& parameter : controllerParameters)
            automationCollection->RegisterParameter(parameter);
        RebindAutomationParameters();
    }
    step(automationResult, __LINE__);
    return result;
}

pz::Result MidiClip::OnMidiClipPersistEnd(pz::UlvoPersist::UlvoPersistDDX&)
{
    SetSourceLengthFromEvents();
    return pz::Result_Success;
}

// ---- Editing ------------------------------------------------------------------------------------

void MidiClip::StretchEvents(double factor, double offset, std::optional<int64_t> pivot, bool reverse)
{
    double m = 0.0;
    if (pivot.has_value())
        m = static_cast<double>(*pivot);
    else if (const Time start = ClipClock::ConvertTo(GetRegionDataStart(0), Time::UTicks); start.GetKind() == Time::UTicks)
        m = static_cast<double>(start.GetUTicks());

    MidiEventList copies;
    if (const auto current = GetEventCollection())
    {
        for (const auto& event : current->getAllEvents())
        {
            auto messages = event->GetMessages();
            for (auto& message : messages)
                message.setTimeStamp(Stretched(message.getTimeStamp(), factor, offset, m, reverse));
            if (dynamic_cast<const PryxMidiNote*>(event.get()) != nullptr && messages.size() == 2)
            {
                copies.push_back(std::make_shared<PryxMidiNote>(messages[0], messages[1], GetId()));
                continue;
            }
            auto copy = std::make_shared<PryxMidiEvent>(*event);
            copy->SetMessages(std::move(messages));
            copies.push_back(std::move(copy));
        }
    }
    // The old collection stays as it was, so an undo can put it back.
    SetEventCollection(std::make_shared<MidiEventCollection>(std::move(copies), this));

    if (GetRegionCount() > 0)
    {
        const Time length = GetRegionDataLength(0);
        const double value = length.GetKind() == Time::UTicks ? static_cast<double>(length.GetUTicks()) : length.GetValue();
        SetRegionDataLength(0, Time::FromUTicks(static_cast<int64_t>(std::trunc(value * factor))));
    }
}

MidiEventList MidiClip::GetLoopedEvents() const
{
    MidiEventList result;
    const auto collection = GetEventCollection();
    if (collection == nullptr || GetRegionCount() == 0)
        return result;
    auto uticks = [](const Time& t) {
        const Time converted = ClipClock::ConvertTo(t, Time::UTicks);
        return converted.GetKind() == Time::UTicks ? converted.GetUTicks() : int64_t(0);
    };
    const int64_t b = uticks(GetRegionRenderStart(0));
    const int64_t e = uticks(GetRegionRenderEnd(0));
    const int64_t p = uticks(GetRegionPosition(0));
    const int64_t L = uticks(GetRegionDataLength(0));

    std::vector<MidiEventPtr> ordered;
    for (const auto& [key, note] : collection->getNoteSet())
        ordered.push_back(note);
    const size_t noteCount = ordered.size();
    for (const auto& [key, event] : collection->getEventSet())
        ordered.push_back(event);

    // One pass over [first, last) of `ordered`; false when it stopped at the render end.
    auto runPass = [&](int64_t j, size_t first, size_t last) {
        const int64_t shift = p - b + j * L;
        const bool unchanged = j == 0 && b == p;
        for (size_t i = first; i < last; ++i)
        {
            const auto& event = ordered[i];
            const int64_t t = Time::TruncatedInt64(event->GetTime());
            const int64_t u = Time::TruncatedInt64(event->GetTime() + event->GetDuration());
            if (u + shift <= 0)
                continue;
            if (t + shift + b >= e)
                return false;
            auto copy = std::make_shared<PryxMidiEvent>();
            auto messages = event->GetMessages();
            if (!unchanged)
                for (auto& message : messages)
                    message.setTimeStamp(static_cast<double>(std::max<int64_t>(0, Time::TruncatedInt64(message.getTimeStamp()) + shift)));
            copy->SetMessages(std::move(messages));
            result.push_back(std::move(copy));
        }
        return true;
    };
    auto runAll = [&](size_t first, size_t last) {
        const int64_t j0 = b < p ? -2 : (b > p ? -1 : 0);
        if (b != p && b >= e)
            return;
        for (int64_t j = j0;; ++j)
        {
            const bool completed = runPass(j, first, last);
            if (b == p && j == 0 && !completed)
                break;
            // A loop without length has only the one pass.
            if (L <= 0 || p + (j + 1) * L >= e)
                break;
        }
    };
    runAll(0, noteCount);
    runAll(noteCount, ordered.size());
    return result;
}

void MidiClip::ConsolidateLoop()
{
    if (GetEventCollection() == nullptr || GetRegionCount() == 0)
        return;
    const Time start = GetRegionRenderStart(0);
    const Time end = GetRegionRenderEnd(0);
    SetEventCollection(std::make_shared<MidiEventCollection>(GetLoopedEvents(), this));
    const Time length = ClipClock::LengthAt(start, end - start, GetRegionDataStart(0).GetKind());

    RegionChanges changes;
    changes.position = start;
    changes.dataStart = Time::FromUTicks(0);
    changes.dataLength = length;
    changes.loop = false;
    ApplyRegionChanges(changes);
}

std::vector<MidiControllerDescriptor> MidiClip::GetControllerDescriptors() const
{
    auto descriptors = MidiControllerTable::GetEntries();
    for (auto& descriptor : descriptors)
        for (const auto& parameter : controllerParameters)
            if (parameter->GetUPID().Equals(descriptor.identifier, true))
                descriptor.identifier = parameter->GetUPID();
    return descriptors;
}

// ---- Standard MIDI Files ------------------------------------------------------------------------

bool MidiClip::EventsAsSequence(double resolution, juce::MidiMessageSequence& sequence) const
{
    // Without a collection the clip is empty; without a clock its times cannot be converted.
    if (const auto collection = GetEventCollection())
        if (collection->exportToSequence(sequence, resolution) != pz::Result_Success)
            return false;
    sequence.sort();
    MatchNotePairs(sequence);
    return true;
}

// ---- Controller automation ----------------------------------------------------------------------

std::shared_ptr<IProcessorParameter> MidiClip::GetControllerParameter(const UPID& upid)
{
    if (upid.kind != MidiControllerTable::UPIDKind)
        return nullptr;
    for (const auto& parameter : controllerParameters)
        if (parameter->GetUPID() == upid)
            return parameter;
    const auto* entry = MidiControllerTable::FindMatching(upid);
    if (entry == nullptr)
        return nullptr;
    // An integer parameter: the controller's whole-number range in steps of one.
    const auto& table = entry->description;
    ProcessorParameterInfo info;
    info.name = table.name;
    info.minimum = table.minimum;
    info.maximum = table.maximum;
    info.defaultValue = table.defaultValue;
    info.step = 1.0;
    info.unit = table.unit;
    info.scale = table.scale;
    // Whole numbers: automation holds each node's value until the next.
    info.isOnOff = 1;
    info.isFinal = table.isFinal;
    auto parameter = std::make_shared<ProcessorParameter>(entry->identifier, std::move(info), table.defaultValue);
    controllerParameters.push_back(parameter);
    automationCollection->RegisterParameter(parameter);
    return parameter;
}

std::shared_ptr<Automation> MidiClip::GetAutomation(const UPID& upid) { return automationCollection->FindAutomation(upid); }

pz::Result MidiClip::UpdateAutomation(const Automation& automation)
{
    return static_cast<pz::Result>(automationCollection->UpdateAutomation(automation));
}

AutomationCollection* MidiClip::GetAutomationCollection(int kind) { return kind == 2 ? automationCollection.get() : nullptr; }

pz::Result MidiClip::AddAutomation(const Automation& automation)
{
    return static_cast<pz::Result>(automationCollection->AddAutomation(automation));
}

pz::Result MidiClip::AddAutomationForParameter(std::shared_ptr<IProcessorParameter> parameter)
{
    return static_cast<pz::Result>(automationCollection->AddAutomationForParameter(std::move(parameter)));
}

pz::Result MidiClip::RemoveAutomation(const UPID& upid)
{
    return static_cast<pz::Result>(automationCollection->RemoveAutomation(upid));
}

void MidiClip::RebindAutomationParameters()
{
    for (const auto& automation : automationCollection->GetAutomations())
        if (auto parameter = GetControllerParameter(automation->GetUPID()))
            automation->ReattachParameter(parameter);
}

void MidiClip::AddControllerAutomationToSequence(juce::MidiMessageSequence& sequence) const
{
    const auto automations = automationCollection->GetAutomations();
    const double scale = ticksPerQuarter / ModelTicksPerQuarter() / UTicksPerTick;
    for (const auto& automation : automations)
    {
        const auto parameter = automation->GetParameter();
        if (parameter == nullptr)
            continue;
        for (const auto& node : automation->GetNodes())
        {
            // Rounded, not truncated: a value read from a file must come back as the same integer.
            const auto plain = static_cast<int32_t>(std::lround(parameter->FromNormalised(node.value)));
            auto message = MakeControllerMessage(automation->GetUPID(), channel, plain);
            message.setTimeStamp(static_cast<double>(node.time) * scale);
            sequence.addEvent(message);
        }
    }
    if (!automations.empty())
    {
        sequence.sort();
        MatchNotePairs(sequence);
    }
}

std::vector<std::shared_ptr<Automation>> MidiClip::TakeControllerMessages(juce::MidiMessageSequence& sequence)
{
    std::vector<std::shared_ptr<Automation>> automations;
    auto automationFor = [&](int32_t number) -> std::shared_ptr<Automation> {
        const auto* entry = MidiControllerTable::FindMatching(UPID(MidiControllerTable::UPIDKind, MidiControllerTable::UPIDType, 0, number));
        const auto parameter = entry != nullptr ? GetControllerParameter(entry->identifier) : nullptr;
        if (parameter == nullptr)
            return nullptr;
        for (const auto& automation : automations)
            if (automation->GetUPID() == parameter->GetUPID())
                return automation;
        automations.push_back(std::make_shared<Automation>(parameter));
        return automations.back();
    };

    juce::MidiMessageSequence rest;
    for (const auto* holder : sequence)
    {
        const auto& m = holder->message;
        int32_t number = 0;
        double plain = 0.0;
        if (m.isController())
        {
            number = m.getControllerNumber();
            plain = m.getControllerValue();
        }
        else if (m.isPitchWheel())
        {
            number = MidiControllerTable::PitchBend;
            plain = m.getPitchWheelValue() - 8192;
        }
        else if (m.isChannelPressure())
        {
            number = MidiControllerTable::ChannelPressure;
            plain = m.getChannelPressureValue();
        }
        else
        {
            rest.addEvent(m);
            continue;
        }
        // A controller the table does not know stays an ordinary event.
        if (auto automation = automationFor(number))
            automation->AddNode(static_cast<int64_t>(m.getTimeStamp()), automation->GetParameter()->ToNormalised(plain), 1.0, true);
        else
            rest.addEvent(m);
    }
    sequence.swapWith(rest);
    return automations;
}

pz::Result MidiClip::ImportMidiFile(const juce::String& path)
{
    if (path.isEmpty() || !juce::File::isAbsolutePath(path))
        return pz::Result_Param;
    const juce::File file(path);
    if (!file.existsAsFile())
        return pz::Result_NotFound;
    if (file.getSize() > MaxMidiFileBytes)
    {
        pz::Error::LogResult(pz::Result_Error, SourcePath, "pryx::MidiClip::ImportMidiFile", __LINE__);
        return pz::Result_Error;
    }
    juce::FileInputStream input(file);
    juce::MidiFile midiFile;
    // The reader refuses a bad header and any chunk that runs past the end of the file.
    if (!input.openedOk() || !midiFile.readFrom(input, false))
    {
        pz::Error::LogResult(pz::Result_BadRead, SourcePath, "pryx::MidiClip::ImportMidiFile", __LINE__);
        return pz::Result_BadRead;
    }
    const int division = static_cast<int>(midiFile.getTimeFormat());
    if (division <= 0)
        return pz::Result_Error;

    int total = 0;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        total += midiFile.getTrack(t)->getNumEvents();
    if (total > MaxMidiFileEvents)
    {
        pz::Error::LogResult(pz::Result_Error, SourcePath, "pryx::MidiClip::ImportMidiFile", __LINE__);
        return pz::Result_Error;
    }

    // Refused whole rather than cut: an event the clip could not write back out would otherwise
    // be lost or moved without the user knowing. A track's End-of-Track does not count.
    double latest = 0.0;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (const auto* holder : *midiFile.getTrack(t))
            if (!holder->message.isEndOfTrackMetaEvent())
                latest = std::max(latest, holder->message.getTimeStamp());
    if (latest > MaxMidiFileTick)
    {
        pz::Error::LogText(pz::Error::LogLevel::Error,
                           "MIDI file import refused: " + file.getFullPathName().toStdString() + " has an event at tick "
                               + juce::String(latest, 0).toStdString() + ", past the last tick "
                               + juce::String(MaxMidiFileTick, 0).toStdString() + " a track can hold");
        pz::Error::LogResult(pz::Result_OutOfRange, SourcePath, "pryx::MidiClip::ImportMidiFile", __LINE__);
        return pz::Result_OutOfRange;
    }

    const double scale = ModelTicksPerQuarter() * UTicksPerTick / static_cast<double>(division);
    juce::MidiMessageSequence merged;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        juce::MidiMessageSequence track;
        for (const auto* holder : *midiFile.getTrack(t))
        {
            const auto& message = holder->message;
            // Where a track stops is no event of the clip; the export ends its track itself.
            if (message.isEndOfTrackMetaEvent())
                continue;
            // No strict reader would take such a message back from an export.
            if (IsDamagedMessage(message))
            {
                pz::Error::LogText(pz::Error::LogLevel::Error, "MIDI file import refused: " + file.getFullPathName().toStdString()
                                                                   + " has a damaged channel, system-exclusive or meta message");
                pz::Error::LogResult(pz::Result_BadRead, SourcePath, "pryx::MidiClip::ImportMidiFile", __LINE__);
                return pz::Result_BadRead;
            }
            track.addEvent(juce::MidiMessage(message, message.getTimeStamp() * scale));
        }
        merged.addSequence(track, 0.0);
    }
    merged.sort();
    for (const auto& automation : TakeControllerMessages(merged))
        automationCollection->UpdateAutomation(*automation);
    MatchNotePairs(merged);

    ticksPerQuarter = division;
    SetEventCollection(std::make_shared<MidiEventCollection>(std::move(merged), this));
    SetSourceLengthFromEvents();
    return pz::Result_Success;
}

bool MidiClip::ExportMidiFile(const juce::String& path) const
{
    if (path.isEmpty() || !juce::File::isAbsolutePath(path))
        return false;
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote(juce::jlimit(1, 32767, juce::roundToInt(ticksPerQuarter)));
    juce::MidiMessageSequence sequence;
    if (!EventsAsSequence(ticksPerQuarter, sequence))
        return false;
    AddControllerAutomationToSequence(sequence);
    if (!PrepareTrackForWriting(sequence, false))
    {
        pz::Error::LogText(pz::Error::LogLevel::Error,
                           "MIDI file export refused: the clip has an event before tick 0 or past tick "
                               + juce::String(MaxMidiFileTick, 0).toStdString() + " at " + juce::String(ticksPerQuarter, 0).toStdString()
                               + " ticks per quarter note");
        pz::Error::LogResult(pz::Result_OutOfRange, SourcePath, "pryx::MidiClip::ExportMidiFile", __LINE__);
        return false;
    }
    midiFile.addTrack(sequence);

    // Built in memory and swapped in whole, so a failed write never leaves a half file behind.
    juce::MemoryOutputStream bytes(16384);
    if (!midiFile.writeTo(bytes, 1))
        return false;
    return pz::Platform::FileReplace::ReplaceFileContents(juce::File(path), bytes.getData(), bytes.getDataSize());
}

juce::String MidiClip::GetAssetMD5() const
{
    if (m_AssetMD5.isNotEmpty())
        return m_AssetMD5;
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote(static_cast<int>(ModelTicksPerQuarter()));
    juce::MidiMessageSequence sequence;
    if (!EventsAsSequence(ticksPerQuarter, sequence))
        return {};
    // No file is written: a time out of range only needs to stay clear of the writer's overflow.
    PrepareTrackForWriting(sequence, true);
    midiFile.addTrack(sequence);
    juce::MemoryOutputStream bytes(256);
    midiFile.writeTo(bytes, 1);
    // The digest is a cache of the content; filling it does not change the clip.
    auto& digest = const_cast<MidiClip*>(this)->m_AssetMD5;
    digest = juce::MD5(bytes.getData(), bytes.getDataSize()).toHexString();
    return digest;
}
} // namespace pryx
