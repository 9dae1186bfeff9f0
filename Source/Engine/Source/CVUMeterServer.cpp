#include "Engine/Source/CVUMeterServer.h"

#include "Engine/Source/CVUMeterClient.h"
#include "Time/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace pryx
{
namespace
{
constexpr int64_t HundredNsPerSecond = 10000000;
constexpr int64_t OneDayIn100Ns = 864000000000;
constexpr int64_t MaxClockSamples = 4503599627370495; // 2^52 - 1
// The history is never written; buffers are sized in pages of the machines we build for.
constexpr int32_t HistoryPageSize = 4096;

uint32_t SampleKindOf(const WaveFormat& format) noexcept
{
    if (format.formatTag == WaveFormat::FormatIeeeFloat && format.bitsPerSample == 32)
        return CVUMeterServer::KindFloat32;
    if (format.formatTag == WaveFormat::FormatIeeeFloat && format.bitsPerSample == 64)
        return CVUMeterServer::KindFloat64;
    return CVUMeterServer::KindInt16;
}

// samples * 10^7 / rate without overflowing for clock values up to 2^52.
int64_t SamplesTo100Ns(int64_t samples, int64_t rate) noexcept
{
    if (rate <= 0)
        return 0;
    return (samples / rate) * HundredNsPerSecond + ((samples % rate) * HundredNsPerSecond) / rate;
}

// Four independent lanes, so the compiler can keep them in vector registers.
bool HasNaN(const float* x, int n) noexcept
{
    int b0 = 0, b1 = 0, b2 = 0, b3 = 0;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        b0 |= x[i] != x[i];
        b1 |= x[i + 1] != x[i + 1];
        b2 |= x[i + 2] != x[i + 2];
        b3 |= x[i + 3] != x[i + 3];
    }
    for (; i < n; ++i)
        b0 |= x[i] != x[i];
    return (b0 | b1 | b2 | b3) != 0;
}

double SumOfSquares(const float* x, int n) noexcept
{
    double p0 = 0.0, p1 = 0.0, p2 = 0.0, p3 = 0.0;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        p0 += double(x[i]) * x[i];
        p1 += double(x[i + 1]) * x[i + 1];
        p2 += double(x[i + 2]) * x[i + 2];
        p3 += double(x[i + 3]) * x[i + 3];
    }
    for (; i < n; ++i)
        p0 += double(x[i]) * x[i];
    return (p0 + p1) + (p2 + p3);
}

// Keeps a NaN once one was seen, so a frame with a NaN sample reports a NaN peak.
inline void MergePeak(float& peak, float value) noexcept
{
    if (std::isnan(peak))
        return;
    if (std::isnan(value) || value > peak)
        peak = value;
}
} // namespace

float GainToDb(float x) noexcept
{
    const float magnitude = std::fabs(x);
    if (magnitude < 1e-30f)
        return VUMeterNoLevel;
    return 20.0f * std::log10(magnitude);
}

CVUMeterServer::CVUMeterServer(int64_t frameLength, int32_t mode, TimeManager* clockToUse)
    : clock(clockToUse), frameLengthMode(mode)
{
    if (mode == LengthInSamples)
        samplesPerFrame = frameLength;
    else
        frameDuration = frameLength;
}

CVUMeterServer::~CVUMeterServer()
{
    std::lock_guard<std::recursive_mutex> reader(readerLock);
    std::lock_guard<std::recursive_mutex> config(configLock);
    StopHistory();
    {
        std::lock_guard<std::recursive_mutex> list(clientListLock);
        for (auto* client : clients)
            client->server = nullptr;
        clients.clear();
        clientCount = 0;
    }
    TearDown();
}

void CVUMeterServer::SetUnclocked()
{
    std::lock_guard<std::recursive_mutex> config(configLock);
    readMode = 1;
}

WaveFormat CVUMeterServer::GetFormat() const
{
    std::lock_guard<std::recursive_mutex> config(configLock);
    return format;
}

