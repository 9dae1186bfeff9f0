#include "Time/Transport.h"

#include "Config/IAppConfig.h"
#include "Time/MeterMap.h"
#include "Time/PluginPlayHead.h"
#include "Time/TimeManager.h"
#include "Time/TimeSignature.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace pryx
{
namespace
{
bool IsConvertibleKind(const Time& t) noexcept { return t.IsSamples() || t.IsSeconds() || t.IsUTicks(); }

int64_t Capped(int64_t samples) noexcept { return std::clamp<int64_t>(samples, 0, Time::MaxSamples); }

Transport::Host& DefaultHost()
{
    static Transport::Host host;
    return host;
}
} // namespace

bool Transport::Host::ResumeAtLastStart()
{
    IAppConfig* config = GetAppConfig();
    return config == nullptr || config->GetTransportResumeAtLastStart();
}

Transport::Transport(TimeManager& timeManagerToUse) : timeManager(timeManagerToUse) {}

void Transport::AddListener(Listener* listener)
{
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void Transport::RemoveListener(Listener* listener)
{
    const auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it == listeners.end())
        return;
    if (notifyDepth > 0)
        *it = nullptr;
    else
        listeners.erase(it);
}

template <typename Callback>
void Transport::Notify(Callback&& callback)
{
    ++notifyDepth;
    // By index: a listener added during the call may move the storage.
    for (size_t i = 0; i < listeners.size(); ++i)
        if (Listener* listener = listeners[i])
            callback(*listener);
    if (--notifyDepth == 0)
        listeners.erase(std::remove(listeners.begin(), listeners.end(), nullptr), listeners.end());
}

Transport::~Transport() { cancelPendingUpdate(); }

void Transport::SetHost(Host* newHost) noexcept { host = newHost; }

Transport::Host& Transport::GetHost() const noexcept { return host != nullptr ? *host : DefaultHost(); }

bool Transport::DefersToTick() const
{
    // Without a running engine no tick would ever perform a recorded request.
    return timeManager.IsEngineRunning() && juce::MessageManager::existsAndIsCurrentThread();
}

int32_t Transport::Reset() { return Locate(now, 1, false, false, false); }

// ---------------------------------------------------------------------------------------------

int32_t Transport::Start(bool setPlayStart)
{
    if (DefersToTick())
    {
        bool expected = false;
        if (startPending.compare_exchange_strong(expected, true))
        {
            startPendingWithoutPlayStart = !setPlayStart;
            return 0;
        }
    }
    startPending = false;
    if (startPendingWithoutPlayStart.exchange(false))
        setPlayStart = false;

    if (endOverride && !endPosition.IsInvalid() && now > timeManager.ConvertTo(endPosition, now.GetKind()))
        Locate(Time::FromUTicks(0), 1, true, false, false);

    state = Starting;
    timeManager.SetNowTime(now);
    timeManager.SetElapsed(Time::FromSamples(0));
    if (setPlayStart)
        SetPlayStart(now);
    Notify([](Listener& l) { l.TransportStart(); });
    BeginPlayback();
    ++startCount;
    return 0;
}

int32_t Transport::BeginPlayback()
{
    if (state != Starting)
        return 1;
    const bool countIn = GetHost().IsRecordingRequested() && GetHost().IsCountInSwitchOn()
                         && !timeManager.GetCountInLength().IsZero();
    if (countIn)
    {
        state = CountingIn;
        countInStartedPosted = true;
        triggerAsyncUpdate();
        timeManager.StartCountIn();
        timeManager.SetElapsed(Time::FromSamples(0));
    }
    else
    {
        state = Playing;
        timeManager.SetElapsed(timeManager.ToSamples(timeManager.GetNowTime()));
    }
    return 0;
}

void Transport::EndCountIn()
{
    if (state == CountingIn)
        state = Playing;
    countInEndedPosted = true;
    triggerAsyncUpdate();
}

void Transport::handleAsyncUpdate()
{
    if (countInStartedPosted.exchange(false))
        Notify([](Listener& l) { l.CountInStarted(); });
    if (countInEndedPosted.exchange(false))
        Notify([](Listener& l) { l.CountInEnded(); });
}

int32_t Transport::Stop(bool, bool keepPlayStart)
{
    if (DefersToTick())
    {
        // Nothing plays and nothing is about to: a stop kept for the tick would end the next start.
        if (state == Stopped && !startPending.load())
            return 0;
        bool expected = false;
        if (stopPending.compare_exchange_strong(expected, true))
        {
            stopPendingKeepPlayStart = keepPlayStart;
            return 0;
        }
    }
    stopPending = false;
    if (stopPendingKeepPlayStart.exchange(false))
        keepPlayStart = true;
    if (state == Stopped)
        return 0;

    GetHost().PlaybackStopping();
    if (state == CountingIn)
    {
        EndCountIn();
        now = timeManager.GetNowTime();
    }
    state = Stopped;
    if (!GetHost().ResumeAtLastStart() && !keepPlayStart)
        SetPlayStart(now);
    Notify([](Listener& l) { l.TransportStop(); });
    GetHost().TriggerApplicationUpdate();
    return 0;
}

int32_t Transport::TogglePlayStop(bool keepPlayStart)
{
    if (state != Stopped)
    {
        const int32_t result = Stop(false, keepPlayStart);
        if (result == 0)
            now = timeManager.GetNowTime();
        return result;
    }
    if (GetHost().ResumeAtLastStart() && !keepPlayStart)
    {
        ReturnToPlayStart();
        return Start(true);
    }
    return Start(false);
}

void Transport::NotifyRecordingStart()
{
    Notify([](Listener& l) { l.RecordingStart(); });
}

void Transport::NotifyRecordingStop()
{
    Notify([](Listener& l) { l.RecordingStop(); });
}

bool Transport::IsPlaying() const
{
    if (stopPending.load())
        return fadeMode == FadeOut;
    return state == CountingIn || state == Playing || startPending.load();
}

// ---------------------------------------------------------------------------------------------

int32_t Transport::Locate(const Time& time, int32_t viewId, bool snap, bool immediately, bool resetElapsed)
{
    const Time previous = timeManager.GetNowTime();
    // An unset time is refused like a negative one: there is nowhere to go.
    if (!IsConvertibleKind(time) || time.IsNegative())
        return 4;
    Time target = timeManager.ToTicks(time);
    if (snap)
        timeManager.SnapToViewGrid(viewId, timeManager.GetViewGridMode(viewId), target, 0, TimeManager::RoundNearest);

    const bool playing = IsPlaying();
    playStart = target;
    if (!playing)
        lastPlayStart = target;
    if (playing && !immediately)
    {
        pendingLocate = target;
        return 0;
    }
    now = target;
    pendingLocate = Time::MakeInvalid();
    timeManager.SetNowTime(now);
    Notify([&](Listener& l) { l.TransportTimeSet(previous, now); });
    if (resetElapsed)
        timeManager.SetElapsed(timeManager.ToSamples(timeManager.GetNowTime()));
    return 0;
}

int32_t Transport::ReturnToPlayStart()
{
    const Time previous = timeManager.GetNowTime();
    if (IsPlaying())
    {
        pendingLocate = playStart;
        return 0;
    }
    now = timeManager.ToTicks(playStart);
    timeManager.SetNowTime(now);
    Notify([&](Listener& l) { l.TransportTimeSet(previous, now); });
    pendingLocate = Time::MakeInvalid();
    return 0;
}

int32_t Transport::Step(int32_t steps)
{
    Time t = timeManager.GetNowTime();
    timeManager.SnapToViewGrid(1, timeManager.GetViewGridMode(1), t, steps, TimeManager::RoundDown);
    now = timeManager.ToTicks(t);
    pendingLocate = Time::MakeInvalid();
    return 0;
}

void Transport::SetPlayStart(const Time& time)
{
    playStart = time;
    if (!IsPlaying())
        lastPlayStart = time;
}

Time Transport::GetLastPlayStart()
{
    if (!IsPlaying())
        lastPlayStart = playStart;
    return lastPlayStart;
}

// ---------------------------------------------------------------------------------------------

void Transport::SetEndPosition(const Time& time) { endPosition = timeManager.ToTicks(time); }

void Transport::SetStopPosition(const Time& time) { stopPosition = timeManager.ToTicks(time); }

void Transport::SetEndOverride(const Time& time)
{
    activeEnd = timeManager.ToTicks(time);
    endOverride = true;
}

int32_t Transport::ClearEndOverride()
{
    endOverride = false;
    activeEnd = endPosition;
    return 0;
}

Time Transport::GetWrappedPositionAfter(const Time& length) const
{
    Time p = timeManager.EndOf(now, length);
    if (activeEnd.IsInvalid() || activeEnd.IsNegative())
        return p;
    const Time span = timeManager.Difference(activeEnd, now);
    if (!span.IsPositive())
        return p;
    const Time spanInP = timeManager.ConvertTo(span, p.GetKind());
    while (timeManager.ConvertTo(p, activeEnd.GetKind()) > activeEnd)
        p = p - spanInP;
    return p;
}

Time Transport::GetTime(int32_t index) const
{
    if (index == 0)
        return now;
    if (index == 1)
        return pendingLocate;
    return Time::MakeInvalid();
}

// ---------------------------------------------------------------------------------------------

Time Transport::MovedByBars(const Time& time, int32_t bars) const
{
    const IMeterMap& meter = timeManager.GetMeterMap();
    int32_t bar = 1, beat = 1, tick = 0;
    int64_t subTick = 0;
    meter.ToBarBeatTick(timeManager.ToTicks(time).GetUTicks(), bar, beat, tick, subTick);
    return Time::FromUTicks(meter.FromBarBeatTick(std::max(1, bar + bars), beat, tick, subTick));
}

int32_t Transport::SetLoopStart(const Time& time)
{
    if (const int32_t refusal = GetHost().GetLoopEditRefusal(); refusal != 0)
        return refusal;
    loopStart = timeManager.ToTicks(time);
    if (loopStart >= timeManager.ToTicks(loopEnd))
        loopEnd = MovedByBars(loopStart, 1);
    UpdatePlayHeadLoop();
    Notify([](Listener& l) { l.LoopStartTimeSet(); });
    return GetHost().MarkDocumentModified();
}

int32_t Transport::SetLoopEnd(const Time& time)
{
    if (const int32_t refusal = GetHost().GetLoopEditRefusal(); refusal != 0)
        return refusal;
    loopEnd = timeManager.ToTicks(time);
    if (loopEnd < timeManager.ToTicks(loopStart))
        loopStart = MovedByBars(loopEnd, -1);
    UpdatePlayHeadLoop();
    Notify([](Listener& l) { l.LoopEndTimeSet(); });
    return GetHost().MarkDocumentModified();
}

bool Transport::IsLoopActive() const { return loopEnabled && !GetHost().IsArrangementPlaying(); }

int32_t Transport::ToggleLoop()
{
    if (pluginPlayHead != nullptr)
        pluginPlayHead->GetSnapshot().looping = !loopEnabled;
    return SetLoopEnabled(!loopEnabled);
}

void Transport::UpdatePlayHeadLoop()
{
    if (pluginPlayHead == nullptr)
        return;
    const auto quarters = [this](const Time& t) {
        return static_cast<double>(timeManager.ToTicks(t).GetUTicks()) / static_cast<double>(Time::UTicksPerQuarter);
    };
    pluginPlayHead->GetSnapshot().loopStartQuarters = quarters(loopStart);
    pluginPlayHead->GetSnapshot().loopEndQuarters = quarters(loopEnd);
}

int32_t Transport::SetLoopEnabled(bool enabled)
{
    loopEnabled = enabled;
    Notify([enabled](Listener& l) { l.IsLooping(enabled); });
    return GetHost().MarkDocumentModified();
}

Time Transport::ResetLoop()
{
    SetLoopEnabled(false);
    const IMeterMap& meter = timeManager.GetMeterMap();
    loopStart = Time::FromUTicks(meter.FromBarBeatTick(1, 1, 0, 0));
    loopEnd = Time::FromUTicks(meter.FromBarBeatTick(9, 1, 0, 0));
    return loopEnd;
}

// ---------------------------------------------------------------------------------------------

void Transport::BeginFade(int64_t offset, int32_t mode, bool stopAfter)
{
    fadeOffset = offset;
    fadeMode = pendingFadeMode = mode;
    fadeProgress = 0;
    stopAfterFade = stopAfter;
}

void Transport::AdvanceFade(const Time&, const Time& lengthTime)
{
    const int64_t fade = timeManager.GetFadeSamples();
    const int64_t o = fadeOffset;
    fadeOffset = 0;
    fadeMode = pendingFadeMode;
    int64_t length = Capped(timeManager.ToSamples(lengthTime).GetSamples());
    if (fadeMode == FadeIn)
    {
        if (fadeProgress + length < fade)
            fadeProgress += length;
        else
        {
            fadeMode = pendingFadeMode = FadeSteady;
            fadeProgress = 0;
        }
    }
    else if (fadeMode == FadeOut)
    {
        length = std::max<int64_t>(0, length - o);
        if (fadeProgress + length < fade)
            fadeProgress += length;
        else if (!stopAfterFade)
        {
            // A locate or loop jump: the piece after the jump fades in from its start.
            fadeOffset = 0;
            fadeMode = pendingFadeMode = FadeIn;
            fadeProgress = 0;
        }
        else
        {
            fadeMode = pendingFadeMode = FadeSilent;
            fadeProgress = 0;
        }
    }
}

void Transport::ApplyFade(juce::AudioBuffer<float>& buffer) const
{
    const int n = buffer.getNumSamples();
    if (fadeMode == FadeSilent)
    {
        buffer.clear();
        return;
    }
    if (fadeMode != FadeIn && fadeMode != FadeOut)
        return;
    const int64_t fade = timeManager.GetFadeSamples();
    const int d = (fadeOffset >= 0 && fadeOffset < n) ? static_cast<int>(fadeOffset) : 0;
    const int c = n - d;
    if (fade <= 0)
    {
        if (fadeMode == FadeOut && stopAfterFade)
            buffer.clear(d, c);
        return;
    }
    const int64_t left = std::max<int64_t>(0, fade - fadeProgress);
    const bool completes = fadeProgress + c >= fade;
    const int rampLength = completes ? static_cast<int>(std::min<int64_t>(left, c)) : c;
    const float p0 = static_cast<float>(fadeProgress) / static_cast<float>(fade);
    const float p1 = completes ? 1.0f : static_cast<float>(fadeProgress + c) / static_cast<float>(fade);
    const float startGain = fadeMode == FadeIn ? p0 : 1.0f - p0;
    const float endGain = fadeMode == FadeIn ? p1 : 1.0f - p1;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        if (rampLength > 0)
            buffer.applyGainRamp(ch, d, rampLength, startGain, endGain);
    if (fadeMode == FadeOut && completes && stopAfterFade && d + rampLength < n)
        buffer.clear(d + rampLength, n - d - rampLength);
}
} // namespace pryx
