#include "Model/ClipRegion.h"

#include "Model/ClipClock.h"
#include "UlvoPersistLog.h"

#include <cmath>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Model/ClipRegion";
constexpr const char* PersistName = "pryx::Region::Persist";
constexpr double UTicksPerQuarter = 960.0 * 1000000.0;
// A region of a few hours with a loop of one sample still lists fewer iterations than this;
// anything longer comes from damaged values and would exhaust memory.
constexpr size_t MaxLoopIterations = 1u << 20;

Time Tolerance(const Time& a, const Time& b) { return ClipClock::SampleTolerance(a, b); }

// The number of whole steps of `step` that fit into `span`, both of one kind; 0 when the kinds
// differ, so the callers fall back to stepping.
int64_t WholeSteps(const Time& span, const Time& step) noexcept
{
    if (span.GetKind() != step.GetKind() || !step.IsPositive())
        return 0;
    double ratio = 0.0;
    if (span.IsUTicks())
        ratio = static_cast<double>(span.GetUTicks()) / static_cast<double>(step.GetUTicks());
    else
        ratio = span.GetValue() / step.GetValue();
    if (!std::isfinite(ratio))
        return 0;
    return Time::TruncatedInt64(ratio);
}

Time Negated(const Time& t) { return Time::MakeZero(t.GetKind()) - t; }

// Moves anchor by whole loop lengths to lie within the tolerance at or before t.
Time AnchorNear(Time anchor, const Time& t, const Time& loopLength)
{
    if (!loopLength.IsPositive())
        return anchor;
    const int64_t jump = WholeSteps(t - anchor, loopLength);
    if (jump != 0)
        anchor = anchor + loopLength * static_cast<double>(jump);
    for (size_t guard = 0; guard < MaxLoopIterations && t - Tolerance(t, anchor) > anchor; ++guard)
        anchor = ClipClock::Advance(anchor, loopLength);
    for (size_t guard = 0; guard < MaxLoopIterations && anchor > t + Tolerance(t, anchor); ++guard)
        anchor = ClipClock::Advance(anchor, Negated(loopLength));
    return anchor;
}

double AsDouble(const Time& t) noexcept
{
    if (t.IsUTicks())
        return static_cast<double>(t.GetUTicks());
    if (t.IsSamples())
        return static_cast<double>(t.GetSamples());
    return t.GetValue();
}

bool StopAt(pz::Result result, int line)
{
    if (result == pz::Result_Success)
        return false;
    pz::Error::LogResult(result, SourcePath, PersistName, line);
    return !pz::UlvoPersist::KeepGoingOnError;
}
} // namespace

Region::Region(const Time& renderStart, const Time& renderEnd, const Time& dataLength, const Time& dataStart,
               const Time& position, const Time& fadeInLength, const Time& fadeOutLength)
    : tDataStart(dataStart), tDataLength(dataLength), tRenderStart(renderStart), tRenderEnd(renderEnd),
      tPosition(position.IsInvalid() ? renderStart : position), tFadeInLength(fadeInLength), tFadeOutLength(fadeOutLength)
{
}

Region& Region::operator=(const Region& other)
{
    if (this == &other)
        return *this;
    UlvoPersistObject<Region>::operator=(other);
    tDataStart = other.tDataStart;
    tDataLength = other.tDataLength;
    defaultSyncPoints = other.defaultSyncPoints;
    followTempoSyncPoints = other.followTempoSyncPoints;
    tRenderStart = other.tRenderStart;
    tRenderEnd = other.tRenderEnd;
    tPosition = other.tPosition;
    tFadeInLength = other.tFadeInLength;
    isFadeInPre = other.isFadeInPre;
    tFadeOutLength = other.tFadeOutLength;
    isFadeOutPost = other.isFadeOutPost;
    isLoop = other.isLoop;
    return *this;
}

Time Region::GetDataLengthStretched() const noexcept
{
    if (!defaultSyncPoints.empty())
        return defaultSyncPoints.back().targetTime;
    if (!followTempoSyncPoints.empty())
        return followTempoSyncPoints.back().targetTime;
    return tDataLength;
}