int64_t CVUMeterServer::ClockTime() const
{
    if (clock == nullptr)
        return 0;
    const double elapsed = clock->GetElapsed().GetValue();
    const int64_t samples = elapsed > 0.0 ? std::min<int64_t>(static_cast<int64_t>(elapsed), MaxClockSamples) : 0;
    return SamplesTo100Ns(samples, sampleRate.load());
}

void CVUMeterServer::TearDown()
{
    currentFrame.levels.clear();
    latestFrame.levels.clear();
    historyValues.clear();
    ring.reset();
    ringCapacity = 0;
}

void CVUMeterServer::ResetFrame(CVUMeterFrame& frame) noexcept
{
    std::fill(frame.levels.begin(), frame.levels.end(), VUMeterLevel {});
}

pz::Result CVUMeterServer::Allocate()
{
    const int64_t perFrame = samplesPerFrame.load();
    const int64_t capacity = perFrame > 0 ? int64_t(sampleRate.load()) * 4 / perFrame : 0;
    if (capacity < 6 || capacity > std::numeric_limits<int32_t>::max() / 2)
        return pz::Result_Memory;

    const int32_t channels = channelCount.load();
    const size_t spare = (channels % 2 == 1 && channels >= 3) ? 1 : 0;
    const size_t levelCount = static_cast<size_t>(channels) + spare;
    try
    {
        ring = std::make_unique<QMCircBuf<CVUMeterFrame>>(static_cast<int32_t>(capacity));
        for (auto& slot : ring->GetSlots())
            slot.levels.assign(levelCount, VUMeterLevel {});
        currentFrame.levels.assign(levelCount, VUMeterLevel {});
        latestFrame.levels.assign(levelCount, VUMeterLevel {});
        historyValues.assign(static_cast<size_t>(channels), 0);
    }
    catch (const std::bad_alloc&)
    {
        TearDown();
        return pz::Result_Memory;
    }
    ringCapacity = static_cast<int32_t>(capacity);
    return pz::Result_Success;
}

pz::Result CVUMeterServer::SetFormat(const WaveFormat* newFormat)
{
    if (newFormat == nullptr)
        return pz::Result_Param;

    std::lock_guard<std::recursive_mutex> reader(readerLock);
    std::lock_guard<std::recursive_mutex> config(configLock);
    if (*newFormat == format)
    {
        samplesLeft = samplesPerFrame;
        return pz::Result_Success;
    }
    if (newFormat->samplesPerSecond == 0 && newFormat->formatTag != WaveFormat::FormatNone)
        return pz::Result_Param;

    const uint32_t kind = SampleKindOf(*newFormat);
    if (hasFormat && newFormat->channels == channelCount.load() && int32_t(newFormat->samplesPerSecond) == sampleRate.load()
        && newFormat->formatTag == format.formatTag && kind == sampleKind.load())
    {
        format = *newFormat;
        samplesLeft = samplesPerFrame;
        return pz::Result_Success;
    }

    TearDown();
    format = *newFormat;
    hasFormat = newFormat->formatTag != WaveFormat::FormatNone;
    channelCount = newFormat->channels;
    sampleRate = static_cast<int32_t>(newFormat->samplesPerSecond);
    sampleKind = kind;
    bytesPerFrame = static_cast<uint32_t>(std::min<int>(2, newFormat->channels) * newFormat->bitsPerSample / 8);
    if (frameLengthMode == LengthInTime)
    {
        const int64_t duration = frameDuration.load();
        samplesPerFrame = duration < OneDayIn100Ns
                              ? static_cast<int64_t>(double(sampleRate.load()) * double(duration) / double(HundredNsPerSecond))
                              : -1;
    }
    else if (sampleRate.load() > 0)
    {
        frameDuration = samplesPerFrame.load() * HundredNsPerSecond / sampleRate.load();
    }
    recordSize = channelCount.load() * 4;
    historyBufferSize = HistoryPageSize * pagesPerBuffer;
    recordsPerBuffer = recordSize > 0 ? historyBufferSize / recordSize : 0;

    if (!hasFormat)
        return pz::Result_Success;
    if (const auto result = Allocate(); result != pz::Result_Success)
        return result;

    for (auto* client : clients)
        if (const auto result = client->SetFormat(&format); result != pz::Result_Success)
            return result;
    samplesLeft = samplesPerFrame;
    return pz::Result_Success;
}

