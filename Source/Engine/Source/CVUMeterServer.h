#pragma once

// The level meter of one meter point. The audio thread feeds every rendered block; the server
// cuts the stream into fixed-length frames and measures per channel the peak and the sum of
// squares of each frame. Views read it through clients of their own (CVUMeterClient.h).
//
// Threads: AddSamples runs on the audio thread and never waits: it only try-locks, and a block
// whose lock is busy is skipped and counted. Configuration (SetFormat, Reset, CreateClient,
// ReleaseClient) runs where the graph changes. Clients read with single lock attempts.
// Locks nest: reader lock, configuration lock, a client's own lock, client-list lock, history
// lock.
#include "Engine/Source/WaveFormat.h"
#include "PryxShared/Utils/Result.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pryx
{
class TimeManager;
class CVUMeterClient;

// One channel's level. In frames: peak is the largest squared sample (float kinds) or the
// largest absolute sample (16-bit kind), power the sum of squared samples. In client output all
// three are dB, with -1e30 for "no level".
struct VUMeterLevel
{
    float peak = FLT_MIN;
    float power = 0.0f;
    float hold = FLT_MIN;
};

// -1e30 for |x| below 1e-30, else 20 log10 |x|.
float GainToDb(float x) noexcept;

constexpr float VUMeterNoLevel = -1e30f;

class CVUMeterFrame
{
public:
    // Start of the frame in 100-ns units; -1 for a frame never stamped.
    int64_t time = -1;
    std::vector<VUMeterLevel> levels;
};

// A fixed ring of frames with one producer and one consumer; indices and count are atomic.
// Storage is sized up front so pushes copy into existing slots and never allocate.
template <typename T>
class QMCircBuf
{
public:
    explicit QMCircBuf(int32_t capacity)
    {
        slots.reserve(static_cast<size_t>(capacity) * 2);
        slots.resize(static_cast<size_t>(capacity));
    }

    int32_t GetSize() const noexcept { return static_cast<int32_t>(slots.size()); }
    int32_t GetCount() const noexcept { return count.load(std::memory_order_acquire); }
    bool IsFull() const noexcept { return GetCount() >= GetSize(); }

    // Producer: false when full.
    bool Push(const T& item)
    {
        if (slots.empty() || IsFull())
            return false;
        const int32_t w = writeIndex.load(std::memory_order_relaxed);
        slots[static_cast<size_t>(w)] = item;
        writeIndex.store((w + 1) % GetSize(), std::memory_order_relaxed);
        count.fetch_add(1, std::memory_order_release);
        return true;
    }

    // Consumer: the oldest item; only while GetCount() > 0.
    const T& Front() const noexcept { return slots[static_cast<size_t>(readIndex.load(std::memory_order_relaxed))]; }
    // Consumer: drops the oldest item.
    void Pop() noexcept
    {
        if (GetCount() <= 0)
            return;
        readIndex.store((readIndex.load(std::memory_order_relaxed) + 1) % GetSize(), std::memory_order_relaxed);
        count.fetch_sub(1, std::memory_order_release);
    }

    // Every slot, for set-up while neither side runs.
    std::vector<T>& GetSlots() noexcept { return slots; }
    // Only while neither side runs.
    void Clear() noexcept
    {
        readIndex.store(0);
        writeIndex.store(0);
        count.store(0);
    }

private:
    std::vector<T> slots;
    std::atomic<int32_t> readIndex { 0 };
    std::atomic<int32_t> writeIndex { 0 };
    std::atomic<int32_t> count { 0 };
};

class IVUMeterHistory
{
public:
    virtual ~IVUMeterHistory() = default;
    // folder ends with its separator; the history file is folder + "mhist.tmp" and must exist.
    virtual pz::Result StartHistory(uint32_t bufferCount, int32_t pagesPerBuffer, int32_t lengthInFrames,
                                    const char* folder) = 0;
    virtual pz::Result StopHistory() = 0;
    virtual pz::Result GetChannelCount(int32_t* channels) = 0;
    // History length in frames times the frame duration (100-ns units).
    virtual pz::Result GetHistoryDuration(int64_t* duration) = 0;
    virtual pz::Result GetHistoryData(void** data) = 0;
    virtual pz::Result GetPagesPerBuffer(int32_t* pages) = 0;
};

class CVUMeterServer final : public IVUMeterHistory
{
public:
    // Client flag bits.
    static constexpr int32_t FlagPeak = 1;
    static constexpr int32_t FlagRms = 2;
    static constexpr int32_t FlagHold = 4;

    // Frame length modes.
    static constexpr int32_t LengthInSamples = 1;
    static constexpr int32_t LengthInTime = 2; // 100-ns units

    // Sample kinds derived from the format.
    static constexpr uint32_t KindInt16 = 0;
    static constexpr uint32_t KindFloat32 = 1;
    static constexpr uint32_t KindFloat64 = 2;

    static constexpr const char* HistoryFileName = "mhist.tmp";

    // Processors use (400000, LengthInTime, engine time manager): frames of 40 ms. The clock
    // stamps the first frame after each reset; it may be null (time 0).
    CVUMeterServer(int64_t frameLength, int32_t frameLengthMode, TimeManager* clock);
    ~CVUMeterServer() override;
    CVUMeterServer(const CVUMeterServer&) = delete;
    CVUMeterServer& operator=(const CVUMeterServer&) = delete;

    // Frames are consumed by every read, regardless of the clock.
    void SetUnclocked();
    bool IsUnclocked() const noexcept { return readMode.load() == 1; }

    // 4 for null. Resizes the frame ring (about four seconds of frames) and hands the format to
    // every client; 5 when the frame length leaves fewer than 6 frames in four seconds.
    pz::Result SetFormat(const WaveFormat* format);
    // Copy of the current format; tag 0 while none is set.
    WaveFormat GetFormat() const;
    bool HasFormat() const noexcept { return hasFormat.load(); }

    // Audio thread. Never waits and never allocates: with the configuration busy the block is
    // not measured (GetSkippedBlockCount counts it).
    pz::Result AddSamples(const juce::AudioBuffer<float>& block);

    // True when fed blocks are measured at all: a client exists and a format is set.
    bool IsInUse() const noexcept { return clientCount.load() > 0 && hasFormat.load(); }

    // 4 for null out. The caller owns the client; it stays bound until ReleaseClient or until
    // this server is destroyed.
    pz::Result CreateClient(CVUMeterClient** out);
    // 4 for null. Resets the server when it has no client left, no format, or no flags set.
    pz::Result ReleaseClient(CVUMeterClient* client);

    // Back to the state before the first block; every client's display state too. 1 without
    // a format.
    pz::Result Reset();
    // Every client's accumulated levels (held peaks, long-term means).
    pz::Result ResetAccumulated();
    void UpdateFlags();
    int32_t GetUnionFlags() const noexcept { return unionFlags.load(); }

    // -1 switches it off (every channel shows itself); 4 when not below the channel count.
    pz::Result SetSourceChannel(int32_t channel);
    int32_t GetSourceChannel() const noexcept { return sourceChannel.load(); }

    // Used by clients.
    pz::Result ReadFrames(int64_t* lastTime, int32_t count, VUMeterLevel* out);
    pz::Result ConvertToDb(CVUMeterClient* client, VUMeterLevel* level, bool accumulated);

    int64_t GetSamplesPerFrame() const noexcept { return samplesPerFrame.load(); }
    int64_t GetFrameDuration() const noexcept { return frameDuration.load(); }
    int32_t GetRingCapacity() const noexcept { return ringCapacity.load(); }
    int32_t GetNumChannels() const noexcept { return channelCount.load(); }
    uint32_t GetSampleKind() const noexcept { return sampleKind.load(); }
    int64_t GetFramesCommitted() const noexcept { return framesCommitted.load(); }
    int64_t GetTotalSamples() const noexcept { return totalSamples.load(); }
    // Blocks not measured because configuration held the lock.
    int64_t GetSkippedBlockCount() const noexcept { return skippedBlocks.load(); }
    // Frames whose client accumulation or ring slot was given up because a reader held a lock.
    int64_t GetDroppedFrameCount() const noexcept { return droppedFrames.load(); }

    // IVUMeterHistory
    pz::Result StartHistory(uint32_t bufferCount, int32_t pagesPerBuffer, int32_t lengthInFrames,
                            const char* folder) override;
    pz::Result StopHistory() override;
    pz::Result GetChannelCount(int32_t* channels) override;
    pz::Result GetHistoryDuration(int64_t* duration) override;
    pz::Result GetHistoryData(void** data) override;
    pz::Result GetPagesPerBuffer(int32_t* pages) override;
    bool IsHistoryActive() const noexcept { return historyActive; }

private:
    friend class CVUMeterClient;

    int64_t ClockTime() const;
    void MeasurePiece(const juce::AudioBuffer<float>& block, int start, int count, bool withRms);
    void CompleteFrame();
    void CommitFrame(const CVUMeterFrame& frame);
    void TearDown();
    pz::Result Allocate();
    void ResetFrame(CVUMeterFrame& frame) noexcept;
    bool HasReaders() const noexcept { return clientCount.load() > 0 || historyRecording.load() != 0; }

    TimeManager* clock = nullptr;
    mutable std::recursive_mutex readerLock;
    mutable std::recursive_mutex configLock;
    mutable std::recursive_mutex clientListLock;
    std::vector<CVUMeterClient*> clients;
    std::atomic<int32_t> clientCount { 0 };
    WaveFormat format;
    std::atomic<bool> hasFormat { false };
    std::atomic<int32_t> unionFlags { 0 };
    std::atomic<int64_t> samplesPerFrame { 0 };
    int32_t frameLengthMode = LengthInTime;
    std::atomic<int32_t> readMode { 0 };
    std::atomic<int64_t> frameDuration { 0 };
    std::atomic<int32_t> sourceChannel { -1 };
    std::unique_ptr<QMCircBuf<CVUMeterFrame>> ring;
    std::atomic<int32_t> ringCapacity { 0 };
    int64_t firstTime = -1;
    int64_t currentFrameTime = 0;
    std::atomic<int64_t> totalSamples { 0 };
    int64_t samplesLeft = 0;
    std::atomic<int64_t> framesCommitted { 0 };
    std::atomic<int32_t> channelCount { 0 };
    std::atomic<int32_t> sampleRate { 0 };
    uint32_t bytesPerFrame = 0;
    std::atomic<uint32_t> sampleKind { KindFloat32 };
    CVUMeterFrame currentFrame;
    CVUMeterFrame latestFrame;
    std::atomic<int64_t> skippedBlocks { 0 };
    std::atomic<int64_t> droppedFrames { 0 };

    // History: allocated by StartHistory, never recorded into (the switch stays off).
    struct HistoryPage
    {
        std::unique_ptr<uint8_t[]> data;
        int64_t frame = -1;
    };
    int32_t pagesPerBuffer = 4;
    std::vector<int32_t> historyValues;
    int32_t historyLength = 1;
    juce::File historyFile;
    std::string historyPath;
    bool historyActive = false;
    int32_t historyBufferSize = 0;
    int32_t recordsPerBuffer = 0;
    int32_t recordSize = 0;
    std::unique_ptr<uint8_t[]> historyBuffers[2];
    uint8_t* historyWrite = nullptr;
    std::vector<HistoryPage> historyPages;
    std::atomic<int32_t> historyRecording { 0 };
    std::recursive_mutex historyLock;
};
} // namespace pryx
