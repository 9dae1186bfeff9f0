#include "Engine/Source/RecorderSource.h"

#include "Config/IAppConfig.h"
#include "Engine/Source/IEngineController.h"
#include "Time/TimeManager.h"
#include "Time/Transport.h"

#include <algorithm>
#include <bit>

namespace pryx
{
namespace
{
bool OnMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->isThisTheMessageThread();
}

Region MakeOpenRegion(const Time& position, const Time& sourceOffset, int32_t takeKind)
{
    Region region;
    region.SetRenderStart(position);
    region.SetRenderEnd(position);
    region.SetPosition(position);
    region.SetDataStart(sourceOffset);
    region.SetDataLength(Time::MakeZero(takeKind));
    return region;
}

struct Interval
{
    int64_t start;
    int64_t end;
};

// The pieces of [a, b) that no interval of covered holds; covered grows by them and stays sorted
// and free of overlaps.
std::vector<Interval> SubtractCovered(std::vector<Interval>& covered, int64_t a, int64_t b)
{
    std::vector<Interval> pieces;
    if (a >= b)
        return pieces;
    if (covered.empty() || b <= covered.front().start)
    {
        covered.insert(covered.begin(), { a, b });
        return { { a, b } };
    }
    if (a >= covered.back().end)
    {
        covered.push_back({ a, b });
        return { { a, b } };
    }
    int64_t cursor = a;
    for (const auto& interval : covered)
    {
        if (cursor >= b)
            break;
        if (interval.end <= cursor)
            continue;
        if (interval.start > cursor)
            pieces.push_back({ cursor, std::min(interval.start, b) });
        cursor = std::max(cursor, interval.end);
    }
    if (cursor < b)
        pieces.push_back({ cursor, b });
    for (const auto& piece : pieces)
        covered.insert(std::upper_bound(covered.begin(), covered.end(), piece,
                                        [](const Interval& x, const Interval& y) { return x.start < y.start; }),
                       piece);
    return pieces;
}
} // namespace

RecorderSource::RecorderSource(IEngineController& engineController, int32_t recorderKind)
    : Processor(1, 1, engineController), kind(recorderKind)
{
    ListenToTransport(true);
    CreateParameters();
    SetRecorder(true);
    DisarmIfRunning();
}

RecorderSource::RecorderSource(const RecorderSource& source)
    : IRecorderSource(),
      Processor(source, false),
      IRoutingInfo::Listener(),
      RecorderAudioThreadListener(),
      juce::AsyncUpdater(),
      kind(source.kind)
{
    ListenToTransport(true);
    CreateParameters();
    SetRecorder(true);
    armParameter->setValue(source.IsArmed() ? 1.0 : 0.0, IProcessorParameter::NotifyAll);
    inputEchoParameter->setValue(source.GetInputEcho(), IProcessorParameter::NotifyAll);
    if (auto routing = GetInputRouting())
        routing->AddListener(this);
}

RecorderSource::RecorderSource(IProcessorGraph& graph, int64_t processorId, const juce::Uuid& uniqueId,
                               int32_t recorderKind)
    : RecorderSource(*graph.GetEngineController(), recorderKind)
{
    SetId(processorId);
    SetUniqueId(uniqueId);
}

RecorderSource::~RecorderSource()
{
    cancelPendingUpdate();
    if (auto routing = GetInputRouting())
        routing->RemoveListener(this);
    ListenToTransport(false);
    armParameter->removeAudioThreadListener(this);
    inputEchoParameter->removeAudioThreadListener(this);
    const std::scoped_lock lock(takesLock);
    takes.clear();
}

