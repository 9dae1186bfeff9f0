#include "Engine/Source/CVUMeterClient.h"

#include <algorithm>
#include <cmath>

namespace pryx
{
namespace
{
constexpr float BallisticsFloor = 1.4125e-5f; // -97 dB
constexpr float FloatOverLevel = 0.998849f;
constexpr float Int16OverLevel = 32729.285f;
constexpr float Ln10 = 2.30258509f;
constexpr int LockAttempts = 5;

VUMeterLevel NoLevel() noexcept { return { VUMeterNoLevel, VUMeterNoLevel, VUMeterNoLevel }; }

template <typename Mutex>
std::unique_lock<Mutex> TryLockRepeatedly(Mutex& mutex, int attempts)
{
    std::unique_lock<Mutex> lock(mutex, std::defer_lock);
    for (int i = 0; i < attempts && !lock.owns_lock(); ++i)
        lock.try_lock();
    return lock;
}
} // namespace

CVUMeterClient::CVUMeterClient(CVUMeterServer* owner)
    : server(owner), creationTime(juce::Time::currentTimeMillis())
{
}

CVUMeterClient::~CVUMeterClient()
{
    if (auto* owner = server.load())
        owner->ReleaseClient(this);
    ReleaseChannels();
}

void CVUMeterClient::SetDisplayClock(std::function<uint32_t()> clock)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    displayClock = std::move(clock);
}

uint32_t CVUMeterClient::Now() const
{
    if (displayClock)
        return displayClock();
    return static_cast<uint32_t>(juce::Time::currentTimeMillis() - creationTime);
}

pz::Result CVUMeterClient::SetFlags(int32_t newFlags)
{
    flags = newFlags;
    if (auto* owner = server.load())
        owner->UpdateFlags();
    return pz::Result_Success;
}

pz::Result CVUMeterClient::GetFlags(int32_t* out)
{
    if (out == nullptr)
        return pz::Result_Param;
    *out = flags.load();
    return pz::Result_Success;
}

pz::Result CVUMeterClient::SetChangeThreshold(float dB)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (server.load() == nullptr)
        return pz::Result_Error;
    changeThreshold = dB == VUMeterNoLevel ? 0.0f : std::pow(10.0f, dB / 20.0f);
    return pz::Result_Success;
}

pz::Result CVUMeterClient::GetChangeThreshold(float* dB)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (server.load() == nullptr)
        return pz::Result_Error;
    if (dB == nullptr)
        return pz::Result_Param;
    *dB = GainToDb(changeThreshold);
    return pz::Result_Success;
}

pz::Result CVUMeterClient::SetHoldTime(int32_t ms)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    holdTime = static_cast<uint32_t>(std::max(0, ms));
    return pz::Result_Success;
}

pz::Result CVUMeterClient::SetHoldDecay(int32_t msPerDb)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    holdDecay = msPerDb;
    holdCutOff = msPerDb * 96 + 1;
    return pz::Result_Success;
}

pz::Result CVUMeterClient::SetPeakBallistics(uint32_t attackMs, uint32_t releaseMs)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    peakAttack = static_cast<float>(attackMs) / Ln10;
    peakRelease = static_cast<float>(releaseMs) / Ln10;
    return pz::Result_Success;
}

pz::Result CVUMeterClient::SetRmsBallistics(uint32_t attackMs, uint32_t releaseMs)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    rmsAttack = static_cast<float>(attackMs) / Ln10;
    rmsRelease = static_cast<float>(releaseMs) / Ln10;
    return pz::Result_Success;
}

pz::Result CVUMeterClient::GetFormat(WaveFormat* out)
{
    std::unique_lock<std::recursive_mutex> guard(lock, std::try_to_lock);
    if (!guard.owns_lock())
        return pz::Result_Error;
    if (out == nullptr)
        return pz::Result_Param;
    if (format.formatTag == WaveFormat::FormatNone)
        return pz::Result_Error;
    *out = format;
    return pz::Result_Success;
}

void CVUMeterClient::BallisticsStep(int k, uint32_t now, VUMeterLevel& level)
{
    auto& state = ballistics[static_cast<size_t>(k)];
    const auto dt = static_cast<float>(now - state.time);
    const int32_t current = flags.load();

    // One-pole smoothing in linear amplitude; moving while a step is still under way.
    const auto step = [dt](float& valueDb, float& linear, float attack, float release) {
        const float target = std::max(BallisticsFloor, std::pow(10.0f, valueDb / 20.0f));
        const float from = std::max(BallisticsFloor, linear);
        const float gap = target - from;
        const float tau = gap >= 0.0f ? attack : release;
        float a = (tau > dt && tau != 0.0f) ? 1.0f - 1.0f / std::pow(2.7182817f, dt / tau) : 1.0f;
        a = std::min(a, 1.0f);
        linear = from + a * gap;
        valueDb = 20.0f * std::log10(linear);
        return a < 1.0f;
    };

    if ((current & CVUMeterServer::FlagRms) != 0)
        state.rmsMoving = step(level.power, state.rmsState, rmsAttack, rmsRelease);
    if ((current & CVUMeterServer::FlagPeak) != 0)
        state.peakMoving = step(level.peak, state.peakState, peakAttack, peakRelease);
    state.time = now;
}

