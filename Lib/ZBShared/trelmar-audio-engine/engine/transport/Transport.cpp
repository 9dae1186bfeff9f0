#include "transport/Transport.h"

#include "core/ErrorReport.h"
#include "core/Notice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr double kTicks = static_cast<double>(Transport::kTicksPerQuarter);

bool sameTimeSig(zb::TimeSignature a, zb::TimeSignature b) { return a.beats == b.beats && a.beatUnit == b.beatUnit; }
bool sameKeySig(zb::KeySig a, zb::KeySig b) { return a.sf == b.sf && a.mi == b.mi; }

bool isLegalTimeSignature(zb::TimeSignature s)
{
    const bool powerOfTwo = s.beatUnit > 0 && (s.beatUnit & (s.beatUnit - 1)) == 0;
    return s.beats >= 1 && s.beats <= 99 && s.beatUnit >= 1 && s.beatUnit <= 32 && powerOfTwo;
}
} // namespace

Transport::Transport(std::shared_ptr<zb::ClockSource> source)
{
    notifier.start([this](int32_t eventId) { dispatch(eventId); });
    setTimeSignature(zb::TimeSignature { 4, 4 });
    setClockSource(std::move(source));
}

Transport::~Transport()
{
    setClockSource(nullptr);
    notifier.stop();
    positionJumpedCallback.clear();
    playStateCallback.clear();
    recordStateCallback.clear();
    endMarkerCallback.clear();
    maxSongLengthCallback.clear();
    cycleWrappedCallback.clear();
}

void Transport::setClockSource(std::shared_ptr<zb::ClockSource> source)
{
    auto current = listenedClockSource.lock();
    if (source.get() == static_cast<zb::ClockSource*>(current.get()))
        return;
    if (current)
        current->clearListener(this);
    auto concrete = std::dynamic_pointer_cast<ClockSource>(source);
    listenedClockSource = concrete;
    if (concrete)
    {
        concrete->setListener(this);
        sampleRate_.store(concrete->getSampleRate());
    }
}

bool Transport::isClockRealTime() const
{
    auto source = listenedClockSource.lock();
    return source && source->isRealTime();
}

void Transport::dispatch(int32_t eventId)
{
    switch (eventId)
    {
    case static_cast<int32_t>(TransportEvent::PositionJumped): positionJumpedCallback.invoke(); break;
    case static_cast<int32_t>(TransportEvent::PlayStateChanged): playStateCallback.invoke(playing_.load()); break;
    case static_cast<int32_t>(TransportEvent::RecordStateChanged): recordStateCallback.invoke(recording_.load()); break;
    case static_cast<int32_t>(TransportEvent::EndMarkerReached): endMarkerCallback.invoke(); break;
    case static_cast<int32_t>(TransportEvent::MaxSongLengthReached): maxSongLengthCallback.invoke(); break;
    case static_cast<int32_t>(TransportEvent::CycleWrapped): cycleWrappedCallback.invoke(cycleLoopCount_.load()); break;
    default: zb::notice("AudioEngine: Unknown transport event"); break;
    }
}

void Transport::setListener(std::shared_ptr<zb::VTransportListener> listener)
{
    if (!listener)
    {
        removeListener(); // an empty listener would be called through a null pointer
        return;
    }
    playStateCallback.set([listener](bool playing) { listener->onPlayStateChanged(playing); });
    recordStateCallback.set([listener](bool recording) { listener->onRecordStateChanged(recording); });
    endMarkerCallback.set([listener] { listener->onEndMarkerReached(); });
    maxSongLengthCallback.set([listener] { listener->onMaxSongLengthReached(); });
    cycleWrappedCallback.set([listener](int32_t loopCount) { listener->onCycleWrapped(loopCount); });
}

void Transport::removeListener()
{
    playStateCallback.clear();
    recordStateCallback.clear();
    endMarkerCallback.clear();
    maxSongLengthCallback.clear();
    cycleWrappedCallback.clear();
}

void Transport::play()
{
    const double pending = pendingPositionTicks_.load();
    playStartTicks_.store(isEmpty(pending) ? playPositionTicks_.load() : pending);
    playRequested_.store(true);
}

void Transport::stop()
{
    playRequested_.store(false);
    if (playPositionTicks_.load() < 0.0)
        pendingPositionTicks_.store(0.0);
    recordRequestTicks_.store(kEmptyPosition);
}

