#pragma once

// The project's tempo as constant-tempo segments, and the one place where positions convert
// between samples, seconds and micro-ticks. Read on the audio thread every block and written on
// the message thread, so it is double-buffered: readers never take a mutex, writers serialise on
// one and publish a finished list with a pointer switch.
#include "Time/Time.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace pryx
{
class Automation;
class ITimeManager;

struct TempoSegment
{
    int64_t startTicks = 0;    // micro-ticks
    double bpm = 120.0;        // quarter notes per minute until the following segment
    double startSeconds = 0.0; // derived from the segments before it

    bool operator==(const TempoSegment&) const noexcept = default;
};

class ITempoMap
{
public:
    virtual ~ITempoMap() = default;

    // Lookups hand out copies: a reference into a buffer could be overwritten by a later write.
    virtual TempoSegment GetSegmentAt(const Time& time) const = 0;
    virtual TempoSegment GetSegmentAtTicks(int64_t uticks) const = 0;
    virtual TempoSegment GetSegmentAtWholeTicks(int64_t ticks) const = 0;
    virtual TempoSegment GetSegmentAtSeconds(double seconds) const = 0;
    virtual TempoSegment GetSegmentAtSamples(int64_t samples) const = 0;
    virtual bool SetTempoAt(int64_t uticks, double bpm) = 0;
    virtual void RemoveTempoChanges(int64_t from, int64_t to) = 0;
    virtual bool HasTempoChanges() const = 0;
    virtual double TicksToSeconds(int64_t uticks) const = 0;
    virtual int64_t TicksToSamples(int64_t uticks) const = 0;
    virtual int64_t SecondsToTicks(double seconds) const = 0;
    virtual int64_t SamplesToTicks(int64_t samples) const = 0;
    virtual Time ToTicks(const Time& time) const = 0;
    virtual Time ToSeconds(const Time& time) const = 0;
    virtual Time ToSamples(const Time& time) const = 0;
    virtual double GetMinTempo() const = 0;
    virtual double GetMaxTempo() const = 0;
    virtual std::vector<TempoSegment> GetSegments() const = 0;
    virtual void SetSegments(const std::vector<TempoSegment>& segments, bool recompute) = 0;
};

class TempoMap final : public ITempoMap
{
public:
    // One (micro-tick time, normalised tempo value) pair of a sampled tempo automation.
    using TempoSample = std::pair<int64_t, double>;

    // The owner supplies the ticks per quarter note and the sample rate, read on every conversion.
    TempoMap(const ITimeManager& owner, double initialTempo);
    TempoMap(const TempoMap&) = delete;
    TempoMap& operator=(const TempoMap&) = delete;

    // Normalised automation values 0..1 span 20 to 300 bpm; tempos are kept to 0.01 bpm.
    static double TempoFromNormalised(double value) noexcept;
    static double NormalisedFromTempo(double bpm) noexcept;
    static double RoundTempo(double bpm) noexcept;

    TempoSegment GetSegmentAt(const Time& time) const override;
    TempoSegment GetSegmentAtTicks(int64_t uticks) const override;
    TempoSegment GetSegmentAtWholeTicks(int64_t ticks) const override;
    TempoSegment GetSegmentAtSeconds(double seconds) const override;
    TempoSegment GetSegmentAtSamples(int64_t samples) const override;
    bool SetTempoAt(int64_t uticks, double bpm) override;
    void RemoveTempoChanges(int64_t from, int64_t to) override;
    bool HasTempoChanges() const override;
    double TicksToSeconds(int64_t uticks) const override;
    int64_t TicksToSamples(int64_t uticks) const override;
    int64_t SecondsToTicks(double seconds) const override;
    int64_t SamplesToTicks(int64_t samples) const override;
    Time ToTicks(const Time& time) const override;
    Time ToSeconds(const Time& time) const override;
    Time ToSamples(const Time& time) const override;
    double GetMinTempo() const override { return minTempo.load(); }
    double GetMaxTempo() const override { return maxTempo.load(); }
    std::vector<TempoSegment> GetSegments() const override;
    void SetSegments(const std::vector<TempoSegment>& segments, bool recompute) override;

    // Rebuilds the segments from a sampled tempo automation (samples in time order); a tempo
    // that rounds to the previous one adds nothing.
    void BuildSegmentsFromSamples(const std::vector<TempoSample>& samples, bool recompute);

    // The tempo automation is the truth the map follows: it is sampled every stepTicks whole
    // ticks (0 means 60) and the segments rebuilt from the samples.
    void RebuildFromAutomation(Automation& automation, int32_t stepTicks);
    // Writes the segments into an automation as steps, or, with fitRamps, as curved ramps where
    // a run of small monotonic changes fits one. Nothing written leaves the automation as it was.
    void WriteToAutomation(Automation& automation, bool fitRamps, int32_t stepTicks) const;

private:
    class ReadScope;

    std::vector<TempoSegment>& BeginWrite();
    void Publish(std::vector<TempoSegment>& buffer);
    void RecomputeStartSeconds(int64_t from);
    void RecomputeTempoRange();
    void LowerMin(double bpm);
    void RaiseMax(double bpm);

    static TempoSegment FindByTicks(const std::vector<TempoSegment>& list, int64_t uticks) noexcept;
    static TempoSegment FindBySeconds(const std::vector<TempoSegment>& list, double seconds) noexcept;
    TempoSegment First() const;

    const ITimeManager& owner;
    std::atomic<std::vector<TempoSegment>*> published { nullptr };
    std::vector<TempoSegment> bufferA;
    std::vector<TempoSegment> bufferB;
    std::atomic<double> minTempo { 120.0 };
    std::atomic<double> maxTempo { 120.0 };
    mutable std::recursive_mutex writerMutex;
    mutable std::atomic<uint8_t> copying { 0 };
    mutable std::atomic<int32_t> readers { 0 };
};
} // namespace pryx