std::vector<PryxRange<Time>> Region::GetLoopIterations(double originalTempo, bool clipToWindow) const
{
    Time loopLength;
    if (!followTempoSyncPoints.empty())
        loopLength = TicksAtTempo(tDataLength, originalTempo);
    else if (!defaultSyncPoints.empty())
        loopLength = defaultSyncPoints.back().targetTime;
    else
        loopLength = tDataLength;

    // Timeline times are taken in the kind of the data length, or of the tempo-following loop
    // length, which is in micro-ticks.
    const int32_t kind = followTempoSyncPoints.empty() ? tDataLength.GetKind() : loopLength.GetKind();
    const Time position = ClipClock::ConvertTo(tPosition, kind);
    const Time start = ClipClock::ConvertTo(tRenderStart, kind);
    const Time end = ClipClock::ConvertTo(tRenderEnd, kind);

    auto usable = [kind](const Time& t) { return t.GetKind() == kind && (t.IsUTicks() || std::isfinite(t.GetValue())); };
    std::vector<PryxRange<Time>> iterations;
    if (loopLength.IsPositive() && usable(loopLength) && usable(position) && usable(start) && usable(end))
    {
        Time c = position;
        if (c > start + Tolerance(start, c))
        {
            c = c - loopLength * static_cast<double>(WholeSteps(c - start, loopLength));
            for (size_t guard = 0; guard < MaxLoopIterations && c > start + Tolerance(start, c); ++guard)
                c = c - loopLength;
        }
        while (c < end - Tolerance(end, c) && iterations.size() < MaxLoopIterations)
        {
            iterations.push_back({ c, c + loopLength });
            c = c + loopLength;
        }
    }
    if (iterations.empty())
        iterations.push_back({ Time::FromUTicks(0), Time::FromUTicks(0) });
    else if (clipToWindow)
    {
        if (iterations.front().start < start - Tolerance(start, iterations.front().start))
            iterations.front().start = start;
        if (iterations.back().end > end + Tolerance(end, iterations.back().end))
            iterations.back().end = end;
    }
    return iterations;
}

pz::Result Region::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
    {
        pz::Error::LogResult(pz::Result_Error, SourcePath, PersistName, __LINE__);
        return pz::Result_Error;
    }
    const bool saving = ddx.IsSaving();
    if (saving && !isLoop)
        tPosition = tRenderStart;

    pz::Result result = pz::Result_Success;
    auto step = [&](pz::Result r, int line) {
        if (r != pz::Result_Success && result == pz::Result_Success)
            result = r;
        return StopAt(r, line);
    };
    if (step(ddx.Xfer(tDataStart), __LINE__) || step(ddx.Xfer(tDataLength), __LINE__)
        || step(ddx.Xfer(tRenderStart), __LINE__) || step(ddx.Xfer(tRenderEnd), __LINE__)
        || step(ddx.Xfer(isFadeInPre), __LINE__) || step(ddx.Xfer(tFadeInLength), __LINE__)
        || step(ddx.Xfer(isFadeOutPost), __LINE__) || step(ddx.Xfer(tFadeOutLength), __LINE__)
        || step(ddx.Xfer(tPosition), __LINE__) || step(ddx.Xfer(isLoop), __LINE__))
        return result;

    int32_t count = static_cast<int32_t>(defaultSyncPoints.size());
    if (step(ddx.Xfer(count), __LINE__))
        return result;
    if (!saving)
    {
        // Each sync point takes two time chunks and ten bytes, so a count the chunk cannot hold is damage.
        constexpr uint64_t minimumPointBytes = 2 * (pz::UlvoPersist::ChunkHeaderSize + 9) + 10;
        if (!pz::UlvoPersist::CountFits(ddx.GetStream(), count, minimumPointBytes))
        {
            step(pz::Result_BadRead, __LINE__);
            return result;
        }
        defaultSyncPoints.clear();
    }
    for (int32_t i = 0; i < count; ++i)
    {
        RegionSyncPoint loaded;
        RegionSyncPoint& point = saving ? defaultSyncPoints[static_cast<size_t>(i)] : loaded;
        if (step(ddx.Xfer(point.sourceTime), __LINE__) || step(ddx.Xfer(point.targetTime), __LINE__)
            || step(ddx.Xfer(point.syncFlag1), __LINE__) || step(ddx.Xfer(point.syncValue), __LINE__)
            || step(ddx.Xfer(point.syncFlag2), __LINE__))
            return result;
        if (!saving)
            defaultSyncPoints.push_back(loaded);
    }
    if (!saving && !isLoop)
        tPosition = tRenderStart;
    return result;
}