void Transport::back()
{
    ZB_WEAK_ASSERT_AS(!isRecording(), "!isRecording()", "Transport::back",
                      "back() should not be called while recording ");
    const double s = playStartTicks_.load();
    const double p = playPositionTicks_.load();
    double target = 0.0;
    if (cycleOn_.load())
    {
        double points[3] = { songStartTicks_.load(), cycleStartTicks_.load(), s };
        std::sort(points, points + 3);
        for (double point : points)
            if (point < p)
                target = point;
    }
    else
        target = p > s ? s : songStartTicks_.load();
    setPlayPositionTicks(target);
}

zb::Result Transport::setTempo(double newTempo_)
{
    if (!(newTempo_ >= 8.0 && newTempo_ <= 999.0))
        return { false, -1, zb::formatCLocale("Tempo is not legal. newTempo_:%lf ", newTempo_) };
    if (isRecording())
        return { false, -1, "Tempo cannot be set while recording " };
    tempo_.store(newTempo_);
    clampCycle();
    return zb::Result::success();
}

double Transport::getTempo()
{
    const double tempo = tempo_.load();
    if (!ZB_ASSERT_AS(tempo_ > 0, "tempo_ > 0", "Transport::getTempo", "Invalid tempo %lf, returning default %lf ",
                      tempo, 120.0))
        return 120.0;
    return tempo;
}

zb::Result Transport::setTimeSignature(zb::TimeSignature s)
{
    if (!isLegalTimeSignature(s))
        return { false, -1, zb::formatCLocale("Time signature is not legal. s:%d/%d ", s.beats, s.beatUnit) };
    if (isRecording())
        return { false, -1, "Time signature cannot be set while recording " };
    if (!sameTimeSig(s, timeSig_.load()))
    {
        ticksPerBeat_.store(kTicks * 4.0 / s.beatUnit);
        ticksPerBar_.store(s.beats * ticksPerBeat_.load());
        timeSig_.store(s);
    }
    return zb::Result::success();
}

zb::Result Transport::setKeySignature(zb::KeySig k)
{
    if (MusicUtils::keySigIsValid(k) || zb::MusicUtils::keySigIsUndefined(k))
    {
        if (isRecording())
            return { false, -1, "Key signature cannot be set while recording " };
        keySig_.store(k);
        return zb::Result::success();
    }
    return { false, -1, zb::formatCLocale("Unknown key signature. s.sf:%d, s.mi:%d ", k.sf, k.mi) };
}

double Transport::snapTicks(double ticks)
{
    const int32_t snap = snap_.load();
    if (snap == 0)
        return ticks;
    return MusicUtils::quantizeToSnap(ticks, static_cast<zb::Snap>(snap), kTicksPerQuarter, timeSig_.load());
}

void Transport::setNumCountInBars(int8_t numBars)
{
    if (numBars == numCountInBars_.load())
        return;
    ZB_WEAK_ASSERT_AS(!isRecording(), "!isRecording()", "Transport::setNumCountInBars",
                      "Number of count-in cannot be set while recording ");
    numCountInBars_.store(numBars);
}

zb::Result Transport::record(double ticks)
{
    if (isRecording())
        return { false, -1, "Recording has already started " };
    const double x = std::round(ticks);
    const bool wasPlaying = playing_.load();
    if (!wasPlaying && numCountInBars_.load() != 0)
    {
        countInBeat_.store(1);
        countInProgress_.store(0.0f);
    }
    if (!wasPlaying)
    {
        const double pending = pendingPositionTicks_.load();
        playStartTicks_.store(isEmpty(pending) ? playPositionTicks_.load() : pending);
        playRequested_.store(true);
    }
    recordStartTicks_.store(x);
    recordRequestTicks_.store(x);
    pendingPositionTicks_.store(x);
    playPositionTicks_.store(x);
    return zb::Result::success();
}

void Transport::stopRecording()
{
    if (playPositionTicks_.load() < 0.0)
        pendingPositionTicks_.store(0.0);
    recordRequestTicks_.store(kEmptyPosition);
}

bool Transport::isRecording() { return !isEmpty(recordRequestTicks_.load()) || recording_.load(); }

