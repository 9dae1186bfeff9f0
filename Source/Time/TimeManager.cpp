#include "Time/TimeManager.h"

#include "Model/ClipClock.h"
#include "Time/ITransport.h"
#include "Time/MeterMap.h"
#include "Time/TempoMap.h"
#include "Time/TimeModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pryx
{
namespace
{
bool IsConvertibleKind(int32_t kind) noexcept
{
    return kind == Time::Samples || kind == Time::Seconds || kind == Time::UTicks;
}

int64_t Capped(int64_t samples) noexcept { return samples > Time::MaxSamples ? Time::MaxSamples : samples; }
} // namespace

// ---------------------------------------------------------------------------------------------

GuardedTime::GuardedTime(int32_t kindToUse)
    : kind(kindToUse == Time::Invalid ? int32_t(Time::Samples) : kindToUse), value(Time::MakeZero(kind))
{
}

void GuardedTime::Set(const Time& newValue)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        value = newValue;
    }
    changed.notify_all();
}

Time GuardedTime::Get() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return value;
}

Time GuardedTime::Add(const Time& delta)
{
    Time sum;
    {
        std::lock_guard<std::mutex> lock(mutex);
        value += Time::FromBits(kind, delta.GetBits());
        sum = value;
    }
    changed.notify_all();
    return sum;
}

// ---------------------------------------------------------------------------------------------

TimeManager::TimeManager() : timeModel(std::make_shared<TimeModel>(*this)) {}

TimeManager::~TimeManager()
{
    if (clipClockInstalled && ClipClock::GetTimeManager() == this)
        ClipClock::Install(nullptr, nullptr);
}

void TimeManager::InstallClipClock()
{
    ClipClock::Install(this, &timeModel->GetTempoMap());
    clipClockInstalled = true;
}

double TimeManager::GetSampleRate() const
{
    const double rate = sampleRate.load();
    return rate > 0.0 ? rate : FallbackSampleRate;
}

void TimeManager::SetSampleRate(double rate) noexcept { sampleRate.store(rate); }

const IMeterMap& TimeManager::GetMeterMap() const { return timeModel->GetMeterMap(); }

MeterMap& TimeManager::GetMeterMapForEdit() noexcept { return timeModel->GetMeterMap(); }

TempoMap& TimeManager::GetTempoMap() noexcept { return timeModel->GetTempoMap(); }

const TempoMap& TimeManager::GetTempoMap() const noexcept { return timeModel->GetTempoMap(); }

TimeSignature TimeManager::GetFirstTimeSignature() const { return GetMeterMap().GetEntryAtUTicks(0).signature; }

double TimeManager::GetTempoAt(const Time& time) const { return GetTempoMap().GetSegmentAt(ToTicks(time)).bpm; }

double TimeManager::GetTempoAtNow() const { return GetTempoMap().GetSegmentAt(now.Get()).bpm; }

// The meter map itself only places micro-ticks; every other kind would give its first entry.
const TimeSignature& TimeManager::GetTimeSignatureAt(const Time& time) const
{
    return GetMeterMap().GetEntryAt(ToTicks(time)).signature;
}

const TimeSignature& TimeManager::GetTimeSignatureAtNow() const { return GetMeterMap().GetEntryAt(now.Get()).signature; }

Time TimeManager::GetNowTime() const { return now.Get(); }

void TimeManager::SetNowTime(const Time& time)
{
    if (engineRunning)
        now.Set(ToTicks(time));
    else
        resumePosition = time;
}

void TimeManager::OnEngineStarted()
{
    // The stand-in transport cannot locate yet, so the kept position is applied directly.
    const Time resume = ToTicks(resumePosition);
    if (resume.IsUTicks() && resume.GetUTicks() != now.Get().GetUTicks())
        now.Set(resume);
    resumePosition = Time::FromUTicks(0);
    engineRunning = true;
}

void TimeManager::OnEngineStopped()
{
    resumePosition = now.Get();
    engineRunning = false;
}

// ---------------------------------------------------------------------------------------------

Time TimeManager::SetCountInBars(int32_t bars)
{
    countInLength = Time::FromUTicks(GetMeterMap().FromBarBeatTick(bars + 1, 1, 0, 0));
    countInMode = 2;
    return countInLength;
}

