#pragma once

#include "core/Result.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Receives the blocks of an excerpt read by WavReader::read: 16-bit little-endian interleaved samples and the
// block's start time in seconds.
class WavBlockConsumer
{
public:
    virtual ~WavBlockConsumer() = default;
    virtual void onBlock(const std::vector<uint8_t>& bytes, float timeSecs) = 0;
};

namespace zb
{
// Reads one WAV file as interleaved float frames through a bounded block cache.
class WavReader
{
public:
    virtual ~WavReader() = default;
    virtual bool open(const std::string& path) = 0;
    virtual zb::Result openFile(const std::string& path) = 0;
    virtual void close() = 0;
    virtual int32_t getSampleRate() = 0;
    virtual int32_t getNumChannels() = 0;
    virtual int32_t getBitsPerSample() = 0;
    virtual int32_t getNumFrames() = 0;
    virtual double getDurationSecs() = 0;
    virtual std::vector<float> getAudio(int32_t fromFrame, int32_t numFrames_) = 0;
    virtual void read(float start, float length, float fade, int32_t blockFrames,
                      const std::shared_ptr<WavBlockConsumer>& consumer) = 0;
};
} // namespace zb

// The file is seen as source blocks of 2048 frames, of which at most 20 are held, converted to float, in a
// cache. A read loads missing blocks on its own thread; prefetchAt (from a worker thread) loads the blocks
// around a position and steps aside, block by block, as soon as a read is waiting.
class WavReader : public zb::WavReader
{
public:
    static constexpr int32_t kBlockFrames = 2048;
    static constexpr int32_t kMaxCacheBlocks = 20;
    static constexpr int32_t kPrefetchReach = 4;
    static constexpr int32_t kNoLoop = std::numeric_limits<int32_t>::max();

    explicit WavReader(bool monoAsStereo = false);
    ~WavReader() override;
    WavReader(const WavReader&) = delete;
    WavReader& operator=(const WavReader&) = delete;

    bool open(const std::string& path) override;
    zb::Result openFile(const std::string& path) override;
    void close() override;
    int32_t getSampleRate() override { return sampleRate; }
    int32_t getNumChannels() override { return monoAsStereo ? 2 : numChannels.load(); }
    int32_t getBitsPerSample() override { return bitsPerSample; }
    int32_t getNumFrames() override { return numFrames; }
    double getDurationSecs() override { return sampleRate > 0 ? static_cast<double>(numFrames) / sampleRate : 0.0; }
    std::vector<float> getAudio(int32_t fromFrame, int32_t numFrames_) override;
    void read(float start, float length, float fade, int32_t blockFrames,
              const std::shared_ptr<WavBlockConsumer>& consumer) override;

    // Reads numFramesToGet frames from fromFrame into dest (or only loads and moves the read position when dest
    // is null). Silence outside the file; loopLength kNoLoop means no loop; smooth ramps the jumps.
    void getAudio(int32_t fromFrame, int32_t numFramesToGet, float* dest, int32_t loopLength, int32_t loopStart, bool smooth);
    void prefetchAt(int32_t frame);
    void prefetch() { prefetchAt(lastReadPosition.load()); }

    bool is_open();
    int32_t getLastReadPosition() const { return lastReadPosition.load(); }
    // Source block held by each cache block (-1 while empty), for inspection.
    std::vector<int32_t> getCachedSourceBlocks();
    std::vector<int32_t> getPrefetchQueue();

private:
    // All of these run with readerMutex held.
    int32_t loadBlock(int32_t srcBlockID);
    float* getCacheBlockPtr(int32_t blockID);
    void addSrcBlockIDToPrefetchQueue(int32_t srcBlockID);
    void clearPrefetchQueue() { prefetchQueue.clear(); }
    int32_t findCacheBlock(int32_t srcBlockID) const;
    bool isSrcBlockCached(int32_t srcBlockID) const { return findCacheBlock(srcBlockID) >= 0; }
    int32_t findLeastRecentlyUsedCacheBlock() const;
    void closeLocked();

    const bool monoAsStereo;
    uint16_t audioFormat = 0;
    // Read without the mutex by the getters and by reads that fall outside the file.
    std::atomic<int32_t> numFrames { 0 };
    std::atomic<int32_t> sampleRate { 0 };
    std::atomic<int16_t> numChannels { 0 };
    int16_t bitsPerSample = 0;
    int32_t bytesPerFrame = 0;
    int32_t useCounter = 0;
    std::string path;
    std::ifstream stream;
    int64_t pcmStart = 0;
    int32_t numSrcBlocks = 0;
    int32_t numCacheBlocks = 0;
    std::atomic<int32_t> lastReadPosition { 0 };
    std::vector<float> cacheBuffer;
    std::vector<int32_t> cacheBlockSrcIDs;
    std::vector<int32_t> cacheBlockLastUse;
    std::vector<uint8_t> rawBlock;
    std::deque<int32_t> prefetchQueue;
    std::mutex readerMutex;
    std::atomic<bool> readInProgress { false };
};
