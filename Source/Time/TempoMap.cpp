#include "Time/TempoMap.h"

#include "Model/Automation.h"
#include "Time/ITimeManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>

namespace pryx
{
namespace
{
constexpr double NormalisedStep = 1.0 / 280.0;
constexpr double MicroTicks = 1000000.0;
const TempoSegment DefaultSegment { 0, 120.0, 0.0 };

inline void PauseHint() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}
} // namespace

// A reader's registration for one lookup or copy; it waits only while a writer copies.
class TempoMap::ReadScope
{
public:
    explicit ReadScope(const TempoMap& mapToRead) : map(mapToRead)
    {
        while (map.copying.load() != 0)
            PauseHint();
        map.readers.fetch_add(1);
        list = map.published.load();
    }
    ~ReadScope()
    {
        int32_t count = map.readers.load();
        while (count > 0 && !map.readers.compare_exchange_weak(count, count - 1))
        {
        }
    }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

    const std::vector<TempoSegment>* list = nullptr;

private:
    const TempoMap& map;
};

TempoMap::TempoMap(const ITimeManager& ownerToUse, double initialTempo) : owner(ownerToUse)
{
    bufferA.push_back({ 0, initialTempo, 0.0 });
    bufferB = bufferA;
    published.store(&bufferA);
}

double TempoMap::RoundTempo(double bpm) noexcept
{
    return std::round(bpm * 100.0) / 100.0;
}

double TempoMap::TempoFromNormalised(double value) noexcept
{
    return RoundTempo(value / NormalisedStep + 20.0);
}

double TempoMap::NormalisedFromTempo(double bpm) noexcept
{
    return (RoundTempo(bpm) - 20.0) * NormalisedStep;
}

std::vector<TempoSegment>& TempoMap::BeginWrite()
{
    copying.exchange(1);
    while (readers.load() > 0)
        PauseHint();
    auto* current = published.load();
    auto& back = current == &bufferA ? bufferB : bufferA;
    if (current != nullptr)
        back = *current;
    copying.exchange(0);
    return back;
}

void TempoMap::Publish(std::vector<TempoSegment>& buffer)
{
    std::lock_guard lock(writerMutex);
    published.store(&buffer);
}

TempoSegment TempoMap::FindByTicks(const std::vector<TempoSegment>& list, int64_t uticks) noexcept
{
    if (list.empty())
        return DefaultSegment;
    if (list.size() == 1)
        return list.front();
    auto it = std::upper_bound(list.begin(), list.end(), uticks,
                               [](int64_t t, const TempoSegment& s) { return t < s.startTicks; });
    return it == list.begin() ? list.front() : *(it - 1);
}

TempoSegment TempoMap::FindBySeconds(const std::vector<TempoSegment>& list, double seconds) noexcept
{
    if (list.empty())
        return DefaultSegment;
    if (list.size() == 1)
        return list.front();
    auto it = std::upper_bound(list.begin(), list.end(), seconds,
                               [](double x, const TempoSegment& s) { return x < s.startSeconds; });
    return it == list.begin() ? list.front() : *(it - 1);
}

TempoSegment TempoMap::First() const
{
    ReadScope read(*this);
    return read.list->empty() ? DefaultSegment : read.list->front();
}

TempoSegment TempoMap::GetSegmentAt(const Time& time) const
{
    switch (time.GetKind())
    {
    case Time::UTicks: return GetSegmentAtTicks(time.GetUTicks());
    case Time::Seconds: return GetSegmentAtSeconds(time.GetValue());
    case Time::Samples: return GetSegmentAtSamples(time.GetSamples());
    default: return First();
    }
}

TempoSegment TempoMap::GetSegmentAtTicks(int64_t uticks) const
{
    ReadScope read(*this);
    return FindByTicks(*read.list, uticks);
}

TempoSegment TempoMap::GetSegmentAtWholeTicks(int64_t ticks) const
{
    return GetSegmentAtTicks(ticks * Time::UTicksPerTick);
}

TempoSegment TempoMap::GetSegmentAtSeconds(double seconds) const
{
    ReadScope read(*this);
    return FindBySeconds(*read.list, seconds);
}

TempoSegment TempoMap::GetSegmentAtSamples(int64_t samples) const
{
    const double sr = owner.GetSampleRate();
    if (sr == 0.0)
        return First();
    return GetSegmentAtSeconds(static_cast<double>(samples) / sr);
}

bool TempoMap::HasTempoChanges() const
{
    ReadScope read(*this);
    return read.list->size() >= 2;
}