pz::Result CVUMeterServer::AddSamples(const juce::AudioBuffer<float>& block)
{
    std::unique_lock<std::recursive_mutex> config(configLock, std::try_to_lock);
    if (!config.owns_lock())
    {
        skippedBlocks.fetch_add(1, std::memory_order_relaxed);
        return pz::Result_Success;
    }
    if (!HasReaders() || !hasFormat.load() || ring == nullptr)
        return pz::Result_Success;

    const int n = block.getNumSamples();
    if (firstTime == -1)
    {
        const int64_t now = ClockTime();
        firstTime = now;
        currentFrameTime = now;
        currentFrame.time = now;
    }
    totalSamples.fetch_add(n, std::memory_order_relaxed);
    const int32_t unionNow = unionFlags.load();
    const int64_t perFrame = samplesPerFrame.load();
    if (unionNow == 0 || perFrame <= 0)
        return pz::Result_Success;
    if (samplesLeft <= 0 || samplesLeft > perFrame)
        samplesLeft = perFrame;

    if (!block.hasBeenCleared() && n > 0)
    {
        const bool withRms = (unionNow & FlagRms) != 0;
        int position = 0;
        while (position < n)
        {
            const int piece = static_cast<int>(std::min<int64_t>(n - position, samplesLeft));
            MeasurePiece(block, position, piece, withRms);
            samplesLeft -= piece;
            position += piece;
            if (samplesLeft == 0)
                CompleteFrame();
        }
    }
    else
    {
        // Silence still completes frames on time, so meters fall while nothing plays.
        const int64_t reached = perFrame + n - samplesLeft;
        const int64_t frames = reached / perFrame;
        const int64_t left = samplesLeft;
        for (int64_t k = 0; k < frames; ++k)
            CompleteFrame();
        samplesLeft = frames == 0 ? left - n : perFrame - reached % perFrame;
    }
    return pz::Result_Success;
}

void CVUMeterServer::MeasurePiece(const juce::AudioBuffer<float>& block, int start, int count, bool withRms)
{
    const int channels = std::min({ 2, channelCount.load(), block.getNumChannels(),
                                    static_cast<int>(currentFrame.levels.size()) });
    const uint32_t kind = sampleKind.load();
    for (int c = 0; c < channels; ++c)
    {
        const float* samples = block.getReadPointer(c, start);
        auto& level = currentFrame.levels[static_cast<size_t>(c)];
        float peak = 0.0f;
        double power = 0.0;
        bool sawNaN = false;

        if (kind == KindInt16)
        {
            for (int i = 0; i < count; ++i)
            {
                const float x = samples[i];
                if (std::isnan(x))
                {
                    sawNaN = true;
                    continue;
                }
                const float scaled = std::round(juce::jlimit(-32768.0f, 32767.0f, x * 32767.0f));
                peak = std::max(peak, std::fabs(scaled));
                power += double(scaled) * double(scaled);
            }
        }
        else
        {
            // The largest square is the square of the largest magnitude; the 64-bit kind
            // squares it in double precision.
            const auto range = juce::FloatVectorOperations::findMinAndMax(samples, count);
            const float largest = std::max(-range.getStart(), range.getEnd());
            peak = kind == KindFloat64 ? static_cast<float>(double(largest) * double(largest)) : largest * largest;
            sawNaN = HasNaN(samples, count);
            if (withRms)
                power = SumOfSquares(samples, count);
        }

        MergePeak(level.peak, sawNaN ? std::numeric_limits<float>::quiet_NaN() : peak);
        if (withRms)
            level.power += static_cast<float>(power);
    }
}

void CVUMeterServer::CompleteFrame()
{
    CommitFrame(currentFrame);
    currentFrameTime += frameDuration.load();
    currentFrame.time = currentFrameTime;
    ResetFrame(currentFrame);
    samplesLeft = samplesPerFrame;
}