Time TimeManager::SetCountInBeats(int32_t beats)
{
    countInLength = Time::FromUTicks(GetMeterMap().FromBarBeatTick(1, beats + 1, 0, 0));
    countInMode = 1;
    return countInLength;
}

void TimeManager::StartCountIn()
{
    const Time position = now.Get();
    recordStartPosition = position;
    Time base = position;
    if (countInMode == 1)
        SnapToBeat(base, RoundDown);
    else if (countInMode == 2)
        SnapToBarStart(base);
    effectiveCountIn = countInLength + (position - base);
    countInStart = position - effectiveCountIn;
    SetNowTime(countInStart);
}

int64_t TimeManager::GetCountInSamples() const
{
    return Capped(LengthAt(recordStartPosition - effectiveCountIn, effectiveCountIn, Time::Samples).GetSamples());
}

int64_t TimeManager::GetCountInElapsedSamples() const
{
    if (countInStart.IsInvalid())
        return 0;
    return Capped(LengthAt(countInStart, now.Get() - countInStart, Time::Samples).GetSamples());
}

// ---------------------------------------------------------------------------------------------

Time TimeManager::ToTicks(const Time& time) const { return ConvertTo(time, Time::UTicks); }
Time TimeManager::ToSeconds(const Time& time) const { return ConvertTo(time, Time::Seconds); }
Time TimeManager::ToSamples(const Time& time) const { return ConvertTo(time, Time::Samples); }

Time TimeManager::ConvertTo(const Time& time, int32_t kind) const
{
    if (time.GetKind() == kind || !IsConvertibleKind(kind) || !IsConvertibleKind(time.GetKind()))
        return time;
    const TempoMap& tempo = GetTempoMap();
    switch (kind)
    {
    case Time::Samples: return tempo.ToSamples(time);
    case Time::Seconds: return tempo.ToSeconds(time);
    default: return tempo.ToTicks(time);
    }
}

Time TimeManager::LengthAt(const Time& position, const Time& length, int32_t kind) const
{
    const Time start = ConvertTo(position, length.GetKind());
    const Time end = start + length;
    if (!IsConvertibleKind(kind))
        return end - start;
    return ConvertTo(end, kind) - ConvertTo(start, kind);
}

Time TimeManager::EndOf(const Time& position, const Time& length) const
{
    return position + LengthAt(position, length, position.GetKind());
}

Time TimeManager::Difference(const Time& a, const Time& b) const
{
    const Time aInB = b.IsInvalid() ? a : ConvertTo(a, b.GetKind());
    const Time d = aInB - b;
    return d.GetKind() == a.GetKind() ? d : ConvertTo(d, a.GetKind());
}

Time TimeManager::Earlier(const Time& a, const Time& b) const
{
    return ToTicks(a).GetUTicks() < ToTicks(b).GetUTicks() ? a : b;
}

Time TimeManager::Later(const Time& a, const Time& b) const
{
    return ToTicks(a).GetUTicks() > ToTicks(b).GetUTicks() ? a : b;
}

Time TimeManager::SamplesToSecondsTime(const Time& samples) const
{
    const double rate = GetSampleRate();
    return Time::FromSeconds(static_cast<double>(Time::ClampedCount(samples.GetValue())) / rate);
}

Time TimeManager::SecondsToSamplesTime(const Time& seconds) const
{
    const double rate = GetSampleRate();
    const double value = seconds.GetValue();
    if (value > static_cast<double>(Time::MaxSamples) / rate)
        return Time::FromSamples(Time::MaxSamples);
    return Time::FromSamples(Capped(std::llround(rate * value)));
}

int64_t TimeManager::SamplesForTicksAtTempo(int64_t uticks, double bpm) const
{
    return std::llround(GetSampleRate() * 60.0 / (bpm * 960.0 * 1000000.0) * static_cast<double>(uticks));
}

int64_t TimeManager::TicksForSamplesAtTempo(int64_t samples, double bpm) const
{
    return std::llround(static_cast<double>(samples) * (bpm * 960.0 * 1000000.0 / (GetSampleRate() * 60.0)));
}

// ---------------------------------------------------------------------------------------------