void RecorderSource::CreateParameters()
{
    int echoDefault = 1;
    if (kind != MidiKind)
    {
        auto* config = GetAppConfig();
        echoDefault = config != nullptr && config->GetDefaultInputEchoState(kind) != 0 ? 1 : 0;
    }
    armParameter = std::make_shared<ProcessorParameterBool>(
        UPID(1, ArmType, 0, 0, {}, juce::Uuid().toString()),
        ProcessorParameterInfo("Track Arm", 0.0, 1.0, 0.0, 1.0, {}, "lin", 1, 0));
    inputEchoParameter = std::make_shared<ProcessorParameterInt>(
        UPID(1, InputEchoType, 0, 0, {}, juce::Uuid().toString()),
        ProcessorParameterInfo("Track Input Echo", 0.0, 2.0, echoDefault, 1.0, {}, "lin", 1, 0));
    AddParameter(armParameter);
    AddParameter(inputEchoParameter);
    armParameter->addAudioThreadListener(this);
    inputEchoParameter->addAudioThreadListener(this);
}

void RecorderSource::ListenToTransport(bool on)
{
    auto* transport = engine != nullptr ? dynamic_cast<Transport*>(engine->GetTransport()) : nullptr;
    if (transport == nullptr)
        return;
    if (on)
        transport->AddListener(this);
    else
        transport->RemoveListener(this);
}

TimeManager* RecorderSource::GetTimeManager() const
{
    return engine != nullptr ? engine->GetTimeManager() : nullptr;
}

std::shared_ptr<IRoutingInfo> RecorderSource::GetInputRouting() const
{
    auto pin = GetInputPin(0);
    return pin != nullptr ? pin->GetRoutingInfo() : nullptr;
}

void RecorderSource::SetInputEcho(int32_t mode)
{
    inputEchoParameter->setValue(mode, IProcessorParameter::NotifyAll);
}

int32_t RecorderSource::GetInputEcho() const
{
    return static_cast<int32_t>(inputEchoParameter->getValue());
}

void RecorderSource::SetArmed(bool on)
{
    armParameter->setValue(on ? 1.0 : 0.0, IProcessorParameter::NotifyAll);
}

bool RecorderSource::IsArmed() const
{
    return armParameter->getValue() > 0.5;
}

// ---- time helpers --------------------------------------------------------------------------

Time RecorderSource::LengthBetween(const Time& a, const Time& b, int32_t lengthKind) const
{
    const int32_t k = lengthKind == Time::Seconds || lengthKind == Time::UTicks ? lengthKind : Time::Samples;
    auto* clock = GetTimeManager();
    if (clock == nullptr)
        return Time::MakeZero(k);
    return clock->ConvertTo(b, k) - clock->ConvertTo(a, k);
}

Time RecorderSource::MovedBack(const Time& position, int64_t samples) const
{
    auto* clock = GetTimeManager();
    if (clock == nullptr)
        return position;
    const Time inSamples = clock->ToSamples(position);
    const double value = inSamples.GetValue() - static_cast<double>(samples);
    const Time moved = Time::FromBits(Time::Samples, std::bit_cast<uint64_t>(value));
    return clock->ConvertTo(moved, position.GetKind());
}

int64_t RecorderSource::ToSampleCount(const Time& t) const
{
    auto* clock = GetTimeManager();
    return clock != nullptr ? clock->ToSamples(t).GetSamples() : 0;
}

void RecorderSource::SetRecordStart(const Time& position)
{
    recordStartBits.store(static_cast<int64_t>(position.GetBits()));
    recordStartKind.store(position.GetKind());
}

Time RecorderSource::GetRecordStart() const
{
    return Time::FromBits(recordStartKind.load(), static_cast<uint64_t>(recordStartBits.load()));
}

int64_t RecorderSource::GetRecordedLength() const
{
    auto* clock = GetTimeManager();
    if (clock == nullptr)
        return 0;
    Time start = GetRecordStart();
    if (start.IsInvalid())
        start = Time::FromUTicks(0);
    return clock->LengthAt(start, Time::FromSamples(recordedSamples.load()), Time::UTicks).GetUTicks();
}

// ---- recording -----------------------------------------------------------------------------