void CVUMeterServer::CommitFrame(const CVUMeterFrame& frame)
{
    if (unionFlags.load() == 0)
        return;

    // Readers hold the client list only briefly; rather than wait, this frame's contribution
    // to the accumulated levels is given up and counted.
    {
        std::unique_lock<std::recursive_mutex> list(clientListLock, std::try_to_lock);
        if (list.owns_lock())
        {
            for (auto* client : clients)
            {
                const int32_t clientFlags = client->flags.load();
                if (clientFlags == 0)
                    continue;
                const size_t channels = std::min(client->accumulated.size(), frame.levels.size());
                for (size_t j = 0; j < channels; ++j)
                {
                    auto& accumulated = client->accumulated[j];
                    if (frame.levels[j].peak > accumulated.peak)
                    {
                        accumulated.peak = frame.levels[j].peak;
                        client->peakTime = currentFrameTime;
                    }
                    if ((clientFlags & FlagRms) != 0)
                        accumulated.power += frame.levels[j].power;
                }
                client->accumulatedFrames.fetch_add(1, std::memory_order_relaxed);
            }
        }
        else
        {
            droppedFrames.fetch_add(1, std::memory_order_relaxed);
        }
    }

    if (ring == nullptr)
        return;
    if (!ring->Push(frame))
    {
        // Full: nobody read for the ring's four seconds. The oldest frame makes room, which
        // only the reader may touch, so this is done only when no reader is at work.
        std::unique_lock<std::recursive_mutex> reader(readerLock, std::try_to_lock);
        if (reader.owns_lock())
        {
            ring->Pop();
            ring->Push(frame);
        }
        else
        {
            droppedFrames.fetch_add(1, std::memory_order_relaxed);
        }
    }
    framesCommitted.fetch_add(1, std::memory_order_relaxed);
}

pz::Result CVUMeterServer::CreateClient(CVUMeterClient** out)
{
    if (out == nullptr)
        return pz::Result_Param;
    *out = nullptr;
    auto client = std::make_unique<CVUMeterClient>(this);

    std::lock_guard<std::recursive_mutex> config(configLock);
    if (hasFormat.load())
    {
        if (const auto result = client->SetFormat(&format); result != pz::Result_Success)
        {
            client->server = nullptr;
            return result;
        }
    }
    {
        std::lock_guard<std::recursive_mutex> list(clientListLock);
        clients.push_back(client.get());
        clientCount = static_cast<int32_t>(clients.size());
    }
    *out = client.release();
    return pz::Result_Success;
}

pz::Result CVUMeterServer::ReleaseClient(CVUMeterClient* client)
{
    if (client == nullptr)
        return pz::Result_Param;

    std::lock_guard<std::recursive_mutex> reader(readerLock);
    std::lock_guard<std::recursive_mutex> config(configLock);
    {
        std::lock_guard<std::recursive_mutex> list(clientListLock);
        clients.erase(std::remove(clients.begin(), clients.end(), client), clients.end());
        clientCount = static_cast<int32_t>(clients.size());
    }
    UpdateFlags();

    pz::Result result = pz::Result_Success;
    if (clients.empty() || !hasFormat.load() || unionFlags.load() == 0)
        result = Reset();
    client->server = nullptr;
    return result;
}

pz::Result CVUMeterServer::Reset()
{
    if (!hasFormat.load())
        return pz::Result_Error;

    std::lock_guard<std::recursive_mutex> reader(readerLock);
    std::lock_guard<std::recursive_mutex> config(configLock);
    framesCommitted = 0;
    if (ring != nullptr)
        ring->Clear();
    firstTime = -1;
    currentFrameTime = 0;
    totalSamples = 0;
    samplesLeft = samplesPerFrame;
    // The list only changes under the configuration lock, which is held here.
    for (auto* client : clients)
        if (const auto result = client->ResetLevels(); result != pz::Result_Success)
            return result;
    currentFrame.time = -1;
    latestFrame.time = -1;
    ResetFrame(currentFrame);
    ResetFrame(latestFrame);
    return pz::Result_Success;
}