Time TimeManager::GetSampleTolerance(const Time& a, const Time& b) const
{
    const Time oneSample = Time::FromSamples(int32_t(1));
    const Time ta = LengthAt(a, oneSample, a.GetKind());
    if (!IsConvertibleKind(b.GetKind()) || GetTempoAt(a) == GetTempoAt(b))
        return ta;
    const Time tb = ConvertTo(LengthAt(b, oneSample, b.GetKind()), a.GetKind());
    if (tb.GetKind() != a.GetKind())
        return ta;
    return tb < ta ? tb : ta;
}

bool TimeManager::IsNear(const Time& a, const Time& b) const
{
    if (!IsConvertibleKind(a.GetKind()) || !IsConvertibleKind(b.GetKind()))
        return false;
    const Time bb = ConvertTo(b, a.GetKind());
    const Time t = GetSampleTolerance(a, b);
    if (a.IsUTicks())
        return std::llabs(a.GetUTicks() - bb.GetUTicks()) <= t.GetUTicks();
    return std::fabs(a.GetValue() - bb.GetValue()) <= t.GetValue();
}

bool TimeManager::IsClearlyBefore(const Time& a, const Time& b) const
{
    if (!IsConvertibleKind(a.GetKind()) || !IsConvertibleKind(b.GetKind()))
        return false;
    const Time bb = ConvertTo(b, a.GetKind());
    return a < bb - GetSampleTolerance(a, b);
}

bool TimeManager::IsClearlyAfter(const Time& a, const Time& b) const
{
    if (!IsConvertibleKind(a.GetKind()) || !IsConvertibleKind(b.GetKind()))
        return false;
    const Time bb = ConvertTo(b, a.GetKind());
    return a > bb + GetSampleTolerance(a, b);
}

// ---------------------------------------------------------------------------------------------

void TimeManager::SetViewGridMode(int32_t view, const GridMode& mode) { viewGridModes[view] = mode; }

GridMode TimeManager::GetViewGridMode(int32_t view) const
{
    const auto it = viewGridModes.find(view);
    return it != viewGridModes.end() ? it->second : GridMode(GridMode::Off, 7, GridMode::Normal);
}

void TimeManager::SetViewGridOrigin(int32_t view, int64_t origin)
{
    if (origin == 0)
        viewGridOrigins.erase(view);
    else
        viewGridOrigins[view] = origin;
}

int64_t TimeManager::GetViewGridOrigin(int32_t view) const
{
    const auto it = viewGridOrigins.find(view);
    return it != viewGridOrigins.end() ? it->second : 0;
}

double TimeManager::GridQuarters(const GridMode& mode) const
{
    const TimeSignature first = GetFirstTimeSignature();
    const float beat = GridMode::NoteValueInWholeNotes(first.GetBeatCode());
    switch (mode.mode)
    {
    case GridMode::Bar: return static_cast<double>(beat * 4.0f * static_cast<float>(first.GetNumerator()));
    case GridMode::Beat: return static_cast<double>(beat * 4.0f);
    case GridMode::Note: return 4.0;
    default: return 0.0;
    }
}

int64_t TimeManager::GetGridLength(const GridMode& mode) const
{
    if (mode.mode == GridMode::Off || mode.mode == GridMode::Adaptive)
        return 1;
    if (mode.mode < GridMode::Off || mode.mode > GridMode::Note)
        return Time::UTicksPerTick;
    const int64_t length = std::llround(GridQuarters(mode) * mode.LengthInWholeNotes() * 960.0 * 1000000.0);
    // A grid never shorter than one micro-tick keeps the snapping arithmetic defined.
    return length > 0 ? length : 1;
}

double TimeManager::GetGridLengthInQuarters(const GridMode& mode) const
{
    if (mode.mode < GridMode::Bar || mode.mode > GridMode::Note)
        return 1.0 / 960.0;
    return GridQuarters(mode) * mode.LengthInWholeNotes();
}

int64_t TimeManager::RoundOnGrid(int64_t position, int64_t length, int32_t steps, int32_t rounding) noexcept
{
    int64_t d = position + length * steps;
    if (rounding == RoundUp)
        d += length - 1;
    else if (rounding != RoundDown)
        d += length / 2;
    // The remainder follows the sign, so negative positions round toward zero.
    return d - d % length;
}

void TimeManager::SnapToGrid(Time& time, const GridMode& mode, int32_t steps, int32_t rounding) const
{
    if (mode.mode == GridMode::Off || mode.mode == GridMode::Adaptive)
        return;
    time = Time::FromUTicks(RoundOnGrid(ToTicks(time).GetUTicks(), GetGridLength(mode), steps, rounding));
}