pz::Result RecorderSource::StartRecording(const juce::Uuid& id)
{
    ended = false;
    recording = true;
    trackId = id;
    auto* clock = GetTimeManager();
    const Time now = clock != nullptr ? clock->ToTicks(clock->GetNowTime()) : Time::FromUTicks(0);

    recordedSamples = 0;
    latencyShift = 0;
    takeCount = 1;
    SetRecordStart(Time::MakeInvalid());
    ClearTakes();

    auto* config = GetAppConfig();
    const bool overdub = config != nullptr && config->GetMidiOverdub();
    const bool mutePrevious = config == nullptr || config->GetMutePreviousTakes();
    const std::scoped_lock lock(takesLock);
    convertLoopTakes = loopTakeHandler != nullptr && ((overdub && kind == MidiKind) || !mutePrevious);
    pendingLoopTakes = 0;
    if (config == nullptr || !config->GetPunchRecordEnabled())
        takes.push_front({ MakeOpenRegion(now, Time::MakeZero(GetTakeTimeKind()), GetTakeTimeKind()) });
    return pz::Result_Success;
}

pz::Result RecorderSource::PunchIn(const juce::Uuid& id)
{
    auto* clock = GetTimeManager();
    Time now = clock != nullptr ? clock->GetNowTime() : Time::FromUTicks(0);
    return PunchInAt(id, now);
}

pz::Result RecorderSource::PunchInAt(const juce::Uuid&, Time& position)
{
    ended = false;
    auto* clock = GetTimeManager();
    if (clock != nullptr)
        position = clock->ToTicks(position);
    const int32_t takeKind = GetTakeTimeKind();
    Region region = MakeOpenRegion(position, Time::MakeZero(takeKind), takeKind);

    const std::scoped_lock lock(takesLock);
    if (!takes.empty() && !takes.front().empty())
    {
        // Continues in the recorded data where the previous region stopped.
        const Region& last = takes.front().back();
        region.SetDataStart(last.GetDataStart() + last.GetDataLength());
    }
    else
    {
        // The first region of a take (also a take whose only region was dropped as empty).
        if (takes.empty())
            takes.emplace_front();
        const Time start = GetRecordStart();
        if (!start.IsInvalid() && clock != nullptr && clock->ConvertTo(position, start.GetKind()) > start)
        {
            Time offset = LengthBetween(start, position, takeKind);
            if (takeKind == Time::Seconds)
                offset += clock->SamplesToSecondsTime(Time::FromSamples(latencyShift.load()));
            region.SetDataStart(offset);
        }
    }
    takes.front().push_back(region);
    return pz::Result_Success;
}

pz::Result RecorderSource::PunchOutAt(const Time& position)
{
    if (ended.exchange(true))
        return pz::Result_Success;
    EndTakeAt(position);
    return pz::Result_Success;
}

pz::Result RecorderSource::PunchOut(const juce::Uuid&)
{
    auto* clock = GetTimeManager();
    return PunchOutAt(clock != nullptr ? clock->GetNowTime() : Time::FromUTicks(0));
}

pz::Result RecorderSource::StopRecording(const juce::Uuid&)
{
    HandlePendingWork();
    if (!ended.load())
    {
        auto* clock = GetTimeManager();
        EndTakeAt(clock != nullptr ? clock->GetNowTime() : Time::FromUTicks(0));
    }
    ended = false;
    recording = false;
    return pz::Result_Success;
}

void RecorderSource::EndTakeAt(const Time& position)
{
    {
        const std::scoped_lock lock(takesLock);
        EndTakeLocked(position);
    }
    // A finished loop take becomes clips on the message thread, outside the take lock.
    bool waiting = false;
    {
        const std::scoped_lock lock(takesLock);
        waiting = pendingLoopTakes > 0;
    }
    if (waiting)
    {
        if (OnMessageThread())
            HandlePendingWork();
        else
            triggerAsyncUpdate();
    }
}