void Transport::setPlayPositionTicks(double ticks)
{
    double x = ticks;
    if (snap_.load() != 0)
        x = MusicUtils::quantizeToSnap(x, static_cast<zb::Snap>(snap_.load()), kTicksPerQuarter, timeSig_.load());
    const double old = pendingPositionTicks_.exchange(x);
    if (old != x)
        ZB_WEAK_ASSERT_AS(!isRecording(), "!isRecording()", "Transport::setPlayPositionTicks",
                          "play position cannot be set while recording ");
    loopJumpPending_.store(false);
    if (!playRequested_.load() || x == 0.0)
        playStartTicks_.store(0.0);
}

double Transport::getPlayPositionTicks()
{
    const double pending = pendingPositionTicks_.load();
    return isEmpty(pending) ? playPositionTicks_.load() : pending;
}

void Transport::applyCycleChange()
{
    cycleChangePositionTicks_.store(playPositionTicks_.load());
    cycleChanged_.store(true);
    clampCycle();
}

void Transport::setCycleState(bool on)
{
    if (on != cycleOn_.load())
    {
        ZB_ASSERT_AS(!isRecording(), "!isRecording()", "Transport::setCycleState",
                     "Cycle setting are not adjustable during recording ");
        cycleOn_.store(on);
    }
    cycleChangePositionTicks_.store(playPositionTicks_.load());
    cycleChanged_.store(true);
    cycleLoopCount_.store(0);
}

bool Transport::isCycleActive() { return cycleOn_.load() && cycleEndTicks_.load() > cycleStartTicks_.load(); }

void Transport::setCycleStartTime(double ticks, bool snapToGrid)
{
    double x = ticks;
    if (x != cycleStartTicks_.load())
    {
        if (cycleEndTicks_.load() - x < minCycleLengthTicks_.load())
            x = cycleEndTicks_.load() - minCycleLengthTicks_.load();
        ZB_ASSERT_AS(!isRecording(), "!isRecording()", "Transport::setCycleStartTime",
                     "Cycle setting are not adjustable during recording ");
        cycleStartTicks_.store(std::max(x, 0.0));
    }
    applyCycleChange();
    if (snapToGrid)
        snapCycle();
}

void Transport::setCycleEndTime(double ticks, bool snapToGrid)
{
    if (ticks != cycleEndTicks_.load())
    {
        ZB_ASSERT_AS(!isRecording(), "!isRecording()", "Transport::setCycleEndTime",
                     "Cycle setting are not adjustable during recording ");
        const double start = cycleStartTicks_.load();
        const double minLength = minCycleLengthTicks_.load();
        cycleEndTicks_.store(ticks - start < minLength ? start + minLength : ticks);
    }
    applyCycleChange();
    if (snapToGrid)
        snapCycle();
}

double Transport::secsToTicks(double secs) { return zb::MusicUtils::secsToTicks(secs, kTicksPerQuarter, tempo_.load()); }

double Transport::ticksToSecs(double ticks) { return zb::MusicUtils::ticksToSecs(ticks, kTicksPerQuarter, tempo_.load()); }

double Transport::getBarLengthTicks() { return MusicUtils::snapToBeats(zb::Snap::To1Bar, blockTimeSig_.load()) * kTicks; }

void Transport::clampCycle()
{
    kMaxSongLengthInTicks = zb::MusicUtils::secsToTicks(maxSongLengthSecs_.load(), kTicksPerQuarter, tempo_.load());
    double s = cycleStartTicks_.load();
    double e = cycleEndTicks_.load();
    if (e - s > kMaxSongLengthInTicks)
    {
        e = kMaxSongLengthInTicks;
        cycleEndTicks_.store(e);
    }
    if (s < 0.0)
    {
        s = 0.0;
        cycleStartTicks_.store(s);
        if (minCycleLengthTicks_.load() > e)
            cycleEndTicks_.store(minCycleLengthTicks_.load());
    }
    if (e > kMaxSongLengthInTicks)
    {
        cycleEndTicks_.store(kMaxSongLengthInTicks);
        if (minCycleLengthTicks_.load() > kMaxSongLengthInTicks - s)
            cycleStartTicks_.store(kMaxSongLengthInTicks - minCycleLengthTicks_.load());
    }
}

zb::Result Transport::snapCycle()
{
    const double start = snapTicks(cycleStartTicks_.load());
    const double end = snapTicks(cycleEndTicks_.load());
    if (end - start < minCycleLengthTicks_.load())
        return { false, -1, "" };
    cycleStartTicks_.store(start);
    cycleEndTicks_.store(end);
    clampCycle();
    return zb::Result::success();
}

