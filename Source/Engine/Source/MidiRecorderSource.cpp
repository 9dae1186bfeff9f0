#include "Engine/Source/MidiRecorderSource.h"

#include "Engine/Source/IEngineController.h"
#include "Engine/Source/ProcessorModelServices.h"
#include "Engine/Source/RoutingInfo.h"
#include "Time/TimeManager.h"
#include "Time/Transport.h"
#include "UlvoPersistLog.h"

#include <algorithm>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Engine/Source/MidiRecorderSource";

bool IsNoteOffMessage(const juce::MidiMessage& m) noexcept
{
    const auto* d = m.getRawData();
    if (m.getRawDataSize() < 3)
        return false;
    return (d[0] & 0xF0) == 0x80 || ((d[0] & 0xF0) == 0x90 && d[2] == 0);
}

bool IsNoteOnMessage(const juce::MidiMessage& m) noexcept
{
    const auto* d = m.getRawData();
    return m.getRawDataSize() >= 3 && (d[0] & 0xF0) == 0x90 && d[2] > 0;
}
} // namespace

MidiRecorderSource::MidiRecorderSource(IEngineController& engine) : RecorderSource(engine, MidiKind)
{
    Reserve();
}

MidiRecorderSource::MidiRecorderSource(IProcessorGraph& graph, int64_t processorId, const juce::Uuid& uniqueId)
    : RecorderSource(graph, processorId, uniqueId, MidiKind)
{
    Reserve();
}

MidiRecorderSource::MidiRecorderSource(const MidiRecorderSource& source)
    : RecorderSource(source),
      juce::MidiInputCallback(),
      pz::UlvoPersist::UlvoPersistObject<MidiRecorderSource>(),
      inputRoutingFlag(source.inputRoutingFlag),
      inputRoutingValue(source.inputRoutingValue),
      channelFilter(source.channelFilter.load())
{
    Reserve();
}

MidiRecorderSource::~MidiRecorderSource() = default;

void MidiRecorderSource::Reserve()
{
    incoming.reserve(QueueCapacity);
    injected.reserve(QueueCapacity);
    recorded.reserve(RecordReserve);
    live.ensureSize(QueueCapacity * 4);
    noteOns.reserve(256);
    noteOffs.reserve(256);
    others.reserve(256);
}

int MidiRecorderSource::ChannelIndex(const juce::MidiMessage& message) noexcept
{
    if (message.getRawDataSize() < 1)
        return 0;
    const int status = message.getRawData()[0];
    return status >= 0x80 && status < 0xF0 ? (status & 0x0F) + 1 : 0;
}

bool MidiRecorderSource::IsHeldLocked(int channel, int note) const noexcept
{
    if (channel < 0 || channel > 16 || note < 0 || note > 127)
        return false;
    return heldVelocity[static_cast<size_t>(channel * 128 + note)] != 0;
}

void MidiRecorderSource::TrackHeld(const juce::MidiMessage& message) noexcept
{
    if (message.getRawDataSize() < 3)
        return;
    const int note = message.getRawData()[1] & 0x7F;
    const size_t slot = static_cast<size_t>(ChannelIndex(message) * 128 + note);
    if (IsNoteOnMessage(message))
        heldVelocity[slot] = static_cast<uint8_t>(std::clamp<int>(message.getRawData()[2], 1, 127));
    else if (IsNoteOffMessage(message))
        heldVelocity[slot] = 0;
}

bool MidiRecorderSource::IsNoteHeld(int channel, int note) const
{
    const std::scoped_lock lock(midiLock);
    return IsHeldLocked(channel, note);
}

void MidiRecorderSource::handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message)
{
    // Stamped at the current block's start; the render places it at offset 0 of its next block.
    auto* clock = GetTimeManager();
    const int64_t now = clock != nullptr ? clock->ToSamples(clock->GetNowTime()).GetSamples() : 0;
    QueueInput(juce::MidiMessage(message, static_cast<double>(now)));
}

void MidiRecorderSource::QueueInput(const juce::MidiMessage& message)
{
    bool held = false;
    if (IsNoteOffMessage(message))
    {
        const std::scoped_lock lock(midiLock);
        held = IsHeldLocked(ChannelIndex(message), message.getRawData()[1] & 0x7F);
    }
    if (!held)
    {
        const int32_t echo = GetInputEcho();
        const bool pass = echo == 2 || (echo == 1 && (IsArmed() || IsTrackSelected()));
        if (!pass)
            return;
        const int32_t channel = channelFilter.load();
        if (channel != 0)
        {
            const int status = message.getRawDataSize() > 0 ? message.getRawData()[0] : 0xF0;
            if (channel < 0 || status >= 0xF0 || (status & 0x0F) + 1 != channel)
                return;
        }
    }
    const std::scoped_lock lock(midiLock);
    // A full queue drops the message instead of growing where the render reads.
    if (incoming.size() < QueueCapacity)
        incoming.push_back(message);
}

void MidiRecorderSource::InjectMessages(const std::vector<juce::MidiMessage>& messages)
{
    const std::scoped_lock lock(midiLock);
    for (const auto& m : messages)
        if (injected.size() < QueueCapacity)
            injected.push_back(m);
    std::stable_sort(injected.begin(), injected.end(),
                     [](const juce::MidiMessage& a, const juce::MidiMessage& b) { return a.getTimeStamp() < b.getTimeStamp(); });
}