int64_t TempoMap::TicksToSamples(int64_t uticks) const
{
    const double sr = owner.GetSampleRate();
    const double tpq = owner.GetTicksPerQuarter();
    const auto seg = GetSegmentAtTicks(uticks);
    const double factor = (sr * 60.0) / ((tpq * seg.bpm) * MicroTicks);
    return std::llround(sr * seg.startSeconds + static_cast<double>(uticks - seg.startTicks) * factor);
}

double TempoMap::TicksToSeconds(int64_t uticks) const
{
    // Always whole samples, so seconds and samples of one tick position agree.
    return static_cast<double>(TicksToSamples(uticks)) / owner.GetSampleRate();
}

int64_t TempoMap::SamplesToTicks(int64_t samples) const
{
    const double sr = owner.GetSampleRate();
    const double tpq = owner.GetTicksPerQuarter();
    const double x = static_cast<double>(samples);
    const auto seg = GetSegmentAtSeconds(x / sr);
    const double factor = ((tpq * seg.bpm) * MicroTicks) / (sr * 60.0);
    return std::llround((x - sr * seg.startSeconds) * factor + static_cast<double>(seg.startTicks));
}

int64_t TempoMap::SecondsToTicks(double seconds) const
{
    return SamplesToTicks(Time::TruncatedInt64(owner.GetSampleRate() * seconds));
}

Time TempoMap::ToTicks(const Time& time) const
{
    switch (time.GetKind())
    {
    case Time::Invalid:
    case Time::UTicks: return time;
    case Time::Samples: return Time::FromUTicks(SamplesToTicks(time.GetSamples()));
    case Time::Seconds: return Time::FromUTicks(SecondsToTicks(time.GetValue()));
    default: return Time::MakeInvalid();
    }
}

Time TempoMap::ToSeconds(const Time& time) const
{
    const double sr = owner.GetSampleRate();
    if (time.GetKind() == Time::Invalid || sr == 0.0)
        return time;
    switch (time.GetKind())
    {
    case Time::Seconds: return time;
    case Time::Samples: return Time::FromSeconds(static_cast<double>(time.GetSamples()) / sr);
    case Time::UTicks: return Time::FromSeconds(TicksToSeconds(time.GetUTicks()));
    default: return Time::MakeInvalid();
    }
}

Time TempoMap::ToSamples(const Time& time) const
{
    switch (time.GetKind())
    {
    case Time::Invalid:
    case Time::Samples: return time;
    case Time::Seconds: return Time::FromSamples(Time::TruncatedInt64(owner.GetSampleRate() * time.GetValue()));
    case Time::UTicks: return Time::FromSamples(TicksToSamples(time.GetUTicks()));
    default: return Time::MakeInvalid();
    }
}

std::vector<TempoSegment> TempoMap::GetSegments() const
{
    ReadScope read(*this);
    return read.list != nullptr ? *read.list : std::vector<TempoSegment> {};
}

void TempoMap::LowerMin(double bpm)
{
    double current = minTempo.load();
    while (bpm < current && !minTempo.compare_exchange_weak(current, bpm))
    {
    }
}

void TempoMap::RaiseMax(double bpm)
{
    double current = maxTempo.load();
    while (bpm > current && !maxTempo.compare_exchange_weak(current, bpm))
    {
    }
}

void TempoMap::RecomputeStartSeconds(int64_t from)
{
    std::lock_guard lock(writerMutex);
    auto& list = BeginWrite();
    if (list.empty())
        return;
    const double sr = owner.GetSampleRate();
    const double tpq = owner.GetTicksPerQuarter();

    size_t p = 0;
    if (from >= 1 && list.size() > 1)
    {
        auto it = std::upper_bound(list.begin(), list.end(), from,
                                   [](int64_t t, const TempoSegment& s) { return t < s.startTicks; });
        p = it == list.begin() ? 0 : static_cast<size_t>(it - list.begin()) - 1;
    }
    size_t prev = p == 0 ? 0 : p - 1;
    double acc = list[prev].startSeconds;
    for (size_t k = p; k < list.size(); ++k)
    {
        if (list[k].startTicks <= 0)
            continue;
        const double samplesPerUTick = sr * 60.0 / (list[prev].bpm * tpq * MicroTicks);
        acc = acc + (static_cast<double>(list[k].startTicks - list[prev].startTicks) * samplesPerUTick) / sr;
        list[k].startSeconds = acc;
        prev = k;
    }
    Publish(list);
}