zb::Result Transport::setCycle(double start, double end, bool snapToGrid)
{
    const double s = std::max(start, 0.0);
    cycleStartTicks_.store(s);
    cycleEndTicks_.store(s + std::max(minCycleLengthTicks_.load(), end - start));
    clampCycle();
    if (snapToGrid)
        snapCycle();
    return zb::Result::success();
}

zb::Result Transport::clearCycle()
{
    setCycleState(false);
    cycleStartTicks_.store(0.0);
    cycleEndTicks_.store(0.0);
    if (cycleStartTicks_.load() == 0.0 && cycleEndTicks_.load() == 0.0)
        return zb::Result::success();
    return { false, -1, "" };
}

zb::Result Transport::createDefaultLengthCycle(double ticks)
{
    const double x = ticks;
    if (x < 0.0)
        return zb::Result::success();
    kMaxSongLengthInTicks = zb::MusicUtils::secsToTicks(maxSongLengthSecs_.load(), kTicksPerQuarter, tempo_.load());
    const double bar = MusicUtils::snapToBeats(zb::Snap::To1Bar, blockTimeSig_.load()) * kTicks;
    double cycleLength = bar;
    const double minLength = minCycleLengthTicks_.load();
    while (cycleLength < minLength)
    {
        cycleLength *= 2.0;
        if (!ZB_ASSERT_AS(cycleLength < kMaxSongLengthInTicks, "cycleLength < kMaxSongLengthInTicks",
                          "Transport::createDefaultLengthCycle", "cycle length (%f) exceeds max song length (%f)!\n ",
                          cycleLength, kMaxSongLengthInTicks))
            return { false, -1, "" };
    }
    double f = 0.0;
    if (x > 0.0)
    {
        while (f < x)
        {
            f += bar;
            if (f > kMaxSongLengthInTicks)
                return zb::Result::success();
        }
    }
    if (std::fabs(std::fmod(x, bar)) >= 1e-9)
        f = std::max(f - bar, 0.0);
    cycleStartTicks_.store(f);
    cycleEndTicks_.store(f + cycleLength);
    clampCycle();
    return zb::Result::success();
}

void Transport::setEndMarkerSecs(double secs, double tempo)
{
    endMarkerTicks_.store(zb::MusicUtils::secsToTicks(secs, kTicksPerQuarter, tempo));
}

double Transport::getRecordStartTicks() const
{
    const double start = recordStartTicks_.load();
    return isEmpty(start) ? recordRequestTicks_.load() : start;
}

void Transport::post(const std::shared_ptr<ClockSource>& source, const char* name)
{
    if (source)
        source->postEvent(name, std::any(true));
}

