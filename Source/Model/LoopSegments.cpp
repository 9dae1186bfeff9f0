#include "Model/LoopSegments.h"

#include "Model/ClipClock.h"

#include <algorithm>

namespace pryx
{
namespace
{
int64_t FloorDiv(int64_t a, int64_t b) noexcept
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t ToUTicks(const Time& t) noexcept { return ClipClock::ConvertTo(t, Time::UTicks).GetUTicks(); }

LoopSegment WholeWindow(const LoopSpec& spec, const View::ViewTimeline& view)
{
    LoopSegment s;
    s.startX = view.TimeToX(spec.tRenderStart);
    s.endX = view.TimeToX(spec.tRenderEnd);
    s.startUTicks = ToUTicks(spec.tRenderStart);
    s.endUTicks = ToUTicks(spec.tRenderEnd);
    s.iterationStartUTicks = ToUTicks(spec.tPosition);
    s.dataStart = spec.tDataStart;
    s.dataEnd = spec.tDataStart + ClipClock::ConvertTo(spec.tDataLength, spec.tDataStart.GetKind());
    s.isFirst = true;
    return s;
}

// The length of one pass in the time form.
Time TimeLoopLength(const LoopSpec& spec) noexcept
{
    return spec.usesFollowTempoSyncPoints ? TicksAtTempo(spec.tDataLength, spec.originalTempo) : spec.tDataLengthStretched;
}

// tDataStart plus the offset from the pass start `from` to `to`.
Time DataAt(const LoopSpec& spec, const Time& from, const Time& to)
{
    if (spec.usesFollowTempoSyncPoints)
    {
        const Time ticks = Time::FromUTicks(ToUTicks(to) - ToUTicks(from));
        return spec.tDataStart + ClipClock::ConvertTo(SecondsAtTempo(ticks, spec.originalTempo), spec.tDataStart.GetKind());
    }
    const Time length = to - ClipClock::ConvertTo(from, to.GetKind());
    return spec.tDataStart + ClipClock::LengthAt(from, length, spec.tDataStart.GetKind());
}
} // namespace

MidiLoopSpec MidiLoopSpec::FromLoopSpec(const LoopSpec& spec) noexcept
{
    MidiLoopSpec m;
    m.position = spec.tPosition.GetUTicks();
    m.dataStart = spec.tDataStart.GetUTicks();
    m.loopLength = spec.tDataLengthStretched.GetKind() != Time::Invalid ? spec.tDataLengthStretched.GetUTicks()
                                                                        : spec.tDataLength.GetUTicks();
    return m;
}

std::vector<LoopSegment> GetLoopSegments(const LoopSpec& spec, const View::ViewTimeline& view)
{
    if (!spec.IsLoop)
        return { WholeWindow(spec, view) };
    return spec.clipType == 1 ? GetLoopSegmentsTime(spec, view) : GetLoopSegmentsUTicks(spec, view);
}

std::vector<LoopSegment> GetLoopSegmentsUTicks(const LoopSpec& spec, const View::ViewTimeline& view)
{
    const auto m = MidiLoopSpec::FromLoopSpec(spec);
    const int64_t S = spec.tRenderStart.GetUTicks();
    const int64_t E = spec.tRenderEnd.GetUTicks();
    const int64_t L = m.loopLength;
    std::vector<LoopSegment> out;
    if (L <= 0 || S >= E)
        return out;
    const int64_t first = FloorDiv(S - m.position, L);
    const int64_t last = FloorDiv(E - 1 - m.position, L);
    const int64_t count = last - first + 1;
    if (count <= 0)
        return out;
    out.reserve(static_cast<size_t>(count));
    int64_t I = m.position + L * first;
    for (int64_t i = 0; i < count; ++i, I += L)
    {
        const int64_t a = std::max(I, S);
        const int64_t b = std::min(E, I + L);
        LoopSegment s;
        s.iteration = static_cast<int32_t>(i);
        s.startX = view.TimeToX(Time::FromUTicks(a));
        s.endX = view.TimeToX(Time::FromUTicks(b));
        s.startUTicks = a;
        s.endUTicks = b;
        s.iterationStartUTicks = I;
        s.dataStart = Time::FromUTicks(m.dataStart + (a - I));
        s.dataEnd = Time::FromUTicks(m.dataStart + (b - I));
        s.isFirst = i == 0;
        s.isClippedAtStart = a - I > 0;
        s.isClippedAtEnd = b - I < L;
        out.push_back(s);
    }
    return out;
}

std::vector<LoopSegment> GetLoopSegmentsTime(const LoopSpec& spec, const View::ViewTimeline& view)
{
    const int32_t kind = spec.tDataLength.GetKind();
    const Time P = ClipClock::ConvertTo(spec.tPosition, kind);
    const Time S = ClipClock::ConvertTo(spec.tRenderStart, kind);
    const Time E = ClipClock::ConvertTo(spec.tRenderEnd, kind);
    const Time L = TimeLoopLength(spec);
    std::vector<LoopSegment> out;
    if (L.GetKind() == Time::Invalid || !L.IsPositive())
        return out;

    // The start of the pass that holds S; the step counts bound a malformed spec.
    constexpr int MaxSteps = 1000000;
    Time A = P;
    for (int n = 0; n < MaxSteps && ClipClock::IsAfter(A, S); ++n)
        A = A - ClipClock::LengthAt(A, L, A.GetKind());
    for (int n = 0; n < MaxSteps; ++n)
    {
        const Time next = ClipClock::EndOf(A, L);
        if (ClipClock::IsAfter(next, S))
            break;
        A = next;
    }
    for (int32_t i = 0; i < MaxSteps && ClipClock::IsBefore(A, E); ++i)
    {
        const Time N = ClipClock::EndOf(A, L);
        const Time a = ClipClock::IsBefore(A, S) ? S : A;
        const Time b = ClipClock::IsAfter(N, E) ? E : N;
        LoopSegment s;
        s.iteration = i;
        s.startX = view.TimeToX(a);
        s.endX = view.TimeToX(b);
        s.startUTicks = ToUTicks(a);
        s.endUTicks = ToUTicks(b);
        s.iterationStartUTicks = ToUTicks(A);
        s.isClippedAtStart = ClipClock::IsAfter(a, A);
        s.isClippedAtEnd = ClipClock::IsBefore(b, N);
        s.dataStart = s.isClippedAtStart ? DataAt(spec, A, a) : spec.tDataStart;
        s.dataEnd = s.isClippedAtEnd ? DataAt(spec, A, b)
                                     : spec.tDataStart + ClipClock::ConvertTo(spec.tDataLength, spec.tDataStart.GetKind());
        s.isFirst = i == 0;
        out.push_back(s);
        A = N;
    }
    if (out.empty())
        out.push_back(WholeWindow(spec, view));
    return out;
}
} // namespace pryx