pz::Result CVUMeterServer::ResetAccumulated()
{
    std::lock_guard<std::recursive_mutex> config(configLock);
    for (auto* client : clients)
        if (const auto result = client->ResetAccumulated(); result != pz::Result_Success)
            return result;
    return pz::Result_Success;
}

void CVUMeterServer::UpdateFlags()
{
    std::lock_guard<std::recursive_mutex> list(clientListLock);
    int32_t combined = (historyActive && historyRecording.load() != 0) ? 1 : 0;
    for (const auto* client : clients)
        combined |= client->flags.load();
    unionFlags = combined;
}

pz::Result CVUMeterServer::SetSourceChannel(int32_t channel)
{
    if (channel >= channelCount.load())
        return pz::Result_Param;
    sourceChannel = channel < 0 ? -1 : channel;
    return pz::Result_Success;
}

pz::Result CVUMeterServer::ReadFrames(int64_t* lastTime, int32_t count, VUMeterLevel* out)
{
    if (out == nullptr || lastTime == nullptr)
        return pz::Result_Param;

    std::lock_guard<std::recursive_mutex> reader(readerLock);
    const bool unclocked = IsUnclocked();
    int64_t now = 0;
    if (!unclocked)
    {
        now = ClockTime();
        if (*lastTime == -1)
            *lastTime = now;
    }

    if (HasReaders() && hasFormat.load() && unionFlags.load() != 0)
    {
        if (ring == nullptr)
            return pz::Result_Error;

        const int64_t duration = frameDuration.load();
        const int32_t source = sourceChannel.load();
        std::lock_guard<std::recursive_mutex> list(clientListLock);
        for (int32_t visited = ring->GetCount(); visited > 0; --visited)
        {
            const CVUMeterFrame& frame = ring->Front();
            const int64_t end = frame.time + duration;
            if (!unclocked && end >= now)
            {
                // Still running: shown, not consumed; frames behind it are later still.
                if (frame.time <= *lastTime)
                    latestFrame = frame;
                break;
            }

            for (auto* client : clients)
            {
                if (client->lastReadTime > end)
                    continue;
                const size_t channels = std::min(client->pendingPeaks.size(), frame.levels.size());
                for (size_t j = 0; j < channels; ++j)
                {
                    const size_t from = (source >= 0 && size_t(source) < frame.levels.size()) ? size_t(source) : j;
                    auto& pending = client->pendingPeaks[j].peak;
                    pending = std::max(pending, frame.levels[from].peak);
                }
            }
            if (unclocked)
                *lastTime = frame.time;
            latestFrame = frame;
            ring->Pop();
        }
    }

    const int32_t channels = std::min<int32_t>(channelCount.load(), static_cast<int32_t>(latestFrame.levels.size()));
    for (int32_t k = 0; k < count; ++k)
        out[k] = k < channels ? latestFrame.levels[static_cast<size_t>(k)] : VUMeterLevel {};
    return pz::Result_Success;
}

pz::Result CVUMeterServer::ConvertToDb(CVUMeterClient* client, VUMeterLevel* level, bool accumulated)
{
    if (client == nullptr || level == nullptr)
        return pz::Result_Param;

    const int64_t perFrame = samplesPerFrame.load();
    const int64_t n = accumulated ? client->accumulatedFrames.load() * perFrame : perFrame;
    const int32_t clientFlags = client->flags.load();
    // Squared values halve in dB; "no level" stays the marker.
    const auto halfDb = [](float x) {
        const float db = GainToDb(x);
        return db == VUMeterNoLevel ? VUMeterNoLevel : db * 0.5f;
    };

    if (sampleKind.load() != KindInt16)
    {
        level->peak = halfDb(level->peak);
        level->hold = (clientFlags & FlagHold) != 0 ? halfDb(level->hold) : level->peak;
        if ((clientFlags & FlagRms) != 0)
            level->power = n == 0 ? VUMeterNoLevel : halfDb(static_cast<float>(double(level->power) / double(n)));
    }
    else
    {
        level->peak = GainToDb(level->peak / 32767.0f);
        level->hold = (clientFlags & FlagHold) != 0 ? GainToDb(level->hold / 32767.0f) : level->peak;
        if ((clientFlags & FlagRms) != 0)
        {
            const float d = static_cast<float>(n) * 1.0736763e9f;
            level->power = d == 0.0f ? VUMeterNoLevel : halfDb(level->power / d);
        }
    }
    return pz::Result_Success;
}