int32_t Transport::onBlockStart(int32_t numFrames)
{
    int32_t changes = 0;
    songStartTicks_.store(0.0);
    auto source = listenedClockSource.lock();

    double R = recordRequestTicks_.load();
    const double P0 = pendingPositionTicks_.load();
    double P = P0;
    const bool playReq = playRequested_.load();
    const double tempo = tempo_.load();
    const zb::TimeSignature timeSig = timeSig_.load();
    const zb::KeySig keySig = keySig_.load();
    const double cycleStart = cycleStartTicks_.load();
    const double cycleEnd = cycleEndTicks_.load();
    const bool cycleActive = cycleOn_.load() && cycleEnd > cycleStart;
    const double sampleRate = static_cast<double>(sampleRate_.load());

    const double oldTempo = blockTempo_.exchange(tempo);
    if (!(oldTempo == tempo))
        changes |= TempoChange;
    if (!sameTimeSig(blockTimeSig_.exchange(timeSig), timeSig))
        changes |= TimeSignatureChange;
    if (!sameKeySig(blockKeySig_.exchange(keySig), keySig))
        changes |= KeySignatureChange;

    const bool recReq = !isEmpty(R);
    if (recording_.exchange(recReq) != recReq)
    {
        changes |= RecordStateChange;
        if (!recReq)
        {
            countInBeat_.store(0);
            countInProgress_.store(0.0f);
        }
        else
        {
            post(source, "startRecording");
            if (cycleActive)
            {
                R = cycleStart;
                P = cycleStart;
            }
            const int8_t countInBars = numCountInBars_.load();
            if (!playing_.load() && countInBars != 0)
            {
                const double barTicks = ticksPerBar_.load();
                recordBarStartTicks_ = std::floor(R / barTicks) * barTicks;
                countInStartTicks_ = recordBarStartTicks_ - countInBars * barTicks;
                P = countInStartTicks_;
            }
            raise(TransportEvent::RecordStateChanged);
        }
        recordStartTicks_.store(R);
    }

    if (playing_.exchange(playReq) != playReq)
    {
        changes |= PlayStateChange;
        post(source, "flushInputBuffer");
        if (playReq)
        {
            const bool cycleWasChanged = cycleChanged_.exchange(false);
            if (cycleWasChanged && playPositionTicks_.load() == cycleChangePositionTicks_.load() && cycleActive && !recReq)
                P = cycleStart; // a cycle set up without moving the position starts playing at the cycle start
            else if (isEmpty(P))
                P = playPositionTicks_.load();
            raise(TransportEvent::PlayStateChanged);
            cycleLoopCount_.store(0);
        }
    }

    if (!isEmpty(P))
    {
        if (playing_.load())
            runningPositionTicks_.store(P);
        playPositionTicks_.store(P);
        changes |= PositionJump;
        if (loopJumpPending_.load())
            changes |= LoopJump;
        P = kEmptyPosition;
        raise(TransportEvent::PositionJumped);
    }

    if (recReq)
    {
        post(source, "isRecording");
        if (countInBeat_.load() != 0)
        {
            const double position = playPositionTicks_.load();
            const double blockEnd = position + zb::MusicUtils::secsToTicks(numFrames / sampleRate, kTicksPerQuarter, tempo);
            if (recordBarStartTicks_ > blockEnd)
            {
                const double elapsed = position - countInStartTicks_;
                const int32_t beatsPerBar = std::max(timeSig.beats, 1);
                auto beat = static_cast<int64_t>(std::floor(elapsed / ticksPerBeat_.load())) % beatsPerBar;
                if (beat < 0)
                    beat += beatsPerBar;
                countInBeat_.store(static_cast<uint8_t>(beat + 1));
                countInProgress_.store(static_cast<float>(elapsed / (recordBarStartTicks_ - countInStartTicks_)));
            }
            else
            {
                countInBeat_.store(0);
                countInProgress_.store(0.0f);
            }
        }
    }

    if (cycleActive && playReq)
    {
        const double p = playPositionTicks_.load();
        const double blockEnd = p + zb::MusicUtils::secsToTicks(numFrames / sampleRate, kTicksPerQuarter, tempo);
        if (cycleEnd > p && blockEnd >= cycleEnd)
        {
            const auto n = static_cast<int64_t>(
                std::round(zb::MusicUtils::ticksToSecs(cycleEnd - p, kTicksPerQuarter, tempo) * sampleRate));
            const int64_t m = numFrames < n ? numFrames : std::max<int64_t>(n, 1);
            numFrames = static_cast<int32_t>(m / kCycleCutGranularity * kCycleCutGranularity);
            P = cycleStart;
            cycleLoopCount_.fetch_add(1);
            raise(TransportEvent::CycleWrapped);
        }
    }

    double expected = P0;
    if (pendingPositionTicks_.compare_exchange_strong(expected, P))
        loopJumpPending_.store(!isEmpty(P));

    changes_.store(changes);
    return numFrames;
}

void Transport::onFramesRendered(int32_t numFrames)
{
    const int32_t changes = changes_.load();
    if ((changes & RecordStateChange) != 0 && !recording_.load())
        raise(TransportEvent::RecordStateChanged);

    const double sampleRate = static_cast<double>(sampleRate_.load());
    const double tempo = blockTempo_.load();
    const double advance = zb::MusicUtils::secsToTicks(numFrames / sampleRate, kTicksPerQuarter, tempo);
    if (playing_.load())
    {
        const double p = playPositionTicks_.load();
        const double q = p + advance;
        const double endMarker = endMarkerTicks_.load();
        if (q >= endMarker && endMarker > p)
            raise(TransportEvent::EndMarkerReached);
        const double maxSecs = maxSongLengthSecs_.load();
        if (zb::MusicUtils::ticksToSecs(q, kTicksPerQuarter, tempo) >= maxSecs
            && maxSecs > zb::MusicUtils::ticksToSecs(p, kTicksPerQuarter, tempo))
            raise(TransportEvent::MaxSongLengthReached);
        runningPositionTicks_.store(q);
        playPositionTicks_.store(q);
    }
    else
    {
        if ((changes & PlayStateChange) != 0)
            raise(TransportEvent::PlayStateChanged);
        runningPositionTicks_.store(runningPositionTicks_.load() + advance);
    }
}