LoopSpec MakeLoopSpecFromRegion(Region region, int clipType, const Time& totalDataTime, double originalTempo)
{
    LoopSpec spec;
    spec.tPosition = region.tPosition;
    spec.tRenderStart = region.tRenderStart;
    spec.tRenderEnd = region.tRenderEnd;
    spec.tDataStart = region.tDataStart;
    spec.tDataLength = region.tDataLength;
    spec.tDataLengthStretched = region.GetDataLengthStretched();
    spec.tTotalDataTime = totalDataTime;
    spec.IsFadeInPre = region.isFadeInPre;
    spec.tFadeInLength = region.tFadeInLength;
    spec.IsFadeOutPost = region.isFadeOutPost;
    spec.tFadeOutLength = region.tFadeOutLength;
    spec.IsLoop = region.isLoop;
    spec.usesDefaultSyncPoints = !region.defaultSyncPoints.empty();
    spec.usesFollowTempoSyncPoints = region.defaultSyncPoints.empty() && !region.followTempoSyncPoints.empty();
    spec.originalTempo = originalTempo;
    spec.clipType = clipType;
    return spec;
}

Time LoopSpec::TimelineToDataTime(const Time& time, bool unstretched) const
{
    Time t = ClipClock::ConvertTo(time, tPosition.GetKind());
    if (t == tPosition)
        t = tPosition;
    const Time loopLength = usesFollowTempoSyncPoints ? TicksAtTempo(tDataLength, originalTempo) : tDataLengthStretched;

    // A loop without length repeats nothing but its first instant, as in the micro-tick form.
    if (IsLoop && !loopLength.IsPositive())
        return tDataStart;
    Time anchor = tPosition;
    if (IsLoop)
        anchor = AnchorNear(anchor, t, loopLength);
    Time offset = t - anchor;
    if (usesFollowTempoSyncPoints)
        offset = SecondsAtTempo(offset, originalTempo);
    else
        offset = ClipClock::LengthAt(anchor, offset, tDataStart.GetKind());
    if (offset.IsInvalid() || t.IsInvalid())
        return Time::MakeInvalid();

    if (!unstretched && offset.GetKind() == tDataLength.GetKind() && tDataLength.GetKind() == tDataLengthStretched.GetKind()
        && !tDataLengthStretched.IsZero() && tDataLength != tDataLengthStretched)
        offset = offset * (AsDouble(tDataLength) / AsDouble(tDataLengthStretched));
    return tDataStart + offset;
}

double LoopSpec::DataFraction(const Time& time) const
{
    const Time t = ClipClock::ConvertTo(time, tRenderStart.GetKind());
    if (t < tRenderStart)
        return 0.0;
    if (t > tRenderEnd)
        return 1.0;
    if (usesFollowTempoSyncPoints)
    {
        const Time loopLength = TicksAtTempo(tDataLength, originalTempo);
        if (!loopLength.IsPositive())
            return 0.0;
        const Time tt = ClipClock::ConvertTo(t, loopLength.GetKind());
        const Time anchor = AnchorNear(ClipClock::ConvertTo(tPosition, loopLength.GetKind()), tt, loopLength);
        return AsDouble(tt - anchor) / AsDouble(loopLength);
    }
    const Time data = TimelineToDataTime(t, true);
    const double width = AsDouble(tDataLengthStretched);
    if (width == 0.0)
        return 0.0;
    const double start = AsDouble(tDataStart);
    const double played = std::min(start + width, AsDouble(data)) - start;
    return played / width;
}

int64_t TimelineToClipLocalUTicks(const LoopSpec& spec, int64_t uticks) noexcept
{
    const int64_t dataStart = spec.tDataStart.GetUTicks();
    if (spec.IsLoop)
    {
        const int64_t length = spec.tDataLengthStretched.GetUTicks();
        if (length <= 0)
            return dataStart;
        int64_t rest = (uticks - spec.tPosition.GetUTicks()) % length;
        if (rest < 0)
            rest += length;
        return dataStart + rest;
    }
    return dataStart - spec.tRenderStart.GetUTicks() + uticks;
}

Time TicksAtTempo(const Time& seconds, double tempo) noexcept
{
    if (!(tempo > 0.0) || !std::isfinite(tempo))
        return Time::FromUTicks(0);
    const double rate = ClipClock::GetSampleRate();
    const double samples = std::min(std::round(seconds.GetValue() * rate), static_cast<double>(Time::MaxSamples));
    return Time::FromUTicks(Time::TruncatedInt64(std::round(samples * tempo * UTicksPerQuarter / (rate * 60.0))));
}

Time SecondsAtTempo(const Time& ticks, double tempo) noexcept
{
    if (!(tempo > 0.0) || !std::isfinite(tempo))
        return Time::FromSeconds(0.0);
    const double rate = ClipClock::GetSampleRate();
    const double samples = std::min(std::round(rate * 60.0 / (tempo * UTicksPerQuarter) * static_cast<double>(ticks.GetUTicks())),
                                    static_cast<double>(Time::MaxSamples));
    return Time::FromSeconds(samples / rate);
}
} // namespace pryx