// ---------------------------------------------------------------------------------------------
// History

pz::Result CVUMeterServer::StartHistory(uint32_t bufferCount, int32_t pages, int32_t lengthInFrames, const char* folder)
{
    if (historyActive)
        return pz::Result_Success;
    if (folder == nullptr)
        return pz::Result_Param;

    pagesPerBuffer = pages;
    historyLength = lengthInFrames;
    const std::string newPath = std::string(folder) + HistoryFileName;
    const juce::String path(juce::CharPointer_UTF8(newPath.c_str()));
    const juce::File newFile = juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
    // A previous history's file goes, but never the one this start is about to use.
    if (historyFile != juce::File() && historyFile != newFile && historyFile.existsAsFile())
        historyFile.deleteFile();

    historyPath = newPath;
    historyFile = newFile;
    if (historyFile == juce::File() || !historyFile.existsAsFile())
        return pz::Result_NotFound;

    historyBufferSize = HistoryPageSize * std::max(0, pagesPerBuffer);
    recordSize = channelCount.load() * 4;
    recordsPerBuffer = recordSize > 0 ? historyBufferSize / recordSize : 0;
    const auto size = static_cast<size_t>(historyBufferSize);
    for (auto& buffer : historyBuffers)
    {
        buffer.reset(new (std::nothrow) uint8_t[size]());
        if (buffer == nullptr)
        {
            historyBuffers[0].reset();
            historyBuffers[1].reset();
            return pz::Result_Memory;
        }
    }
    historyPages.clear();
    for (uint32_t i = 0; i < bufferCount; ++i)
    {
        HistoryPage page;
        page.data.reset(new (std::nothrow) uint8_t[size]());
        if (page.data != nullptr)
            historyPages.push_back(std::move(page));
    }
    historyWrite = historyBuffers[0].get();
    historyValues.assign(static_cast<size_t>(channelCount.load()), 0);

    std::lock_guard<std::recursive_mutex> history(historyLock);
    historyActive = true;
    return pz::Result_Success;
}

pz::Result CVUMeterServer::StopHistory()
{
    std::lock_guard<std::recursive_mutex> history(historyLock);
    if (!historyActive)
        return pz::Result_Success;
    historyActive = false;
    historyRecording = 0;
    if (!historyPath.empty() && historyFile != juce::File())
        historyFile.deleteFile();
    historyPages.clear();
    historyBuffers[0].reset();
    historyBuffers[1].reset();
    historyWrite = nullptr;
    return pz::Result_Success;
}

pz::Result CVUMeterServer::GetChannelCount(int32_t* channels)
{
    if (channels == nullptr)
        return pz::Result_Param;
    *channels = channelCount.load();
    return pz::Result_Success;
}

pz::Result CVUMeterServer::GetHistoryDuration(int64_t* duration)
{
    if (duration == nullptr)
        return pz::Result_Param;
    *duration = int64_t(historyLength) * frameDuration.load();
    return pz::Result_Success;
}

pz::Result CVUMeterServer::GetHistoryData(void** data)
{
    if (data == nullptr)
        return pz::Result_Param;
    *data = nullptr;
    return pz::Result_Success;
}

pz::Result CVUMeterServer::GetPagesPerBuffer(int32_t* pages)
{
    if (pages == nullptr)
        return pz::Result_Param;
    *pages = pagesPerBuffer;
    return pz::Result_Success;
}
} // namespace pryx
