#include "Model/ClipClock.h"

#include "Time/ITimeManager.h"
#include "Time/TempoMap.h"

#include <atomic>

namespace pryx::ClipClock
{
namespace
{
constexpr double FallbackSampleRate = 44100.0;
std::atomic<ITimeManager*> installedManager { nullptr };
std::atomic<const ITempoMap*> installedTempo { nullptr };

bool IsConvertibleKind(int32_t kind) noexcept
{
    return kind == Time::Samples || kind == Time::Seconds || kind == Time::UTicks;
}
} // namespace

void Install(ITimeManager* timeManager, const ITempoMap* tempoMap) noexcept
{
    installedManager.store(timeManager);
    installedTempo.store(tempoMap);
}

ITimeManager* GetTimeManager() noexcept { return installedManager.load(); }

const ITempoMap* GetTempoMap() noexcept { return installedTempo.load(); }

double GetSampleRate() noexcept
{
    const ITimeManager* manager = installedManager.load();
    const double rate = manager != nullptr ? manager->GetSampleRate() : 0.0;
    return rate > 0.0 ? rate : FallbackSampleRate;
}

Time ConvertTo(const Time& time, int32_t kind) noexcept
{
    if (time.GetKind() == kind || !IsConvertibleKind(kind) || !IsConvertibleKind(time.GetKind()))
        return time;
    if (const ITempoMap* tempo = installedTempo.load())
    {
        switch (kind)
        {
        case Time::Samples: return tempo->ToSamples(time);
        case Time::Seconds: return tempo->ToSeconds(time);
        default: return tempo->ToTicks(time);
        }
    }
    const double rate = GetSampleRate();
    if (kind == Time::Seconds && time.IsSamples())
        return Time::FromSeconds(static_cast<double>(time.GetSamples()) / rate);
    if (kind == Time::Samples && time.IsSeconds())
        return Time::FromSamples(Time::TruncatedInt64(time.GetValue() * rate));
    // Micro-ticks need the tempo map: without one there is no honest answer.
    return Time::MakeInvalid();
}

Time LengthAt(const Time& position, const Time& length, int32_t kind) noexcept
{
    if (!IsConvertibleKind(kind))
        return length;
    if (length.GetKind() == kind)
        return length;
    const Time start = ConvertTo(position, length.GetKind());
    const Time end = start + length;
    const Time endInKind = ConvertTo(end, kind);
    const Time startInKind = ConvertTo(start, kind);
    if (endInKind.IsInvalid() || startInKind.IsInvalid())
        return Time::MakeInvalid();
    return endInKind - startInKind;
}

Time EndOf(const Time& position, const Time& length) noexcept
{
    const Time measured = LengthAt(position, length, position.GetKind());
    return measured.IsInvalid() ? position : position + measured;
}

Time SampleTolerance(const Time& a, const Time& b) noexcept
{
    const Time oneSample = Time::FromSamples(int32_t(1));
    // Without a conversion the comparison is exact.
    Time ta = LengthAt(a, oneSample, a.GetKind());
    if (ta.IsInvalid())
        ta = Time::MakeZero(a.GetKind());
    if (b.GetKind() != a.GetKind() || b.IsInvalid())
        return ta;
    Time tb = LengthAt(b, oneSample, b.GetKind());
    if (tb.IsInvalid())
        tb = Time::MakeZero(b.GetKind());
    return tb < ta ? tb : ta;
}

namespace
{
// -1 when a comes first, 1 when b does, 0 on a tie or when the two cannot be compared.
int Compare(const Time& a, const Time& b) noexcept
{
    if (a.GetKind() == b.GetKind() && IsConvertibleKind(a.GetKind()))
        return a < b ? -1 : (b < a ? 1 : 0);
    for (const int32_t kind : { int32_t(Time::UTicks), int32_t(Time::Seconds) })
    {
        const Time ca = ConvertTo(a, kind);
        const Time cb = ConvertTo(b, kind);
        if (ca.GetKind() == kind && cb.GetKind() == kind)
            return ca < cb ? -1 : (cb < ca ? 1 : 0);
    }
    return 0;
}
} // namespace

Time Earlier(const Time& a, const Time& b) noexcept { return Compare(a, b) < 0 ? a : b; }

Time Later(const Time& a, const Time& b) noexcept { return Compare(a, b) > 0 ? a : b; }

bool IsBefore(const Time& a, const Time& b) noexcept
{
    const Time bInKind = ConvertTo(b, a.GetKind());
    if (bInKind.GetKind() != a.GetKind())
        return false;
    return a + SampleTolerance(a, bInKind) < bInKind;
}

bool IsAfter(const Time& a, const Time& b) noexcept
{
    const Time bInKind = ConvertTo(b, a.GetKind());
    if (bInKind.GetKind() != a.GetKind())
        return false;
    return a > bInKind + SampleTolerance(bInKind, a);
}
} // namespace pryx::ClipClock