int64_t TimeManager::SnapForView(int32_t view, const GridMode& mode, Time& time, int32_t steps, int32_t rounding) const
{
    const bool snaps = mode.mode != GridMode::Off && mode.mode != GridMode::Adaptive;
    const int64_t length = GetGridLength(mode);
    const int64_t origin = GetViewGridOrigin(view);
    if (origin != 0)
    {
        int64_t r = ToTicks(time).GetUTicks() - origin;
        if (snaps)
            r = RoundOnGrid(r, length, steps, rounding);
        time = Time::FromUTicks(origin + r);
        return origin + r;
    }
    if (!snaps)
        return mode.mode;
    const int64_t r = RoundOnGrid(ToTicks(time).GetUTicks(), length, steps, rounding);
    time = Time::FromUTicks(r);
    return r / length;
}

int64_t TimeManager::SnapToViewGrid(int32_t view, const GridMode& projectMode, Time& time, int32_t steps, int32_t rounding) const
{
    const GridMode mode = projectMode.mode != GridMode::Off ? GetViewGridMode(view) : projectMode;
    return SnapForView(view, mode, time, steps, rounding);
}

int64_t TimeManager::GetViewGridLength(int32_t view, const GridMode& projectMode, bool useStoredWhenOff) const
{
    GridMode mode = projectMode.mode != GridMode::Off ? GetViewGridMode(view) : projectMode;
    if (mode.mode == GridMode::Off && useStoredWhenOff)
        mode = GetViewGridMode(view);
    if (mode.mode == GridMode::Off)
        return 1;
    return GetGridLength(mode);
}

GridMode TimeManager::ResolveGridMode(int32_t view, const GridMode& mode) const
{
    return mode.mode == GridMode::Adaptive ? GetViewGridMode(view) : mode;
}

GridMode TimeManager::FindAdaptiveGridMode(int64_t wanted, int32_t modifier) const
{
    std::map<int64_t, GridMode> byDistance;
    const auto offer = [&](int32_t mode, int32_t division) {
        const GridMode candidate(mode, division, modifier);
        const int64_t length = GetGridLength(candidate);
        // emplace keeps the earlier candidate of an equal distance.
        byDistance.emplace(std::llabs(wanted - length), candidate);
    };
    // In an odd metre a fraction of a bar does not fall on beats.
    const int32_t lastBarDivision = GetFirstTimeSignature().GetNumerator() % 2 != 0 ? 5 : 13;
    for (int32_t division = 1; division <= lastBarDivision; ++division)
        offer(GridMode::Bar, division);
    for (int32_t division = 3; division <= 13; ++division)
        offer(GridMode::Beat, division);
    return byDistance.begin()->second;
}

int64_t TimeManager::MeterBeatLength(int64_t uticks) const
{
    const TimeSignature& signature = GetMeterMap().GetEntryAtUTicks(uticks).signature;
    const int64_t cached = signature.GetBeatLength(GetTicksPerQuarter());
    if (cached != 0)
        return cached;
    return std::llround(static_cast<double>(GridMode::NoteValueInWholeNotes(signature.GetBeatCode())) * 4.0 * 960.0 * 1000000.0);
}

int64_t TimeManager::SnapToBarStart(Time& time) const
{
    const IMeterMap& meter = GetMeterMap();
    int32_t bar = 1, beat = 1, tick = 0;
    int64_t subTick = 0;
    meter.ToBarBeatTick(ToTicks(time).GetUTicks(), bar, beat, tick, subTick);
    const int64_t result = meter.FromBarBeatTick(bar, 1, 0, 0);
    time = Time::FromUTicks(result);
    return result;
}

