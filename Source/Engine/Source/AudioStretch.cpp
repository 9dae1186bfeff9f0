#include "Engine/Source/AudioStretch.h"

#include "dsp/AudioStretchSyncCore.h"

#include <cmath>

AudioStretchBase::~AudioStretchBase()
{
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    ResetState();
    core = nullptr;
    inputProvider = nullptr;
}

void AudioStretchBase::ConfigureBuffer(int channels, int size)
{
    int blockLength = 0;
    {
        const std::lock_guard<std::recursive_mutex> lock(stateLock);
        if (core == nullptr)
            return;
        blockLength = core->getStepLength();
    }
    if (channels > 0)
        outputFifo.SetNumChannels(channels);
    if (size < 0)
    {
        outputFifo.Clear();
        outputFifo.Reserve(outputFifo.GetNumChannels(), blockLength);
    }
    else
        outputFifo.Reserve(outputFifo.GetNumChannels(), size);
}

bool AudioStretchBase::ClearSyncPoints()
{
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    if (core == nullptr)
        return false;
    // The core stays: the owner may hand it new points.
    pitchRatio = 1.0f;
    inputProvider = nullptr;
    rangeStart = rangeEnd = 0;
    readState.f = 0;
    syncPoints.clear();
    return true;
}

void AudioStretchBase::Generate(float* out, int64_t frames)
{
    if (core == nullptr || out == nullptr)
        return;
    while (frames > 0)
    {
        const int n = static_cast<int>(std::min<int64_t>(frames, 1 << 30));
        core->generate(out, n);
        out += static_cast<size_t>(n) * static_cast<size_t>(core->getNumChannels());
        frames -= n;
    }
}

bool AudioStretchBase::SetRange(int64_t start, int64_t end)
{
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    if (end < start)
        return false;
    rangeStart = start;
    rangeEnd = end;
    return true;
}

bool AudioStretchBase::SetPosition(int64_t newPosition)
{
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    if (newPosition < 0 || syncPoints.empty() || newPosition > syncPoints.back().timelinePosition)
        return false;
    position = newPosition;
    return core != nullptr;
}

void AudioStretchBase::SetSyncPoints(const std::vector<SyncPoint>& points)
{
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    ResetState();
    AddSyncPoints(points);
}

bool AudioStretchBase::AddSyncPoints(const std::vector<SyncPoint>& points)
{
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    if (syncPoints.empty() && !points.empty()
        && (points.front().sourcePosition != 0 || points.front().timelinePosition != 0))
        syncPoints.push_back(SyncPoint { 0, 0, true, nullptr, false });
    bool appended = false;
    for (const SyncPoint& p : points)
    {
        if (!syncPoints.empty()
            && (p.sourcePosition <= syncPoints.back().sourcePosition
                || p.timelinePosition <= syncPoints.back().timelinePosition))
            continue;
        syncPoints.push_back(p);
        appended = true;
    }
    return appended;
}

void AudioStretchBase::ResetState()
{
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    readState = ReadState();
    syncPoints.clear();
}

bool AudioStretchBase::SetPitch(float semitones)
{
    const double base = semitones >= 0.0f ? 2.0 : 0.5;
    const auto ratio = static_cast<float>(std::pow(base, std::fabs(static_cast<double>(semitones)) / 12.0));
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    if (ratio > 0.0f)
        pitchRatio = ratio;
    return true;
}

bool AudioStretchBase::HasCore() const
{
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    return core != nullptr;
}

std::vector<AudioStretchBase::SyncPoint> AudioStretchBase::GetSyncPoints() const
{
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    return syncPoints;
}

int64_t AudioStretchBase::GetPosition() const
{
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    return position;
}

float AudioStretchBase::GetPitchRatio() const
{
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    return pitchRatio;
}

int64_t AudioStretchBase::GetRangeStart() const
{
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    return rangeStart;
}

int64_t AudioStretchBase::GetRangeEnd() const
{
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    return rangeEnd;
}

// ---- CAudioStretch ------------------------------------------------------------------------------

CAudioStretch::CAudioStretch(int rate, int channels) : sampleRate(rate), channelCount(channels)
{
    core = new AudioStretchSyncCore(rate, channels);
    ConfigureBuffer(channels, -1);
}

CAudioStretch::~CAudioStretch()
{
    AudioStretchSyncCore* owned = nullptr;
    {
        const std::lock_guard<std::recursive_mutex> lock(stateLock);
        owned = core;
        core = nullptr;
    }
    delete owned;
}

void CAudioStretch::SetSampleRate(int rate)
{
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    if (core == nullptr || rate <= 0 || sampleRate <= 0)
        return;
    const double factor = static_cast<double>(rate) / static_cast<double>(sampleRate);
    std::vector<AudioStretchSyncCore::SyncPoint> corePoints = core->getSyncPoints();
    for (auto& p : corePoints)
    {
        p.dstPos = static_cast<int64_t>(static_cast<double>(p.dstPos) * factor);
        p.srcPos = static_cast<int64_t>(static_cast<double>(p.srcPos) * factor);
    }
    for (auto& p : syncPoints)
    {
        p.timelinePosition = static_cast<int64_t>(static_cast<double>(p.timelinePosition) * factor);
        p.sourcePosition = static_cast<int64_t>(static_cast<double>(p.sourcePosition) * factor);
    }
    sampleRate = rate;
    core->initialize(rate, channelCount, windowLength);
    if (corePoints.size() >= 2)
        core->setSyncPoints(corePoints);
    ConfigureBuffer(channelCount, -1);
}

int CAudioStretch::GetSampleRate() const
{
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    return sampleRate;
}

void CAudioStretch::SetInputProvider(IInputProvider* provider)
{
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    inputProvider = provider;
    if (core == nullptr)
        return;
    if (provider == nullptr)
        core->setAudioProviderCallback({});
    else
        core->setAudioProviderCallback(
            [provider](int64_t at, int frames, float* destination) { provider->ReadInput(at, frames, destination); });
}

bool CAudioStretch::SetPosition(int64_t newPosition)
{
    if (!AudioStretchBase::SetPosition(newPosition))
        return false;
    AudioStretchSyncCore* target = nullptr;
    {
        const std::lock_guard<std::recursive_mutex> lock(stateLock);
        target = core;
    }
    if (target != nullptr)
        target->setPosition(newPosition);
    return target != nullptr;
}

void CAudioStretch::SetSyncPoints(const std::vector<SyncPoint>& points)
{
    // The core gets the list as accepted (with the implicit first point, without out-of-order points),
    // so that it never plays a mapping other than the one positions are checked against.
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    AudioStretchBase::SetSyncPoints(points);
    GiveCorePoints(syncPoints);
}

void CAudioStretch::GiveCorePoints(const std::vector<SyncPoint>& points)
{
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    if (core == nullptr)
        return;
    std::vector<AudioStretchSyncCore::SyncPoint> corePoints;
    corePoints.reserve(points.size());
    for (const SyncPoint& p : points)
        // The marker names a clip object, not a pitch: the core's points carry no pitch of their own.
        corePoints.push_back({ p.timelinePosition, p.sourcePosition, p.flag, 0.0, p.secondFlag });
    core->setSyncPoints(corePoints);
}

bool CAudioStretch::SetPitch(float semitones)
{
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    if (core == nullptr)
        return false;
    core->pitchShift = static_cast<double>(semitones);
    return true;
}

int CAudioStretch::GetBlockLength() const
{
    const std::lock_guard<std::recursive_mutex> lock(stateLock);
    return core != nullptr ? core->getStepLength() : 0;
}