void RecorderSource::EndTakeLocked(const Time& position)
{
    if (takes.empty() || takes.front().empty())
        return;
    auto* clock = GetTimeManager();
    if (clock == nullptr)
        return;
    const Time at = clock->ToTicks(position);
    auto* transport = engine->GetTransport();
    if (transport != nullptr && transport->IsLoopActive())
    {
        const Time loopStart = clock->ToTicks(transport->GetLoopStart());
        if (at == loopStart)
        {
            LoopWrap(loopStart, clock->ToTicks(transport->GetLoopEnd()));
            return;
        }
    }
    Region& last = takes.front().back();
    const Time end = MovedBack(at, GetRecordingLatency());
    if (end > last.GetRenderStart())
    {
        last.SetRenderEnd(end);
        last.SetDataLength(LengthBetween(last.GetRenderStart(), end, GetTakeTimeKind()));
    }
    else
    {
        takes.front().pop_back();
    }
}

void RecorderSource::LoopWrap(const Time& loopStart, const Time& loopEnd)
{
    Region& last = takes.front().back();
    if (!(last.GetRenderStart() < loopEnd))
        return;
    const int32_t takeKind = GetTakeTimeKind();
    last.SetRenderEnd(loopEnd);
    last.SetDataLength(LengthBetween(last.GetRenderStart(), loopEnd, takeKind));
    ++takeCount;
    const Time offset = last.GetDataStart() + last.GetDataLength();
    takes.push_front({ MakeOpenRegion(loopStart, offset, takeKind) });
    if (convertLoopTakes)
        ++pendingLoopTakes;
}

void RecorderSource::ShiftTakesByLatency(int64_t samples)
{
    latencyShift = samples;
    if (OnMessageThread())
    {
        ApplyLatencyShift(samples);
        return;
    }
    std::unique_lock lock(takesLock, std::try_to_lock);
    if (lock.owns_lock())
    {
        ApplyLatencyShift(samples);
        return;
    }
    pendingShift = true;
    triggerAsyncUpdate();
}

void RecorderSource::ApplyLatencyShift(int64_t samples)
{
    const std::scoped_lock lock(takesLock);
    auto* clock = GetTimeManager();
    if (clock == nullptr)
        return;
    const int32_t takeKind = GetTakeTimeKind();
    for (auto& take : takes)
        for (auto& region : take)
        {
            if (takeKind == Time::Seconds)
                region.SetDataStart(region.GetDataStart() + clock->SamplesToSecondsTime(Time::FromSamples(samples)));
            else
            {
                const Time start = clock->ToTicks(region.GetRenderStart());
                region.SetDataStart(Time::FromUTicks(start.GetUTicks() - MovedBack(start, samples).GetUTicks()));
            }
        }
}

IRecorderSource::TakeList RecorderSource::GetTakes() const
{
    const std::scoped_lock lock(takesLock);
    return takes;
}

void RecorderSource::ClearTakes()
{
    const std::scoped_lock lock(takesLock);
    takes.clear();
    pendingLoopTakes = 0;
}

std::vector<Region> RecorderSource::FlattenTakes(const TakeList& list) const
{
    std::vector<Region> result;
    std::vector<int64_t> resultEnds;
    std::vector<Interval> covered;
    auto* clock = GetTimeManager();
    if (clock == nullptr)
        return result;
    const int32_t takeKind = GetTakeTimeKind();
    const auto toTicks = [clock](int64_t samples) { return clock->ToTicks(Time::FromSamples(samples)); };

    for (const auto& take : list)
        for (const auto& region : take)
        {
            const int64_t s = ToSampleCount(region.GetRenderStart());
            const int64_t e = std::max(s, ToSampleCount(region.GetRenderEnd()));
            for (const auto& piece : SubtractCovered(covered, s, e))
            {
                Region out = region;
                if (piece.start != s || piece.end != e)
                {
                    const Time a = toTicks(piece.start);
                    const Time b = toTicks(piece.end);
                    out.SetPosition(a);
                    out.SetRenderStart(a);
                    out.SetRenderEnd(b);
                    out.SetDataStart(region.GetDataStart()
                                     + LengthBetween(Time::FromSamples(s), Time::FromSamples(piece.start), takeKind));
                    out.SetDataLength(LengthBetween(Time::FromSamples(piece.start), Time::FromSamples(piece.end), takeKind));
                }
                // Latest first: before the first result that ends at or before this piece starts.
                size_t at = 0;
                while (at < resultEnds.size() && resultEnds[at] > piece.start)
                    ++at;
                result.insert(result.begin() + static_cast<std::ptrdiff_t>(at), out);
                resultEnds.insert(resultEnds.begin() + static_cast<std::ptrdiff_t>(at), piece.end);
            }
        }
    return result;
}