void CVUMeterClient::HoldStep(int k, uint32_t now, VUMeterLevel& level)
{
    const auto index = static_cast<size_t>(k);
    if ((flags.load() & CVUMeterServer::FlagHold) == 0)
    {
        level.hold = accumulatedOutput[index].peak;
        return;
    }

    auto& record = holds[index];
    if (level.peak + 0.1f >= displayed[index].hold)
    {
        level.hold = level.peak;
        record = { level.peak, now };
        return;
    }
    const uint32_t elapsed = now - record.time;
    if (elapsed <= holdTime)
        level.hold = displayed[index].hold;
    else if (static_cast<int64_t>(elapsed) > holdCutOff)
        level.hold = VUMeterNoLevel;
    else
        level.hold = std::max(record.value - static_cast<float>(elapsed - holdTime) / static_cast<float>(std::max(1, holdDecay)),
                              VUMeterNoLevel);
}

pz::Result CVUMeterClient::GetLevels(int32_t count, VUMeterLevel* out)
{
    CVUMeterServer* owner = server.load();
    if (owner == nullptr)
        return pz::Result_Error;
    if (out == nullptr)
        return pz::Result_Param;
    if (!owner->HasReaders() || !owner->HasFormat() || count > channelCount.load())
    {
        std::fill(out, out + std::max(0, count), NoLevel());
        return pz::Result_Success;
    }

    std::unique_lock<std::recursive_mutex> reader(owner->readerLock, std::try_to_lock);
    if (!reader.owns_lock())
        return pz::Result_Success;
    std::unique_lock<std::recursive_mutex> guard(lock, std::try_to_lock);
    if (!guard.owns_lock())
        return pz::Result_Success;
    const int32_t current = flags.load();
    if (current == 0)
        return pz::Result_Success;

    int64_t lastTime = -1;
    if (const auto result = owner->ReadFrames(&lastTime, count, out); result != pz::Result_Success)
        return result;

    const uint32_t now = Now();
    const int32_t source = owner->GetSourceChannel();
    const bool sourceValid = source >= 0 && source < std::min(count, channelCount.load());
    const VUMeterLevel sourceLevel = sourceValid ? out[source] : VUMeterLevel {};
    const bool isInt16 = owner->GetSampleKind() == CVUMeterServer::KindInt16;
    const float overLevel = isInt16 ? Int16OverLevel : FloatOverLevel;
    const float limit = isInt16 ? changeThreshold * 32767.0f : changeThreshold * changeThreshold;
    const auto perFrame = static_cast<float>(std::max<int64_t>(1, owner->GetSamplesPerFrame()));

    for (int32_t k = 0; k < count; ++k)
    {
        const auto index = static_cast<size_t>(k);
        VUMeterLevel level = (sourceValid && source != k) ? sourceLevel : out[k];

        auto& pending = pendingPeaks[index].peak;
        if (std::isnan(level.peak))
            level.peak = 8.0f;
        else
            level.peak = std::max(level.peak, pending);
        pending = FLT_MIN;

        const auto& rawLevel = raw[index];
        const bool unchanged = changeThreshold == 0.0f
                                   ? (level.peak == rawLevel.peak && level.power == rawLevel.power)
                                   : (std::fabs(level.peak - rawLevel.peak) <= limit
                                      && std::fabs(level.power - rawLevel.power) / perFrame <= limit);
        const bool over = level.peak > overLevel || level.power > overLevel;
        const auto& state = ballistics[index];

        if (!state.peakMoving && !state.rmsMoving && !over && unchanged)
        {
            level = displayed[index];
            HoldStep(k, now, level);
            ballistics[index].time = now;
        }
        else
        {
            raw[index] = level;
            owner->ConvertToDb(this, &level, false);
            BallisticsStep(k, now, level);
            HoldStep(k, now, level);
            displayed[index] = level;
        }
        out[k] = level;
    }
    lastReadTime = lastTime;
    return pz::Result_Success;
}