void TempoMap::BuildSegmentsFromSamples(const std::vector<TempoSample>& samples, bool recompute)
{
    std::lock_guard lock(writerMutex);
    const double tempoAtZero = GetSegmentAtTicks(0).bpm;
    auto& list = BeginWrite();
    list.clear();
    minTempo.store(120.0);
    maxTempo.store(120.0);
    double previous = 0.0;
    for (const auto& [t, v] : samples)
    {
        const double bpm = TempoFromNormalised(v);
        if (bpm == previous)
            continue;
        list.push_back({ list.empty() ? std::min<int64_t>(t, 0) : t, bpm, 0.0 });
        LowerMin(bpm);
        RaiseMax(bpm);
        previous = bpm;
    }
    // Nothing to sample: the map keeps the tempo it had at the start.
    if (list.empty())
    {
        list.push_back({ 0, tempoAtZero, 0.0 });
        LowerMin(tempoAtZero);
        RaiseMax(tempoAtZero);
    }
    Publish(list);
    if (recompute)
        RecomputeStartSeconds(0);
}

bool TempoMap::SetTempoAt(int64_t t, double bpm)
{
    std::lock_guard lock(writerMutex);
    auto& list = BeginWrite();
    if (list.empty())
        list.push_back(DefaultSegment);
    auto it = std::upper_bound(list.begin(), list.end(), t,
                               [](int64_t x, const TempoSegment& s) { return x < s.startTicks; });
    if (t != 0 && it != list.begin())
    {
        auto s = it - 1;
        if (s->startTicks == t)
        {
            if (s->bpm == bpm)
                return false;
            s->bpm = bpm;
        }
        else
        {
            list.insert(it, { t, bpm, 0.0 });
        }
    }
    else
    {
        if (list.front().bpm == bpm)
            return false;
        list.front().bpm = bpm;
    }
    LowerMin(bpm);
    RaiseMax(bpm);
    Publish(list);
    RecomputeStartSeconds(t);
    return true;
}

void TempoMap::RemoveTempoChanges(int64_t from, int64_t to)
{
    std::lock_guard lock(writerMutex);
    // Only writers change the published list, and this one holds the writer mutex.
    const std::vector<TempoSegment> source = *published.load();
    TempoSegment fallback = source.empty() ? DefaultSegment : source.front();
    if (from == 0)
    {
        auto after = std::find_if(source.begin(), source.end(), [&](const auto& s) { return s.startTicks > to; });
        if (after != source.end())
            fallback = *after;
    }
    minTempo.store(120.0);
    maxTempo.store(120.0);
    auto& list = BeginWrite();
    list.clear();
    for (const auto& s : source)
    {
        if (from <= s.startTicks && s.startTicks <= to)
            continue;
        list.push_back(s);
        RaiseMax(s.bpm);
        LowerMin(s.bpm);
    }
    bool changed = false;
    if (list.empty())
    {
        list.push_back(fallback);
        minTempo.store(fallback.bpm);
        maxTempo.store(fallback.bpm);
        changed = true;
    }
    if (list.front().startTicks > 0 || list.front().startSeconds > 0.0)
    {
        list.front().startTicks = 0;
        list.front().startSeconds = 0.0;
        changed = true;
    }
    Publish(list);
    RecomputeStartSeconds(changed ? 0 : from);
}

void TempoMap::SetSegments(const std::vector<TempoSegment>& segments, bool recompute)
{
    std::lock_guard lock(writerMutex);
    auto& list = BeginWrite();
    list = segments;
    Publish(list);
    if (recompute)
        RecomputeStartSeconds(0);
    RecomputeTempoRange();
}

void TempoMap::RecomputeTempoRange()
{
    minTempo.store(120.0);
    maxTempo.store(120.0);
    ReadScope read(*this);
    for (const auto& s : *read.list)
    {
        LowerMin(s.bpm);
        RaiseMax(s.bpm);
    }
}
namespace
{
int64_t SamplingStep(int32_t stepTicks) noexcept
{
    return stepTicks != 0 ? static_cast<int64_t>(stepTicks) * 1000000 : 60000000;
}

AutomationPoint TempoNode(int64_t t, double bpm, double curve) noexcept
{
    const double v = TempoMap::NormalisedFromTempo(bpm);
    return AutomationPoint { t, v, v, curve };
}

// Curves tried for a ramp: -1 .. 2/3 in sixths with 0 replaced by 1, then 0.
const std::array<double, 12>& RampCurves()
{
    static const std::array<double, 12> curves = [] {
        std::array<double, 12> k {};
        for (int i = 0; i <= 10; ++i)
            k[static_cast<size_t>(i)] = static_cast<double>(i) * (1.0 / 6.0) - 1.0;
        k[6] = 1.0;
        k[11] = 0.0;
        return k;
    }();
    return curves;
}
} // namespace