int64_t TimeManager::SnapToNearestBar(Time& time) const
{
    const IMeterMap& meter = GetMeterMap();
    const int64_t p = ToTicks(time).GetUTicks();
    const int64_t beatLength = MeterBeatLength(p);
    const int32_t numerator = meter.GetEntryAtUTicks(p).signature.GetNumerator();
    int32_t bar = 1, beat = 1, tick = 0;
    int64_t subTick = 0;
    meter.ToBarBeatTick(p, bar, beat, tick, subTick);
    // The offset into the bar, measured in the signature in force there.
    const int64_t intoBar = static_cast<int64_t>(beat - 1) * beatLength + static_cast<int64_t>(tick) * Time::UTicksPerTick + subTick;
    const float half = static_cast<float>(beatLength) * static_cast<float>(numerator) * 0.5f;
    const int64_t result = meter.FromBarBeatTick(static_cast<float>(intoBar) >= half ? bar + 1 : bar, 1, 0, 0);
    time = Time::FromUTicks(result);
    return result;
}

int64_t TimeManager::SnapToBeat(Time& time, int32_t rounding) const
{
    const IMeterMap& meter = GetMeterMap();
    const int64_t p = ToTicks(time).GetUTicks();
    const int64_t beatLength = MeterBeatLength(p);
    int32_t bar = 1, beat = 1, tick = 0;
    int64_t subTick = 0;
    meter.ToBarBeatTick(p, bar, beat, tick, subTick);
    const int64_t remainder = static_cast<int64_t>(tick) * Time::UTicksPerTick + subTick;
    if (rounding == RoundUp || (rounding == RoundNearest && beatLength / 2 < remainder))
        ++beat;
    const int64_t result = meter.FromBarBeatTick(bar, beat, 0, 0);
    time = Time::FromUTicks(result);
    return result;
}
} // namespace pryx

// ---------------------------------------------------------------------------------------------