void MidiRecorderSource::TakeLiveInput(const BufferTimes& times, int sampleCount, juce::MidiBuffer& target)
{
    std::unique_lock lock(midiLock, std::try_to_lock);
    if (!lock.owns_lock() || sampleCount <= 0)
        return;

    live.clear();
    for (const auto& m : incoming)
    {
        const auto offset = static_cast<int64_t>(m.getTimeStamp() - static_cast<double>(times.samplePosition));
        live.addEvent(m, static_cast<int>(std::clamp<int64_t>(offset, 0, sampleCount - 1)));
    }
    incoming.clear();

    size_t due = 0;
    for (auto& m : injected)
    {
        const double t = m.getTimeStamp();
        if (t < sampleCount && due == static_cast<size_t>(&m - injected.data()))
        {
            live.addEvent(m, std::max(0, static_cast<int>(t)));
            ++due;
        }
        else
            m.setTimeStamp(t - sampleCount);
    }
    injected.erase(injected.begin(), injected.begin() + static_cast<std::ptrdiff_t>(due));

    const bool listening = !live.isEmpty() && !inputListeners.isEmpty();
    noteOns.clear();
    noteOffs.clear();
    others.clear();
    for (const auto metadata : live)
    {
        const auto m = metadata.getMessage();
        TrackHeld(m);
        if (!listening)
            continue;
        if (IsNoteOnMessage(m))
            noteOns.push_back(m);
        else if (IsNoteOffMessage(m))
            noteOffs.push_back(m);
        else
            others.push_back(m);
    }
    if (listening)
    {
        if (!noteOns.empty())
            inputListeners.call([this](MidiInputListener& l) { l.OnMidiNoteOns(noteOns); });
        if (!noteOffs.empty())
            inputListeners.call([this](MidiInputListener& l) { l.OnMidiNoteOffs(noteOffs); });
        if (!others.empty())
            inputListeners.call([this](MidiInputListener& l) { l.OnOtherMidi(others); });
    }

    auto* engine = GetEngineController();
    auto* transport = engine != nullptr ? engine->GetTransport() : nullptr;
    auto* clock = GetTimeManager();
    const bool countingIn = transport != nullptr && transport->IsCountingIn();
    if (engine != nullptr && clock != nullptr && IsArmed() && engine->IsRecordingEngaged()
        && (!countingIn || ProcessorModelServices::GetPreRollMode() == 2))
    {
        if (GetRecordStart().IsInvalid())
        {
            SetRecordStart(Time::FromUTicks(times.uticks));
            ShiftTakesByLatency(countingIn ? clock->ToSamples(clock->GetCountInLength()).GetSamples() : 0);
        }
        const Time start = GetRecordStart();
        const Time startSamples = clock->ToSamples(start);
        const int64_t already = GetRecordedSamples();
        for (const auto metadata : live)
        {
            const Time length = clock->LengthAt(startSamples, Time::FromSamples(already + metadata.samplePosition), Time::UTicks);
            recorded.push_back(metadata.getMessage().withTimeStamp(static_cast<double>(length.GetUTicks())));
        }
        AddRecordedSamples(sampleCount);
    }

    for (const auto metadata : live)
        target.addEvent(metadata.data, metadata.numBytes, metadata.samplePosition);
}

pz::Result MidiRecorderSource::StartRecording(const juce::Uuid& id)
{
    const pz::Result result = RecorderSource::StartRecording(id);
    const std::scoped_lock lock(midiLock);
    recorded.clear();
    // Notes already down when recording begins are recorded from its start.
    for (int channel = 0; channel <= 16; ++channel)
        for (int note = 0; note < 128; ++note)
            if (const uint8_t velocity = heldVelocity[static_cast<size_t>(channel * 128 + note)]; velocity != 0)
            {
                const juce::MidiMessage on = channel == 0 ? juce::MidiMessage(0x90, note, velocity)
                                                          : juce::MidiMessage::noteOn(channel, note, velocity);
                recorded.push_back(on.withTimeStamp(0.0));
            }
    return result;
}

juce::MidiMessageSequence MidiRecorderSource::GetRecordedSequence() const
{
    juce::MidiMessageSequence sequence;
    const std::scoped_lock lock(midiLock);
    for (const auto& m : recorded)
        sequence.addEvent(m);
    sequence.updateMatchedPairs();
    return sequence;
}

pz::Result MidiRecorderSource::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    constexpr const char* fn = "pryx::MidiRecorderSource::Persist";
    if (version != 0)
        return pz::Result_Error;

    bool armed = IsArmed();
    int32_t echo = GetInputEcho();
    bool routingFlag = inputRoutingFlag;
    int32_t routingValue = inputRoutingValue;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(armed), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(echo), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(routingFlag), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(routingValue), SourcePath, fn);
    if (ddx.IsSaving())
        return pz::Result_Success;

    if (echo < 0 || echo > 2)
        ULVO_RETURN_IF_FAILED(pz::Result_OutOfRange, SourcePath, fn);
    armParameter->SetValue(armed ? 1.0 : 0.0, false);
    inputEchoParameter->SetValue(echo, false);
    SetInputRouting(routingFlag, routingValue);
    return pz::Result_Success;
}
} // namespace pryx