void TempoMap::RebuildFromAutomation(Automation& automation, int32_t stepTicks)
{
    const int64_t step = SamplingStep(stepTicks);
    if (!automation.IsBound() && automation.GetParameter() != nullptr)
        automation.Bind();
    std::vector<TempoSample> samples;
    const int32_t count = automation.GetNumNodes();
    if (automation.IsBound() && count > 0)
    {
        const int64_t end = automation.GetNode(count - 1).time + step + 1;
        automation.SampleToVector(samples, 0, end, step);
    }
    BuildSegmentsFromSamples(samples, true);
}

void TempoMap::WriteToAutomation(Automation& automation, bool fitRamps, int32_t stepTicks) const
{
    const int64_t step = SamplingStep(stepTicks);
    const std::vector<TempoSegment> segments = GetSegments();
    const size_t n = segments.size();
    AutomationPoints written;

    const auto emitSteps = [&](size_t from, size_t to) {
        for (size_t j = from; j <= to; ++j)
        {
            written.push_back(TempoNode(segments[j].startTicks, segments[j - 1].bpm, 1.0));
            written.push_back(TempoNode(segments[j].startTicks, segments[j].bpm, 1.0));
        }
    };

    if (!fitRamps)
    {
        for (size_t i = 0; i < n; ++i)
        {
            if (i > 0)
                written.push_back(TempoNode(segments[i].startTicks, segments[i - 1].bpm, 1.0));
            written.push_back(TempoNode(segments[i].startTicks, segments[i].bpm, 1.0));
        }
    }
    else if (n > 0)
    {
        Automation candidate;
        candidate = automation;
        TempoMap scratch(owner, 120.0);
        const auto& curves = RampCurves();
        std::vector<TempoSample> samples;

        written.push_back(TempoNode(segments[0].startTicks, segments[0].bpm, 1.0));
        size_t i = 1;
        while (i < n)
        {
            const bool rising = segments[i].bpm > segments[i - 1].bpm;
            size_t m = i;
            while (m + 2 < n && (rising ? segments[m + 1].bpm > segments[m].bpm : segments[m + 1].bpm < segments[m].bpm))
                ++m;
            if (m - i < 3)
            {
                emitSteps(i, m);
                i = m + 1;
                continue;
            }

            bool fitted = false;
            for (size_t w = m; w >= i + 3 && !fitted; --w)
            {
                const int64_t start = segments[i].startTicks;
                const int64_t span = segments[w].startTicks - start;
                double bestError = 9999.0;
                size_t best = 0;
                for (size_t k = 0; k < curves.size(); ++k)
                {
                    candidate.SetNodes({ TempoNode(start, segments[i].bpm, curves[k]),
                                         TempoNode(segments[w].startTicks, segments[w].bpm, 1.0) });
                    const bool sampled = stepTicks != 0 && span >= 4 * step;
                    int64_t quarter;
                    if (sampled)
                    {
                        quarter = ((span / step) / 4) * step;
                        candidate.SampleToVector(samples, start, segments[w].startTicks, step);
                        scratch.BuildSegmentsFromSamples(samples, false);
                    }
                    else
                    {
                        quarter = span / 4;
                    }
                    const auto candidateAt = [&](int64_t p) {
                        return sampled ? NormalisedFromTempo(scratch.GetSegmentAtTicks(p).bpm) : candidate.GetValueAt(p);
                    };
                    double error = 0.0;
                    for (int64_t p = start + quarter, q = 0; q < 3; ++q, p += quarter)
                        error += std::abs(candidateAt(p) - NormalisedFromTempo(GetSegmentAtTicks(p).bpm));
                    if (error < bestError)
                    {
                        bestError = error;
                        best = k;
                    }
                }
                if (bestError <= 0.3)
                {
                    written.back().curve = curves[best];
                    written.push_back(TempoNode(segments[w].startTicks, segments[w].bpm, 1.0));
                    i = w + 1;
                    fitted = true;
                }
            }
            if (!fitted)
            {
                emitSteps(i, m);
                i = m + 1;
            }
        }
    }

    // Of two neighbours with equal time and value the later survives.
    AutomationPoints cleaned;
    for (auto it = written.rbegin(); it != written.rend(); ++it)
        if (cleaned.empty() || cleaned.back().time != it->time || cleaned.back().output != it->output)
            cleaned.push_back(*it);
    std::reverse(cleaned.begin(), cleaned.end());
    if (!cleaned.empty())
        automation.SetNodes(cleaned);
}
} // namespace pryx