namespace pryx
{
bool TimeManager::IsTransportPlaying() const { return tickTransport != nullptr && tickTransport->IsPlaying(); }

void TimeManager::SetTickTargets(ITransport* transport, IBlockRenderer* renderer) noexcept
{
    tickTransport = transport;
    tickRenderer = renderer;
}

int64_t TimeManager::GetFadeSamples() const { return Capped(SecondsToSamplesTime(Time::FromSeconds(0.003)).GetSamples()); }

void TimeManager::RenderPiece(int64_t offset, int64_t length)
{
    const Time position = elapsed.Get();
    if (tickRenderer != nullptr)
        tickRenderer->RenderPiece(offset, length, Capped(position.GetSamples()), now.Get().GetUTicks());
    tickTransport->AdvanceFade(position, Time::FromSamples(length));
}

void TimeManager::AdvanceElapsed(int64_t samples) { elapsed.Add(Time::FromSamples(Capped(samples))); }

void TimeManager::AdvanceNow(int64_t samples) { SetNowTime(EndOf(now.Get(), Time::FromSamples(samples))); }

void TimeManager::Tick(int64_t n)
{
    ITransport* t = tickTransport;
    if (t == nullptr || n <= 0)
        return;
    const int64_t fade = GetFadeSamples();

    // Requests from the message thread act here, with a fade.
    const int32_t state = t->GetState();
    if (state == ITransport::Stopped && t->IsStartPending())
    {
        t->Start(true);
        t->BeginFade(0, ITransport::FadeIn, false);
        insidePunchRange = false;
    }
    else if ((state == ITransport::CountingIn || state == ITransport::Playing) && t->IsStopPending())
    {
        if (t->GetFadeMode() == ITransport::FadeSteady)
            t->BeginFade(0, ITransport::FadeOut, true);
        else if (t->GetFadeMode() == ITransport::FadeSilent)
            t->Stop(false, false);
    }

    // A locate while playing fades out at the end of this block and jumps once the fade is over.
    const Time pending = t->GetPendingLocate();
    if (t->GetState() == ITransport::Playing && !pending.IsInvalid() && !pending.IsNegative()
        && (pending.IsSamples() || pending.IsSeconds() || pending.IsUTicks()))
    {
        if (t->GetFadeMode() == ITransport::FadeSteady)
        {
            int64_t f = fade;
            while (f > n)
                f -= n;
            t->BeginFade(n - f, ITransport::FadeOut, false);
        }
        else if (t->GetFadeMode() == ITransport::FadeIn)
        {
            t->Locate(pending, 1, false, true, false);
        }
    }

    const Time nowAtStart = now.Get();

    if (recording && t->IsPlaying())
    {
        const Time stopAt = t->GetStopPosition();
        if (!stopAt.IsInvalid())
        {
            const int64_t s = ToSamples(stopAt).GetSamples();
            if (s >= 0 && ToSamples(nowAtStart).GetSamples() + n >= s)
                t->TogglePlayStop(false);
        }
    }

    const int64_t countIn = GetCountInSamples();
    const int64_t loopEnd = Capped(ToSamples(t->GetLoopEnd()).GetSamples());
    int64_t remaining = n;
    int64_t done = 0;

    bool arrangementPlays = false;
    if (arrangementJumps != nullptr)
    {
        blockJumps.clear();
        arrangementPlays = arrangementJumps->GetArrangementJumps(Capped(elapsed.Get().GetSamples()), n, blockJumps);
    }

    if (arrangementPlays)
    {
        // Each jump ends a piece of the block; the rest plays from the jump's target.
        for (const auto& jump : blockJumps)
        {
            const int64_t offset = std::clamp<int64_t>(jump.offset, done, n);
            const int64_t length = offset - done;
            if (length > 0)
            {
                RenderPiece(done, length);
                AdvanceElapsed(length);
                AdvanceNow(length);
            }
            t->Locate(Time::FromUTicks(jump.target), 1, false, true, false);
            remaining = n - offset;
            done = offset;
        }
        arrangementJumps->ResetJumps();
    }
    else if (t->IsCountingIn() && GetCountInElapsedSamples() + n > countIn)
    {
        // The count-in ends inside this block: its last samples, then the song from exactly where
        // recording starts, so no song position is played twice or skipped.
        const int64_t first = std::clamp<int64_t>(countIn - GetCountInElapsedSamples(), 0, n);
        if (first > 0)
        {
            RenderPiece(0, first);
            AdvanceElapsed(first);
        }
        SetNowTime(recordStartPosition);
        t->EndCountIn();
        remaining = n - first;
        done = first;
    }
    else if (!recording && t->GetState() == ITransport::Playing && loopEnd > 1 && t->IsLoopActive())
    {
        const int64_t position = Capped(ToSamples(now.Get()).GetSamples());
        if (position < loopEnd - fade && loopEnd - fade < position + remaining)
            t->BeginFade(loopEnd - fade - position, ITransport::FadeOut, false);
        if (position + remaining >= loopEnd && position < loopEnd)
        {
            const int64_t part = loopEnd - position;
            RenderPiece(0, part);
            AdvanceElapsed(part);
            AdvanceNow(part);
            t->Locate(t->GetLoopStart(), 1, false, true, false);
            remaining -= part;
            done = part;
        }
    }

    if (remaining > 0)
        RenderPiece(done, remaining);
    AdvanceElapsed(remaining);
    if (t->IsPlaying())
        AdvanceNow(remaining);

    CheckPunchRange(n);
}

void TimeManager::SetArrangementJumps(IArrangementJumps* arrangement)
{
    arrangementJumps = arrangement;
    blockJumps.reserve(64);
}

void TimeManager::CheckPunchRange(int64_t n)
{
    ITransport* t = tickTransport;
    if (t == nullptr || punchHandler == nullptr || !recording || !punchHandler->IsPunchRecordEnabled())
        return;
    if (!t->IsPlaying())
    {
        // A new take starts outside any punch.
        insidePunchRange = false;
        return;
    }
    const Time start = ToTicks(t->GetLoopStart());
    const Time end = ToTicks(t->GetLoopEnd());
    if (!start.IsUTicks() || !end.IsUTicks())
        return;
    const Time position = now.Get();
    const int64_t p = position.GetUTicks();
    if (p >= start.GetUTicks() && p < end.GetUTicks())
    {
        if (!insidePunchRange)
        {
            // The block crossed the start: punch exactly there. A block that began inside the range
            // (playback started there) punches at its own first sample.
            const int64_t startPlusBlock = ToTicks(EndOf(ToSamples(start), Time::FromSamples(n))).GetUTicks();
            if (p > startPlusBlock)
                punchHandler->PunchInAt(ToTicks(Time::FromSamples(ToSamples(position).GetSamples() - n)));
            else
                punchHandler->PunchInAt(start);
            insidePunchRange = true;
        }
    }
    else if (p >= end.GetUTicks())
    {
        if (insidePunchRange)
        {
            punchHandler->PunchOutAt(end);
            insidePunchRange = false;
        }
    }
    else
    {
        insidePunchRange = false;
    }
}
} // namespace pryx