pz::Result CVUMeterClient::GetAccumulatedLevels(int32_t count, VUMeterLevel* out)
{
    CVUMeterServer* owner = server.load();
    if (owner == nullptr)
        return pz::Result_Error;
    if (out == nullptr)
        return pz::Result_Param;
    if (flags.load() == 0)
        return pz::Result_Success;
    if (!owner->HasReaders() || !owner->HasFormat())
    {
        std::fill(out, out + std::max(0, count), NoLevel());
        return pz::Result_Success;
    }

    auto guard = TryLockRepeatedly(lock, LockAttempts);
    if (!guard.owns_lock())
        return pz::Result_Success;
    // The audio thread adds to the accumulated levels under the client list.
    auto list = TryLockRepeatedly(owner->clientListLock, LockAttempts);
    if (!list.owns_lock())
        return pz::Result_Success;

    const int32_t channels = std::min<int32_t>(channelCount.load(), static_cast<int32_t>(accumulated.size()));
    const int32_t source = owner->GetSourceChannel();
    for (int32_t k = 0; k < count; ++k)
    {
        if (k >= channels)
        {
            out[k] = NoLevel();
            continue;
        }
        const int32_t from = (source >= 0 && source < channels && source != k) ? source : k;
        auto& level = accumulatedOutput[static_cast<size_t>(k)];
        level = accumulated[static_cast<size_t>(from)];
        if (const auto result = owner->ConvertToDb(this, &level, true); result != pz::Result_Success)
            return result;
        out[k] = level;
    }
    return pz::Result_Success;
}

pz::Result CVUMeterClient::GetPeakTime(int64_t* time)
{
    if (time == nullptr)
        return pz::Result_Param;
    const int64_t value = peakTime.load();
    if (value < 0)
        return pz::Result_OutOfRange;
    *time = value;
    return pz::Result_Success;
}

pz::Result CVUMeterClient::ResetLevels()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    lastReadTime = -1;
    std::unique_lock<std::recursive_mutex> list;
    if (auto* owner = server.load())
        list = std::unique_lock<std::recursive_mutex>(owner->clientListLock);
    accumulatedFrames = 0;
    for (size_t k = 0; k < raw.size(); ++k)
    {
        raw[k].peak = FLT_MIN;
        raw[k].power = FLT_MIN;
        pendingPeaks[k].peak = FLT_MIN;
        displayed[k] = NoLevel();
        ballistics[k].rmsState = FLT_MIN;
        ballistics[k].peakState = FLT_MIN;
    }
    return pz::Result_Success;
}

pz::Result CVUMeterClient::ResetAccumulated()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    std::unique_lock<std::recursive_mutex> list;
    if (auto* owner = server.load())
        list = std::unique_lock<std::recursive_mutex>(owner->clientListLock);
    for (size_t k = 0; k < accumulated.size(); ++k)
    {
        accumulated[k].peak = FLT_MIN;
        accumulated[k].power = 0.0f;
        accumulatedOutput[k].peak = VUMeterNoLevel;
    }
    peakTime = -1;
    return pz::Result_Success;
}

pz::Result CVUMeterClient::AddListener(IVUMeter::Listener* listener)
{
    if (listener == nullptr)
        return pz::Result_Param;
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
    return pz::Result_Success;
}

pz::Result CVUMeterClient::RemoveListener(IVUMeter::Listener* listener)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    return pz::Result_Success;
}

void CVUMeterClient::OnAudioDeviceAboutToStart(IDeviceManager*) { ResetLevels(); }

void CVUMeterClient::OnAudioDeviceStopped(IDeviceManager*) { ResetLevels(); }

pz::Result CVUMeterClient::SetFormat(const WaveFormat* newFormat)
{
    if (newFormat == nullptr)
        return pz::Result_Param;
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (*newFormat == format)
        return pz::Result_Success;
    format = *newFormat;
    if (newFormat->channels == channelCount.load())
        return pz::Result_Success;

    ReleaseChannels();
    channelCount = newFormat->channels;
    const auto toTell = listeners;
    for (auto* listener : toTell)
        listener->ChannelCountChanged(newFormat->channels);
    return AllocateChannels();
}

pz::Result CVUMeterClient::AllocateChannels()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    {
        std::unique_lock<std::recursive_mutex> list;
        if (auto* owner = server.load())
            list = std::unique_lock<std::recursive_mutex>(owner->clientListLock);
        const auto channels = static_cast<size_t>(std::max(0, channelCount.load()));
        try
        {
            raw.assign(channels, VUMeterLevel {});
            displayed.assign(channels, VUMeterLevel {});
            accumulated.assign(channels, VUMeterLevel {});
            accumulatedOutput.assign(channels, VUMeterLevel {});
            pendingPeaks.assign(channels, VUMeterLevel {});
            ballistics.assign(channels, VUMeterBallistics {});
            holds.assign(channels, VUMeterHold {});
        }
        catch (const std::bad_alloc&)
        {
            return pz::Result_Error;
        }
    }
    ResetLevels();
    ResetAccumulated();
    return pz::Result_Success;
}

pz::Result CVUMeterClient::ReleaseChannels()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    std::unique_lock<std::recursive_mutex> list;
    if (auto* owner = server.load())
        list = std::unique_lock<std::recursive_mutex>(owner->clientListLock);
    raw.clear();
    displayed.clear();
    accumulated.clear();
    accumulatedOutput.clear();
    pendingPeaks.clear();
    ballistics.clear();
    holds.clear();
    peakTime = -1;
    return pz::Result_Success;
}
} // namespace pryx