// ---- reactions -----------------------------------------------------------------------------

void RecorderSource::DisarmIfRunning()
{
    auto* transport = engine != nullptr ? engine->GetTransport() : nullptr;
    if (transport != nullptr && transport->IsPlaying() && engine->IsRecordingEngaged() && IsArmed())
        SetArmed(false);
}

void RecorderSource::OnAudioThreadParameterChanged(const UPID& upid, double value)
{
    if (!upid.Equals(armParameter->getUPID(), true))
        return;
    if (OnMessageThread())
    {
        ReactToArm(value > 0.5);
        return;
    }
    pendingArm = value > 0.5 ? 1 : 0;
    triggerAsyncUpdate();
}

void RecorderSource::ReactToArm(bool armed)
{
    auto* transport = engine->GetTransport();
    if (!engine->IsRecordingEngaged() || (transport != nullptr && transport->IsCountingIn()))
        return;
    if (!armed)
        PunchOut(trackId);
    else if (IsRecording())
        PunchIn(trackId);
    else
        StartRecording(juce::Uuid::null());
}

void RecorderSource::TransportTimeSet(const Time&, const Time& now)
{
    auto* transport = engine->GetTransport();
    if (transport == nullptr || !transport->IsPlaying() || !engine->IsRecordingEngaged() || !IsArmed())
        return;
    if (OnMessageThread())
    {
        EndTakeAt(now);
        return;
    }
    // From the tick: the take is closed on the message thread.
    const auto scope = pendingTimeFifo.write(1);
    if (scope.blockSize1 > 0)
        pendingTimes[static_cast<size_t>(scope.startIndex1)] = now;
    triggerAsyncUpdate();
}

void RecorderSource::SetLoopTakeHandler(LoopTakeHandler handler)
{
    loopTakeHandler = std::move(handler);
}

void RecorderSource::handleAsyncUpdate()
{
    HandlePendingWork();
}

void RecorderSource::HandlePendingWork()
{
    if (const int32_t arm = pendingArm.exchange(-1); arm >= 0)
        ReactToArm(arm == 1);
    if (pendingShift.exchange(false))
        ApplyLatencyShift(latencyShift.load());
    for (;;)
    {
        Time position;
        {
            const auto scope = pendingTimeFifo.read(1);
            if (scope.blockSize1 == 0)
                break;
            position = pendingTimes[static_cast<size_t>(scope.startIndex1)];
        }
        EndTakeAt(position);
    }

    std::vector<Take> finished;
    {
        const std::scoped_lock lock(takesLock);
        // The finished loop takes lie right behind the front take, the earliest furthest back.
        while (pendingLoopTakes > 0 && takes.size() > 1)
        {
            const auto at = takes.begin() + std::min<std::ptrdiff_t>(pendingLoopTakes, static_cast<std::ptrdiff_t>(takes.size()) - 1);
            finished.push_back(std::move(*at));
            takes.erase(at);
            --pendingLoopTakes;
        }
        pendingLoopTakes = 0;
    }
    if (finished.empty() || loopTakeHandler == nullptr)
        return;
    const juce::File file = PrepareLoopTakeFile();
    for (const auto& take : finished)
        loopTakeHandler(FlattenTakes({ take }), file);
}
} // namespace pryx
