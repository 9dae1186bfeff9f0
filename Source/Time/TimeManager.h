#pragma once

// The project's clock: it owns the time model (tempo map, meter map, tempo automation), keeps
// the play position, answers the conversions between samples, seconds and micro-ticks and
// snaps positions to the editors' grids. Conversions may be called from any thread; grid
// state and tempo edits belong to the message thread.
#include "Time/IBlockRenderer.h"
#include "Time/ITimeManager.h"
#include "Time/IArrangementJumps.h"
#include "Time/IPunchHandler.h"
#include "Time/Time.h"
#include "Time/TimeSignature.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace pryx
{
class ITransport;
class TimeModel;
class TempoMap;
class MeterMap;

// A time of one fixed kind whose writes wake threads waiting for it to move.
class GuardedTime
{
public:
    // Kind 0 is kept as samples.
    explicit GuardedTime(int32_t kind);

    // Callers convert to the guarded kind first.
    void Set(const Time& value);
    Time Get() const;
    // Adds the raw value of delta in this time's own kind and returns the sum.
    Time Add(const Time& delta);
    int32_t GetKind() const noexcept { return kind; }

private:
    const int32_t kind;
    Time value;
    mutable std::mutex mutex;
    std::condition_variable changed;
};

class TimeManager final : public ITimeManager
{
public:
    static constexpr double FallbackSampleRate = 44100.0;

    // The rate source is the engine's audio setup; until one is attached, 44100 is used.
    TimeManager();
    ~TimeManager() override;
    TimeManager(const TimeManager&) = delete;
    TimeManager& operator=(const TimeManager&) = delete;

    // Makes this manager the clip model's clock until it is destroyed or another is installed.
    void InstallClipClock();

    // ITimeManager
    int32_t GetTicksPerQuarter() const override { return 960; }
    double GetSampleRate() const override;
    const IMeterMap& GetMeterMap() const override;
    TimeSignature GetFirstTimeSignature() const override;
    double GetTempoAt(const Time& time) const override;
    double GetTempoAtNow() const override;
    const TimeSignature& GetTimeSignatureAt(const Time& time) const override;
    const TimeSignature& GetTimeSignatureAtNow() const override;
    Time GetNowTime() const override;
    // False while no transport is registered for the tick.
    bool IsTransportPlaying() const override;

    // The device rate; 0 (no device) falls back to 44100.
    void SetSampleRate(double rate) noexcept;

    TimeModel& GetTimeModel() noexcept { return *timeModel; }
    std::shared_ptr<TimeModel> GetSharedTimeModel() const { return timeModel; }
    TempoMap& GetTempoMap() noexcept;
    const TempoMap& GetTempoMap() const noexcept;
    MeterMap& GetMeterMapForEdit() noexcept;

    // Play position. While the engine is stopped a new position is only kept and applied when
    // it starts again.
    void SetNowTime(const Time& time);
    Time GetResumePosition() const noexcept { return resumePosition; }
    Time GetElapsed() const { return elapsed.Get(); }
    // The transport restarts the rendered-sample count when it starts.
    void SetElapsed(const Time& samples) { elapsed.Set(ToSamples(samples)); }
    void OnEngineStarted();
    void OnEngineStopped();
    bool IsEngineRunning() const noexcept { return engineRunning; }

    // The transport the tick drives and the renderer it hands each piece to; both must outlive
    // the registration. Call while no block renders.
    void SetTickTargets(ITransport* transport, IBlockRenderer* renderer) noexcept;
    // One device block of n samples, on the audio thread under the engine lock: performs pending
    // starts, stops and locates, the end of the count-in and loop wraps, and renders the block in
    // as many pieces as those cut it into.
    void Tick(int64_t n);
    void SetRecording(bool isRecording) noexcept { recording = isRecording; }
    // Told when recording crosses the punch range; must outlive the registration. Call while no
    // block renders.
    void SetPunchHandler(IPunchHandler* handler) noexcept { punchHandler = handler; }
    // The playing arrangement whose jumps cut the blocks; null when none. Must outlive the
    // registration. Call while no block renders: the jump list is sized here, not on the audio thread.
    void SetArrangementJumps(IArrangementJumps* arrangement);
    // After each block (the tick runs it last): punches in once when the position has entered the
    // loop range and out once when it has passed its end.
    void CheckPunchRange(int64_t n);
    bool IsInsidePunchRange() const noexcept { return insidePunchRange; }
    // 3 ms in samples: the length of every transport fade.
    int64_t GetFadeSamples() const;

    // Count-in. The length is kept in micro-ticks; a count-in by beats or bars also plays the
    // part of the beat or bar before the record position.
    Time SetCountInBars(int32_t bars);
    Time SetCountInBeats(int32_t beats);
    int32_t GetCountInMode() const noexcept { return countInMode; }
    Time GetCountInLength() const noexcept { return countInLength; }
    // Moves the position back by the count-in from the record position (the position now).
    void StartCountIn();
    Time GetRecordStartPosition() const noexcept { return recordStartPosition; }
    Time GetCountInStart() const noexcept { return countInStart; }
    int64_t GetCountInSamples() const;
    int64_t GetCountInElapsedSamples() const;
    int64_t GetCountInRemainingSamples() const { return GetCountInSamples() - GetCountInElapsedSamples(); }

    // Conversions through the tempo map; a time already of the wanted kind is returned as is.
    Time ToTicks(const Time& time) const;
    Time ToSeconds(const Time& time) const;
    Time ToSamples(const Time& time) const;
    Time ConvertTo(const Time& time, int32_t kind) const;

    // How long `length`, starting at `position`, lasts in `kind`.
    Time LengthAt(const Time& position, const Time& length, int32_t kind) const;
    Time LengthAt(const Time& position, const Time& length) const { return LengthAt(position, length, position.GetKind()); }
    // position + length, in the kind of position.
    Time EndOf(const Time& position, const Time& length) const;
    // a - b, in the kind of a.
    Time Difference(const Time& a, const Time& b) const;
    // Compared in micro-ticks; the winner keeps its kind; a tie gives the second argument.
    Time Earlier(const Time& a, const Time& b) const;
    Time Later(const Time& a, const Time& b) const;

    Time SamplesToSecondsTime(const Time& samples) const;
    Time SecondsToSamplesTime(const Time& seconds) const;
    // At a constant tempo, ignoring the tempo map.
    int64_t SamplesForTicksAtTempo(int64_t uticks, double bpm) const;
    int64_t TicksForSamplesAtTempo(int64_t samples, double bpm) const;

    // The length of one sample at a (or at b, when the tempo differs there and it is shorter),
    // in the kind of a.
    Time GetSampleTolerance(const Time& a, const Time& b) const;
    // All three work in the kind of a (b is converted to it) and are false for other kinds.
    bool IsNear(const Time& a, const Time& b) const;
    bool IsClearlyBefore(const Time& a, const Time& b) const;
    bool IsClearlyAfter(const Time& a, const Time& b) const;

    // Grid snapping. Rounding: 1 down, 2 up, anything else to the nearest line.
    enum Rounding : int32_t
    {
        RoundNearest = 0,
        RoundDown = 1,
        RoundUp = 2,
    };

    void SetViewGridMode(int32_t view, const GridMode& mode);
    GridMode GetViewGridMode(int32_t view) const;
    void SetViewGridOrigin(int32_t view, int64_t origin);
    int64_t GetViewGridOrigin(int32_t view) const;

    int64_t SnapToBarStart(Time& time) const;
    int64_t SnapToNearestBar(Time& time) const;
    int64_t SnapToBeat(Time& time, int32_t rounding) const;
    // Snaps on the view's grid, which starts at its origin when it has one. Returns the snapped
    // position with an origin, the grid line index without one, or the mode for Off/Adaptive.
    int64_t SnapForView(int32_t view, const GridMode& mode, Time& time, int32_t steps, int32_t rounding) const;
    // projectMode is the project's grid setting of the view (Off while snapping is suspended);
    // when it is on, the view's resolved grid is used.
    int64_t SnapToViewGrid(int32_t view, const GridMode& projectMode, Time& time, int32_t steps, int32_t rounding) const;
    int64_t GetViewGridLength(int32_t view, const GridMode& projectMode, bool useStoredWhenOff) const;
    GridMode FindAdaptiveGridMode(int64_t wanted, int32_t modifier) const;
    GridMode ResolveGridMode(int32_t view, const GridMode& mode) const;
    int64_t GetGridLength(const GridMode& mode) const;
    void SnapToGrid(Time& time, const GridMode& mode, int32_t steps, int32_t rounding) const;
    double GetGridLengthInQuarters(const GridMode& mode) const;

private:
    // Grid quarters of a bar, beat or note grid from the meter at 0; 0 for other modes.
    double GridQuarters(const GridMode& mode) const;
    static int64_t RoundOnGrid(int64_t position, int64_t length, int32_t steps, int32_t rounding) noexcept;
    int64_t MeterBeatLength(int64_t uticks) const;

    std::shared_ptr<TimeModel> timeModel;
    std::atomic<double> sampleRate { 0.0 };
    bool engineRunning = false;
    GuardedTime now { Time::UTicks };
    GuardedTime elapsed { Time::Samples };
    Time resumePosition = Time::FromUTicks(0);
    Time countInLength = Time::FromUTicks(0);
    int32_t countInMode = 0; // 0 none, 1 beats, 2 bars
    Time effectiveCountIn = Time::FromUTicks(0);
    Time countInStart = Time::MakeInvalid();
    Time recordStartPosition = Time::FromUTicks(0);
    std::map<int32_t, GridMode> viewGridModes;
    std::map<int32_t, int64_t> viewGridOrigins;
    bool clipClockInstalled = false;

    void RenderPiece(int64_t offset, int64_t length);
    void AdvanceElapsed(int64_t samples);
    void AdvanceNow(int64_t samples);

    ITransport* tickTransport = nullptr;
    IBlockRenderer* tickRenderer = nullptr;
    IPunchHandler* punchHandler = nullptr;
    IArrangementJumps* arrangementJumps = nullptr;
    std::vector<IArrangementJumps::Jump> blockJumps;
    bool recording = false;
    bool insidePunchRange = false;
};
} // namespace pryx
