// Region access and the edits that keep a clip's regions consistent with its time base, its
// source and its stretch modes, and keep the clip's extent current.
#include "Model/ClipClock.h"
#include "Model/MediaClip.h"

#include "PryxShared/Utils/NotificationScope.h"

#include <cmath>

namespace pryx
{
namespace
{
// Shared by all clips: model edits run on one thread, and nested edits recompute the extent once.
int regionEditDepth = 0;
// FitFades and ApplyRegionChanges call each other; two rounds always settle, more means a fault.
int fadeFitDepth = 0;
constexpr int MaxFadeFitDepth = 4;

bool IsUsable(const Time& t) noexcept
{
    switch (t.GetKind())
    {
    case Time::UTicks: return true;
    case Time::Samples:
    case Time::Seconds: return std::isfinite(t.GetValue());
    default: return false;
    }
}

bool IsUsableOfKind(const Time& t, int32_t kind) noexcept { return IsUsable(t) && t.GetKind() == kind && !t.IsNegative(); }

Time OneSample(const Time& at) { return ClipClock::SampleTolerance(at, Time::MakeInvalid()); }

Time Negated(const Time& t) { return Time::MakeZero(t.GetKind()) - t; }

double AsDouble(const Time& t) noexcept
{
    if (t.IsUTicks())
        return static_cast<double>(t.GetUTicks());
    if (t.IsSamples())
        return static_cast<double>(t.GetSamples());
    return t.GetValue();
}

Time ConvertedOrZero(const Time& t, int32_t kind)
{
    if (!IsUsable(t))
        return Time::MakeZero(kind);
    const Time converted = ClipClock::ConvertTo(t, kind);
    return IsUsable(converted) && converted.GetKind() == kind ? converted : Time::MakeZero(kind);
}

// Scales a length by (1 - fraction): samples as whole numbers, seconds as doubles, micro-ticks truncated.
Time Remaining(const Time& length, double fraction) { return length * (1.0 - fraction); }
} // namespace

MediaClip::RegionEditScope::RegionEditScope(MediaClip& clipToEdit) : clip(clipToEdit) { ++regionEditDepth; }

MediaClip::RegionEditScope::~RegionEditScope()
{
    if (--regionEditDepth == 0)
        clip.UpdateExtent();
}

// ---- Normalisation rules -------------------------------------------------------------------

bool MediaClip::NormaliseRegionTimeline(Region& region) const
{
    if (GetClipType() != ClipType_Audio)
        return false;
    const int32_t kind = TimelineKind();
    Time start = region.tRenderStart;
    Time end = region.tRenderEnd;
    Time position = region.tPosition;
    if (IsUsableOfKind(start, kind) && IsUsableOfKind(end, kind) && IsUsableOfKind(position, kind) && start < end
        && (region.isLoop || position == start))
        return false;

    start = ConvertedOrZero(start, kind);
    end = ConvertedOrZero(end, kind);
    position = ConvertedOrZero(position, kind);
    if (start.IsNegative())
    {
        const Time shift = Negated(start);
        start = start + shift;
        end = end + shift;
        position = position + shift;
    }
    if (!(end > start))
        end = start + OneSample(start);
    if (!region.isLoop)
        position = start;
    else if (position.IsNegative())
        position = Time::MakeZero(kind);
    region.tRenderStart = start;
    region.tRenderEnd = end;
    region.tPosition = position;
    return true;
}

bool MediaClip::NormaliseRegionData(Region& region) const
{
    if (GetClipType() != ClipType_Audio)
        return false;
    const bool sourceCounts = sourceLength.IsSeconds() && sourceLength.IsPositive() && IsUsable(sourceLength);
    Time start = region.tDataStart;
    Time length = region.tDataLength;
    const bool startOk = IsUsableOfKind(start, Time::Seconds);
    const bool lengthOk = IsUsableOfKind(length, Time::Seconds);
    if (startOk && lengthOk && (!sourceCounts || start + length <= sourceLength))
        return false;
    if (!startOk)
        start = Time::FromSeconds(0.0);
    if (!lengthOk)
        length = Time::FromSeconds(0.0);
    if (sourceCounts)
    {
        if (start > sourceLength)
        {
            start = sourceLength;
            length = Time::FromSeconds(0.0);
        }
        else if (start + length > sourceLength)
            length = sourceLength - start;
    }
    region.tDataStart = start;
    region.tDataLength = length;
    return true;
}

bool MediaClip::NormaliseRegionFades(Region& region) const
{
    if (GetClipType() != ClipType_Audio)
        return false;
    const int32_t kind = region.isLoop ? Time::UTicks : Time::Seconds;
    bool changed = false;
    if (!IsUsableOfKind(region.tFadeInLength, kind))
    {
        region.tFadeInLength = Time::MakeZero(kind);
        changed = true;
    }
    if (!IsUsableOfKind(region.tFadeOutLength, kind))
    {
        region.tFadeOutLength = Time::MakeZero(kind);
        changed = true;
    }
    return changed;
}

bool MediaClip::NormaliseRegion(Region& region) const
{
    const bool timeline = NormaliseRegionTimeline(region);
    const bool data = NormaliseRegionData(region);
    const bool fades = NormaliseRegionFades(region);
    return timeline || data || fades;
}

// ---- Extent and loop anchor ----------------------------------------------------------------

void MediaClip::UpdateExtent()
{
    Time start;
    Time end;
    {
        const juce::ScopedReadLock lock(regionLock);
        if (regions.empty())
        {
            start = ConvertedOrZero(Time::FromSeconds(0.0), TimelineKind());
            end = start;
        }
        for (size_t i = 0; i < regions.size(); ++i)
        {
            const Region& region = regions[i];
            Time regionStart = region.tRenderStart;
            if (region.isFadeInPre)
                regionStart = regionStart - ClipClock::LengthAt(regionStart, region.tFadeInLength, regionStart.GetKind());
            const Time regionEnd = region.isFadeOutPost ? ClipClock::EndOf(region.tRenderEnd, region.tFadeOutLength) : Time(region.tRenderEnd);
            if (i == 0)
            {
                start = regionStart;
                end = regionEnd;
                continue;
            }
            const bool sameStartKind = regionStart.GetKind() == start.GetKind();
            start = sameStartKind ? (regionStart < start ? regionStart : start) : ClipClock::Earlier(regionStart, start);
            const bool sameEndKind = regionEnd.GetKind() == end.GetKind();
            end = sameEndKind ? (regionEnd > end ? regionEnd : end) : ClipClock::Later(regionEnd, end);
        }
        if (end.GetKind() == start.GetKind() && end < start)
            end = start;
    }
    SetStart(start);
    SetEnd(end);
}

void MediaClip::ReanchorLoop()
{
    Region first;
    {
        const juce::ScopedReadLock lock(regionLock);
        if (regions.empty())
            return;
        first = regions.front();
    }
    Time loopLength = first.tDataLength;
    if (IsAudioClip())
        loopLength = m_bIsFollowTempoStretched ? TicksAtTempo(first.tDataLength, GetOriginalTempo()) : GetDataLengthStretched();

    Time p = first.tPosition;
    const Time s = first.tRenderStart;
    if (loopLength.IsPositive() && IsUsable(p) && IsUsable(s))
    {
        const Time step = ClipClock::LengthAt(p, loopLength, p.GetKind());
        if (step.IsPositive())
        {
            // Jump whole loops first: a tiny loop length from a damaged file must not spin here.
            const Time sInKind = ClipClock::ConvertTo(s, p.GetKind());
            if (sInKind.GetKind() == p.GetKind())
            {
                const double whole = std::floor(AsDouble(p - sInKind) / AsDouble(step));
                if (std::isfinite(whole) && whole > 1.0)
                    p = p - step * (whole - 1.0);
                else if (std::isfinite(whole) && whole < -1.0)
                    p = p + step * (-whole - 1.0);
            }
            for (int guard = 0; guard < 1 << 20 && ClipClock::IsAfter(p, s); ++guard)
                p = p - step;
            for (int guard = 0; guard < 1 << 20 && ClipClock::IsBefore(p, s); ++guard)
                p = p + step;
        }
    }

    const juce::ScopedWriteLock lock(regionLock);
    RegionEditScope scope(*this);
    if (regions.empty())
        return;
    regions.front().tPosition = p;
    NormaliseRegionTimeline(regions.front());
    SendRegionHint(0);
}

// ---- Region access by index ----------------------------------------------------------------

int MediaClip::GetRegionCount() const
{
    const juce::ScopedReadLock lock(regionLock);
    return static_cast<int>(regions.size());
}

Region MediaClip::GetRegion(int index) const
{
    const juce::ScopedReadLock lock(regionLock);
    return IsValidIndex(index) ? regions[static_cast<size_t>(index)] : Region();
}

#define PRYX_REGION_GETTER(Name, expression, fallback)          \
    auto MediaClip::Name(int index) const->decltype(fallback)   \
    {                                                           \
        const juce::ScopedReadLock lock(regionLock);            \
        if (!IsValidIndex(index))                               \
            return fallback;                                    \
        const Region& region = regions[static_cast<size_t>(index)]; \
        return expression;                                      \
    }

PRYX_REGION_GETTER(GetRegionLooped, region.isLoop, false)
PRYX_REGION_GETTER(GetRegionDataStart, Time(region.tDataStart), Time::MakeInvalid())
PRYX_REGION_GETTER(GetRegionDataLength, Time(region.tDataLength), Time::MakeInvalid())
PRYX_REGION_GETTER(GetRegionRenderStart, Time(region.tRenderStart), Time::MakeInvalid())
PRYX_REGION_GETTER(GetRegionRenderEnd, Time(region.tRenderEnd), Time::MakeInvalid())
PRYX_REGION_GETTER(GetRegionPosition, Time(region.tPosition), Time::MakeInvalid())
PRYX_REGION_GETTER(GetRegionFadeInLength, Time(region.tFadeInLength), Time::MakeInvalid())
PRYX_REGION_GETTER(GetRegionFadeOutLength, Time(region.tFadeOutLength), Time::MakeInvalid())
PRYX_REGION_GETTER(IsRegionFadeInPre, region.isFadeInPre, false)
PRYX_REGION_GETTER(IsRegionFadeOutPost, region.isFadeOutPost, false)
PRYX_REGION_GETTER(GetRegionDefaultSyncPoints, region.defaultSyncPoints, RegionSyncPoints())
PRYX_REGION_GETTER(GetRegionFollowTempoSyncPoints, region.followTempoSyncPoints, RegionSyncPoints())
#undef PRYX_REGION_GETTER

void MediaClip::SetRegionDataStart(int index, const Time& t)
{
    {
        const juce::ScopedWriteLock lock(regionLock);
        if (!IsValidIndex(index))
            return;
        Region& region = regions[static_cast<size_t>(index)];
        region.tDataStart = t;
        NormaliseRegionData(region);
    }
    SendRegionHint(index);
}

void MediaClip::SetRegionDataLength(int index, const Time& t)
{
    {
        const juce::ScopedWriteLock lock(regionLock);
        if (!IsValidIndex(index))
            return;
        Region& region = regions[static_cast<size_t>(index)];
        region.tDataLength = t;
        NormaliseRegionData(region);
    }
    SendRegionHint(index);
}

void MediaClip::SetRegionDefaultSyncPoints(int index, const RegionSyncPoints& points)
{
    {
        const juce::ScopedWriteLock lock(regionLock);
        if (!IsValidIndex(index))
            return;
        regions[static_cast<size_t>(index)].defaultSyncPoints = points;
    }
    SendRegionHint(index);
}

void MediaClip::SetRegionFollowTempoSyncPoints(int index, const RegionSyncPoints& points)
{
    {
        const juce::ScopedWriteLock lock(regionLock);
        if (!IsValidIndex(index))
            return;
        regions[static_cast<size_t>(index)].followTempoSyncPoints = points;
    }
    SendRegionHint(index);
}

void MediaClip::SetRegionRenderStart(int index, const Time& t)
{
    {
        const juce::ScopedWriteLock lock(regionLock);
        if (!IsValidIndex(index))
            return;
        RegionEditScope scope(*this);
        Region& region = regions[static_cast<size_t>(index)];
        region.tRenderStart = t;
        NormaliseRegionTimeline(region);
    }
    SendRegionHint(index);
}

void MediaClip::SetRegionRenderEnd(int index, const Time& t)
{
    {
        const juce::ScopedWriteLock lock(regionLock);
        if (!IsValidIndex(index))
            return;
        RegionEditScope scope(*this);
        Region& region = regions[static_cast<size_t>(index)];
        region.tRenderEnd = t;
        NormaliseRegionTimeline(region);
    }
    SendRegionHint(index);
}

void MediaClip::SetRegionPosition(int index, const Time& t)
{
    {
        const juce::ScopedWriteLock lock(regionLock);
        if (!IsValidIndex(index))
            return;
        Region& region = regions[static_cast<size_t>(index)];
        region.tPosition = t;
        NormaliseRegionTimeline(region);
    }
    SendRegionHint(index);
}

void MediaClip::SetRegionFadeInPre(int index, bool on)
{
    const juce::ScopedWriteLock lock(regionLock);
    if (!IsValidIndex(index))
        return;
    // An outside fade widens the clip, so the extent follows the flag.
    RegionEditScope scope(*this);
    Region& region = regions[static_cast<size_t>(index)];
    region.isFadeInPre = on;
    NormaliseRegionFades(region);
}

void MediaClip::SetRegionFadeOutPost(int index, bool on)
{
    const juce::ScopedWriteLock lock(regionLock);
    if (!IsValidIndex(index))
        return;
    RegionEditScope scope(*this);
    Region& region = regions[static_cast<size_t>(index)];
    region.isFadeOutPost = on;
    NormaliseRegionFades(region);
}

// A fade length re-expressed in `kind` over the stretch of timeline it covers at the first region.
Time MediaClip::FadeLengthIn(const Time& length, int32_t kind, bool fadeIn) const
{
    const Region& first = regions.front();
    const Time anchor = fadeIn ? Time(first.tRenderStart) : Time(first.tRenderEnd);
    const bool endsAtAnchor = fadeIn ? first.isFadeInPre : !first.isFadeOutPost;
    Time from = anchor;
    if (endsAtAnchor)
        from = anchor - ClipClock::LengthAt(anchor, length, anchor.GetKind());
    const Time result = ClipClock::LengthAt(from, length, kind);
    return result.IsPositive() && result.GetKind() == kind ? result : Time::MakeZero(kind);
}

void MediaClip::SetRegionFadeInLength(int index, const Time& length)
{
    {
        const juce::ScopedWriteLock lock(regionLock);
        if (!IsValidIndex(index))
            return;
        RegionEditScope scope(*this);
        const int32_t kind = regions.front().isLoop ? Time::UTicks : Time::Seconds;
        regions[static_cast<size_t>(index)].tFadeInLength = FadeLengthIn(length, kind, true);
        FitFades(index, true);
        NormaliseRegionFades(regions[static_cast<size_t>(index)]);
    }
    SendRegionHint(index);
}

void MediaClip::SetRegionFadeOutLength(int index, const Time& length)
{
    {
        const juce::ScopedWriteLock lock(regionLock);
        if (!IsValidIndex(index))
            return;
        RegionEditScope scope(*this);
        const int32_t kind = regions.front().isLoop ? Time::UTicks : Time::Seconds;
        regions[static_cast<size_t>(index)].tFadeOutLength = FadeLengthIn(length, kind, false);
        FitFades(index, false);
        NormaliseRegionFades(regions[static_cast<size_t>(index)]);
    }
    SendRegionHint(index);
}

LoopSpec MediaClip::GetRegionLoopSpec(int index) const
{
    Region region;
    {
        const juce::ScopedReadLock lock(regionLock);
        if (IsValidIndex(index))
            region = regions[static_cast<size_t>(index)];
    }
    return MakeLoopSpecFromRegion(region, GetClipType(), sourceLength, GetOriginalTempo());
}

std::vector<PryxRange<Time>> MediaClip::GetFirstRegionLoopIterations(bool clipToWindow) const
{
    const juce::ScopedReadLock lock(regionLock);
    if (regions.empty())
        return {};
    return regions.front().GetLoopIterations(GetOriginalTempo(), clipToWindow);
}

// ---- Whole-clip edits ----------------------------------------------------------------------

int MediaClip::AddRegion(const Time& positionIn, const Time& dataStartIn, const Time& dataLengthIn, const Time& endIn)
{
    Time position = positionIn;
    if (position.IsSeconds() && position.IsNegative())
        position = Time::FromSeconds(0.0);
    Time dataStart = dataStartIn;
    if (dataStart.IsNegative())
        dataStart = Time::MakeZero(dataStart.GetKind());
    const int32_t kind = TimelineKind();
    position = ClipClock::ConvertTo(position, kind);

    Time dataLength = dataLengthIn;
    Time end = endIn;
    if (end.IsInvalid())
    {
        if (dataLength.IsInvalid())
            dataLength = sourceLength;
        end = ClipClock::EndOf(position, dataLength);
    }
    else
        end = ClipClock::ConvertTo(end, kind);
    const Time fade = IsAudioClip() ? Time::FromSeconds(0.004) : Time::FromUTicks(0);

    int index = 0;
    {
        const juce::ScopedWriteLock lock(regionLock);
        RegionEditScope scope(*this);
        regions.emplace_back(position, end, dataLength, dataStart, position, fade, fade);
        NormaliseRegion(regions.back());
        index = static_cast<int>(regions.size()) - 1;
    }
    ReanchorLoop();
    return index;
}

int MediaClip::AppendRegion(const Region& region)
{
    const juce::ScopedWriteLock lock(regionLock);
    RegionEditScope scope(*this);
    regions.push_back(region);
    NormaliseRegion(regions.back());
    return static_cast<int>(regions.size()) - 1;
}

void MediaClip::ClearRegions()
{
    const juce::ScopedWriteLock lock(regionLock);
    RegionEditScope scope(*this);
    regions.clear();
}

pz::Result MediaClip::ReplaceRegion(const Region& region)
{
    if (m_bIsDefaultStretched && region.defaultSyncPoints.empty())
        SetDefaultStretched(false);
    {
        const juce::ScopedWriteLock lock(regionLock);
        if (regions.empty())
            return pz::Result_NotFound;
        RegionEditScope scope(*this);
        Region replacement = region;
        NormaliseRegion(replacement);
        regions.front() = replacement;
        if (replacement.defaultSyncPoints.empty() && !replacement.followTempoSyncPoints.empty())
        {
            m_bIsFollowTempoStretched = false;
            SetFollowTempoStretched(true);
        }
        if (!replacement.defaultSyncPoints.empty())
        {
            m_bIsDefaultStretched = false;
            SetDefaultStretched(true);
            ApplySyncPoints(regions.front().defaultSyncPoints);
        }
        SetTimebase(replacement.tRenderStart.IsSeconds());
        OnTimeManagerChanged();
    }
    SendRegionHint(0);
    return pz::Result_Success;
}

void MediaClip::ApplyRegionChanges(const RegionChanges& changes)
{
    const juce::ScopedWriteLock lock(regionLock);
    if (regions.empty())
        return;
    RegionEditScope scope(*this);
    {
        Region& region = regions.front();
        if (changes.position)
            region.tPosition = *changes.position;
        if (changes.renderStart)
            region.tRenderStart = *changes.renderStart;
        if (changes.renderEnd)
            region.tRenderEnd = *changes.renderEnd;
        if (changes.dataStart)
            region.tDataStart = *changes.dataStart;
        if (changes.dataLength)
            region.tDataLength = *changes.dataLength;
        if (changes.fadeInPre)
            region.isFadeInPre = *changes.fadeInPre;
        if (changes.fadeInLength)
            region.tFadeInLength = *changes.fadeInLength;
        if (changes.fadeOutPost)
            region.isFadeOutPost = *changes.fadeOutPost;
        if (changes.fadeOutLength)
            region.tFadeOutLength = *changes.fadeOutLength;
        if (changes.loop)
        {
            region.isLoop = *changes.loop;
            NormaliseRegion(region);
        }
        else
        {
            if (changes.position || changes.renderStart || changes.renderEnd)
                NormaliseRegionTimeline(region);
            if (changes.dataStart || changes.dataLength)
                NormaliseRegionData(region);
        }
    }
    if (changes.fadeInLength || changes.fadeOutLength)
    {
        FitFades(0, true);
        NormaliseRegionFades(regions.front());
    }
    else if (changes.fadeInPre || changes.fadeOutPost)
        NormaliseRegionFades(regions.front());
    SendRegionHint(0);
}

void MediaClip::FitFades(int index, bool preferFadeIn)
{
    RegionChanges changes;
    {
        const juce::ScopedWriteLock lock(regionLock);
        if (!IsValidIndex(index) || fadeFitDepth >= MaxFadeFitDepth)
            return;
        const Region& first = regions.front();
        const int32_t kind = regions[static_cast<size_t>(index)].isLoop ? Time::UTicks : Time::Seconds;
        const Time window = ClipClock::ConvertTo(first.tRenderEnd, kind) - ClipClock::ConvertTo(first.tRenderStart, kind);
        if (window.GetKind() != kind)
            return;
        auto inKind = [&](const Time& length, const Time& at) {
            return length.GetKind() == kind ? length : ClipClock::LengthAt(at, length, kind);
        };
        Time fadeIn = inKind(first.tFadeInLength, first.tRenderStart);
        Time fadeOut = inKind(first.tFadeOutLength, first.tRenderEnd);
        if (fadeIn > window)
            fadeIn = window;
        if (fadeOut > window)
            fadeOut = window;
        if (!first.isFadeInPre && !first.isFadeOutPost && !(fadeIn < window - fadeOut))
        {
            if (preferFadeIn)
                fadeOut = window - fadeIn;
            else
                fadeIn = window - fadeOut;
        }
        if (fadeIn.GetKind() != first.tFadeInLength.GetKind() || fadeIn != first.tFadeInLength)
            changes.fadeInLength = fadeIn;
        if (fadeOut.GetKind() != first.tFadeOutLength.GetKind() || fadeOut != first.tFadeOutLength)
            changes.fadeOutLength = fadeOut;
        ++fadeFitDepth;
    }
    ApplyRegionChanges(changes);
    --fadeFitDepth;
}

void MediaClip::ConvertFadesToKind(int32_t kind)
{
    const juce::ScopedWriteLock lock(regionLock);
    if (regions.empty())
        return;
    RegionEditScope scope(*this);
    Region& first = regions.front();
    bool converted = false;
    if (first.tFadeInLength.GetKind() != kind)
    {
        first.tFadeInLength = FadeLengthIn(first.tFadeInLength, kind, true);
        converted = true;
    }
    if (first.tFadeOutLength.GetKind() != kind)
    {
        first.tFadeOutLength = FadeLengthIn(first.tFadeOutLength, kind, false);
        converted = true;
    }
    if (converted)
    {
        FitFades(0, true);
        NormaliseRegionFades(regions.front());
    }
    SendRegionHint(0);
}

void MediaClip::SetTimebase(bool absolute)
{
    {
        const juce::ScopedReadLock lock(regionLock);
        if (absolute == timebaseAbsolute || (!regions.empty() && regions.front().isLoop))
            return;
    }
    if (IsAudioClip() && m_bIsFollowTempoStretched && absolute)
        SetFollowTempoStretched(false);
    timebaseAbsolute = absolute;
    {
        const juce::ScopedWriteLock lock(regionLock);
        if (!regions.empty())
        {
            RegionEditScope scope(*this);
            Region& first = regions.front();
            const int32_t kind = TimelineKind();
            first.tRenderStart = ClipClock::ConvertTo(first.tRenderStart, kind);
            first.tRenderEnd = ClipClock::ConvertTo(first.tRenderEnd, kind);
            first.tPosition = ClipClock::ConvertTo(first.tPosition, kind);
            NormaliseRegionTimeline(first);
            SendRegionHint(0);
        }
    }
    Broadcast(EClipChangeHint::TimebaseChanged);
}

void MediaClip::SetRegionLoop(int index, bool on)
{
    {
        const juce::ScopedWriteLock lock(regionLock);
        if (!IsValidIndex(index) || regions[static_cast<size_t>(index)].isLoop == on)
            return;
        pz::Utils::NotificationSuspender suspender(*this);
        RegionEditScope scope(*this);
        if (on)
        {
            SetTimebase(false);
            regions[static_cast<size_t>(index)].isLoop = true;
            ConvertFadesToKind(Time::UTicks);
        }
        else
        {
            // Keep the iteration that sounds at the render start as a plain region.
            const LoopSpec spec = GetRegionLoopSpec(index);
            const Time renderStart = regions[static_cast<size_t>(index)].tRenderStart;
            const Time renderEnd = regions[static_cast<size_t>(index)].tRenderEnd;
            const double fraction = spec.DataFraction(renderStart);
            const Time dataAtStart = spec.TimelineToDataTime(renderStart, true);
            const Time remainingData = Remaining(spec.tDataLength, fraction);
            const Time remainingStretched = Remaining(spec.tDataLengthStretched, fraction);
            const Time iterationEnd = ClipClock::EndOf(
                renderStart, m_bIsFollowTempoStretched ? TicksAtTempo(remainingData, GetOriginalTempo()) : remainingStretched);

            SetRegionPosition(index, renderStart);
            SetRegionDataStart(index, dataAtStart);
            SetRegionDataLength(index, remainingData);
            if (IsAudioClip())
            {
                if (m_bIsDefaultStretched)
                    StretchToLength(remainingStretched);
                SetRenderRange(renderStart, iterationEnd);
            }
            regions[static_cast<size_t>(index)].isLoop = false;
            ConvertFadesToKind(Time::Seconds);
            SetRenderRange(renderStart, ClipClock::IsAfter(iterationEnd, renderEnd) ? renderEnd : iterationEnd);
            Region& region = regions[static_cast<size_t>(index)];
            if (region.tPosition != region.tRenderStart || region.tPosition.GetKind() != region.tRenderStart.GetKind())
                region.tPosition = region.tRenderStart;
        }
        FitFades(0, false);
        NormaliseRegion(regions[static_cast<size_t>(index)]);
    }
    Broadcast(EClipChangeHint::LoopSwitched);
}

void MediaClip::Move(const Time& newStartIn)
{
    const juce::ScopedWriteLock lock(regionLock);
    if (regions.empty())
        return;
    RegionEditScope scope(*this);
    Region& first = regions.front();
    const Time newStart = ClipClock::ConvertTo(newStartIn, first.tPosition.GetKind());
    const Time shift = newStart - first.tRenderStart;
    const Time newPosition = first.tPosition + shift;
    Time newEnd;
    if (IsAudioClip() && !timebaseAbsolute && !m_bIsFollowTempoStretched)
        newEnd = ClipClock::EndOf(newStart, ClipClock::LengthAt(first.tRenderStart, first.tRenderEnd - first.tRenderStart, Time::Seconds));
    else if (!IsAudioClip() && timebaseAbsolute)
        newEnd = ClipClock::EndOf(newStart, ClipClock::LengthAt(first.tRenderStart, first.tRenderEnd - first.tRenderStart, Time::UTicks));
    else
        newEnd = first.tRenderEnd + shift;
    first.tPosition = newPosition;
    first.tRenderStart = newStart;
    first.tRenderEnd = newEnd;
    NormaliseRegionTimeline(first);
    SendRegionHint(0);
}

void MediaClip::SetRange(const Time& startIn, const Time& endIn, bool stretch)
{
    if (startIn.IsInvalid() && endIn.IsInvalid())
        return;
    {
        const juce::ScopedWriteLock lock(regionLock);
        if (regions.empty())
            return;
        const Region first = regions.front();
        const int32_t kind = first.tPosition.GetKind();
        Time start = startIn.IsInvalid() ? startIn : ClipClock::ConvertTo(startIn, kind);
        Time end = endIn.IsInvalid() ? endIn : ClipClock::ConvertTo(endIn, kind);
        if (start.IsInvalid())
        {
            start = first.tRenderStart;
            if (!ClipClock::IsAfter(end, start))
                end = start + OneSample(start);
        }
        else if (end.IsInvalid())
        {
            end = first.tRenderEnd;
            if (!ClipClock::IsBefore(start, end))
                start = end - OneSample(end);
        }
        pz::Utils::NotificationSuspender suspender(*this);
        RegionEditScope scope(*this);
        if (stretch)
            StretchToRange(start, end);
        else
            SetRenderRange(start, end);
        if (IsAudioClip())
            FitFades(0, false);
    }
    SendRegionHint(0);
}

void MediaClip::SetRenderRange(const Time& startIn, const Time& endIn)
{
    Region first;
    {
        const juce::ScopedReadLock lock(regionLock);
        if (regions.empty())
            return;
        first = regions.front();
    }
    const int32_t kind = first.tPosition.GetKind();
    Time start = startIn.IsInvalid() ? startIn : ClipClock::ConvertTo(startIn, kind);
    Time end = endIn.IsInvalid() ? endIn : ClipClock::ConvertTo(endIn, kind);
    if (!start.IsInvalid() && !end.IsInvalid() && !(start < end))
        return;
    if (start.IsInvalid())
        start = first.tRenderStart;
    if (end.IsInvalid())
        end = first.tRenderEnd;
    // Shorter than one sample, allowing for the rounding of a sample expressed in seconds.
    if (end - start < OneSample(start) * 0.999)
        return;

    const Time oldStart = first.tRenderStart;
    if (first.isLoop)
    {
        {
            const juce::ScopedWriteLock lock(regionLock);
            if (regions.empty())
                return;
            RegionEditScope scope(*this);
            regions.front().tRenderStart = start;
            regions.front().tRenderEnd = end;
            NormaliseRegionTimeline(regions.front());
            SendRegionHint(0);
        }
        ReanchorLoop();
        if (m_bIsFollowTempoStretched)
            OnTimeManagerChanged();
        return;
    }

    if (m_bIsDefaultStretched)
    {
        const LoopSpec spec = GetRegionLoopSpec(0);
        const double dataLength = AsDouble(spec.tDataLength);
        if (dataLength <= 0.0)
            return;
        const double g = AsDouble(spec.tDataLengthStretched) / dataLength;
        const double dataStart = AsDouble(spec.tDataStart);
        const Time lowest = ClipClock::EndOf(oldStart, Time::FromSeconds(-dataStart * g));
        const Time highest = ClipClock::EndOf(oldStart, Time::FromSeconds((AsDouble(spec.tTotalDataTime) - dataStart) * g));
        const Time limitedStart = start < lowest ? lowest : start;
        const Time limitedEnd = end > highest ? highest : end;
        const double shiftSeconds = AsDouble(ClipClock::LengthAt(oldStart, limitedStart - oldStart, Time::Seconds));
        const double oldWindow = AsDouble(first.tRenderEnd - oldStart);
        const double newWindow = AsDouble(limitedEnd - limitedStart);
        const Time stretchedLength = ClipClock::LengthAt(limitedStart, limitedEnd - limitedStart, Time::Seconds);
        {
            const juce::ScopedWriteLock lock(regionLock);
            if (regions.empty())
                return;
            RegionEditScope scope(*this);
            Region& region = regions.front();
            region.tPosition = start;
            region.tRenderStart = start;
            region.tRenderEnd = end;
            region.tDataStart = Time::FromSeconds(dataStart + shiftSeconds / g);
            region.tDataLength = Time::FromSeconds(oldWindow > 0.0 ? dataLength * newWindow / oldWindow : 0.0);
            NormaliseRegionTimeline(region);
            NormaliseRegionData(region);
            SendRegionHint(0);
        }
        StretchToLength(stretchedLength);
        return;
    }

    if (IsAudioClip())
    {
        const Time dataStart = first.tDataStart;
        Time lowest;
        Time highest = Time::MakeInvalid();
        const bool sourceCounts = sourceLength.IsSeconds() && sourceLength.IsPositive();
        if (m_bIsFollowTempoStretched)
        {
            lowest = ClipClock::EndOf(oldStart, Negated(TicksAtTempo(dataStart, GetOriginalTempo())));
            if (sourceCounts)
                highest = ClipClock::EndOf(oldStart, TicksAtTempo(sourceLength - dataStart, GetOriginalTempo()));
        }
        else
        {
            lowest = ClipClock::EndOf(oldStart, Negated(dataStart));
            if (sourceCounts)
                highest = ClipClock::EndOf(oldStart, sourceLength - dataStart);
        }
        if (!ClipClock::IsAfter(start, lowest))
            start = lowest;
        if (!highest.IsInvalid() && !ClipClock::IsBefore(end, highest))
            end = highest;
    }
    const int32_t dataKind = first.tDataStart.GetKind();
    const Time shift = start - oldStart;
    const Time dataShift = m_bIsFollowTempoStretched ? SecondsAtTempo(shift, GetOriginalTempo()) : ClipClock::LengthAt(oldStart, shift, dataKind);
    const Time newLength = m_bIsFollowTempoStretched ? SecondsAtTempo(end - start, GetOriginalTempo())
                                                     : ClipClock::LengthAt(start, end - start, first.tDataLength.GetKind());
    RegionChanges changes;
    changes.position = start;
    changes.renderStart = start;
    changes.renderEnd = end;
    changes.dataStart = first.tDataStart + dataShift;
    changes.dataLength = newLength;
    ApplyRegionChanges(changes);
}

void MediaClip::SetRegionDataStartClamped(const Time& t)
{
    Time limit;
    {
        const juce::ScopedReadLock lock(regionLock);
        if (regions.empty())
            return;
        limit = sourceLength - regions.front().tDataLength;
    }
    SetRegionDataStart(0, t < limit ? t : limit);
    SendRegionHint(0);
}
} // namespace pryx
