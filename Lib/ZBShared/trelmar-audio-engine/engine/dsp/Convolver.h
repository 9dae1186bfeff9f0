#pragma once

#include "dsp/CircularInputBuffer.h"
#include "dsp/SpinLock.h"
#include "dsp/ThreadPriority.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The output being built, by absolute frame position: partitions add their results ahead of the read position,
// the audio thread reads (and clears) behind them.
class CircularSummingBuffer
{
public:
    void init(uint32_t len, uint32_t numCh);
    void writeAddAtPos(const float* src, uint32_t n, uint64_t writePos);
    void readAdvance(float* dst, uint32_t n);
    uint64_t getReadPos() const noexcept { return readPos.load(std::memory_order_acquire); }

private:
    std::vector<float> data;
    uint32_t numCh = 0;
    uint32_t len = 0;
    std::atomic<uint64_t> readPos{ 0 };
    std::mutex mutex;
};

// Zero-latency convolution of interleaved audio with an impulse response of any length, partitioned in growing
// sizes from the sub-block length L (2L, L, L, 2L, 2L, 4L, 4L, ... 16384; L is 32 unless the host block size says
// otherwise). The first 2L frames are convolved on the calling thread for every sub-block of at most L frames;
// each later partition size is one task that convolves a whole block of its size once that many frames have
// arrived, on the calling thread or (above 512 frames) on a worker thread, and adds the result into the summing
// buffer where it will be read. A task keeps the spectra of its recent input blocks, so all its partitions are
// summed as spectra and cost one inverse transform per block.
class Convolver
{
public:
    struct BlockDef
    {
        uint32_t offset = 0;
        bool isSilent = false;
        bool channelsIdentical = false;
        std::vector<std::vector<float>> spectra; // per channel, B packed bins
        uint64_t writePos = 0;
    };

    class ConvolveTask
    {
    public:
        ConvolveTask() = default;
        ~ConvolveTask();
        ConvolveTask(const ConvolveTask&) = delete;
        ConvolveTask& operator=(const ConvolveTask&) = delete;

        void init(int32_t log2BlockSize, uint32_t numCh, std::shared_ptr<CircularInputBuffer> inputBuffer,
                  std::shared_ptr<CircularSummingBuffer> summingBuffer, bool useThread);
        void addBlock(const float* paddedIr, uint32_t offset);
        // Convolves n frames of src (n 0: a whole block) with sub-block index into dst; returns n + B.
        uint32_t blockConvolve(const float* src, float* dst, bool identical, size_t index, uint32_t n);
        // Convolves the input block at startPos and the earlier ones with every sub-block into the summing buffer.
        void run();

        // Starts a run of the block ending at pos, on the worker when there is one and it may run (else here).
        void start(uint64_t pos, bool onWorker);
        // Waits for a worker run whose first output lies before frame `before`.
        void waitIfDueBefore(uint64_t before);

        uint32_t getBlockSize() const noexcept { return blockSize; }
        int32_t getLog2BlockSize() const noexcept { return log2BlockSize; }
        size_t getNumSubBlocks() const noexcept { return subBlocks.size(); }
        uint32_t getFirstOffset() const noexcept { return subBlocks.empty() ? 0 : subBlocks.front()->offset; }
        bool hasWorker() const noexcept { return worker.joinable(); }
        std::thread& getWorker() noexcept { return worker; }

    private:
        void workerLoop();

        bool running = true;
        bool idle = true;
        bool pending = false; // a run was asked for and has not finished: a wake is never lost
        std::thread worker;
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable done;
        std::atomic<uint64_t> dueFrame{ std::numeric_limits<uint64_t>::max() };
        uint64_t startPos = 0;
        uint32_t numCh = 0;
        int32_t log2BlockSize = 0;
        uint32_t blockSize = 0;
        std::vector<std::shared_ptr<BlockDef>> subBlocks;
        std::vector<float> fftBuffer;
        std::vector<float> ioBuffer;
        std::vector<std::vector<float>> inputSpectra;
        std::vector<float> productBuffer;
        std::shared_ptr<CircularInputBuffer> inputBuffer;
        std::shared_ptr<CircularSummingBuffer> summingBuffer;
        size_t firstAudibleIndex = 0;
        // Spectra of the last subBlocks.size() input blocks (ring, newest at historyHead), one per channel; a
        // silent block keeps no spectrum, identical channels keep channel 0's only.
        std::vector<std::vector<std::vector<float>>> history;
        std::vector<uint8_t> historySilent;
        std::vector<uint8_t> historyIdentical;
        size_t historyHead = 0;
        std::vector<float> accumulator;
    };

    static constexpr uint32_t kStartingBlockSize = 32;
    static constexpr uint32_t kMaxStartingBlockSize = 8192;

    Convolver() = default;
    ~Convolver();
    Convolver(const Convolver&) = delete;
    Convolver& operator=(const Convolver&) = delete;

    void init(uint32_t sampleRate, uint32_t numChannels, bool useThreads_);
    // The block size the caller usually passes to process(). Responses installed afterwards start with
    // partitions of the largest power of two not above it (32 to 8192 frames), so a large host block is not cut
    // into 32-frame sub-blocks. Any block size still works; there is never latency.
    void setHostBlockSize(uint32_t frames);
    // lenFrames interleaved frames of numCh channels; runs on the calling thread.
    void setImpulseResponse(const float* impulseResponse, uint64_t lenFrames, bool normalize);
    // Converts rate and channels and installs the response, normalised, on a loader thread (or here without
    // threads).
    void loadImpulseResponseData(const std::vector<float>& ir, int32_t irSr, int32_t irNumCh);
    void loadImpulseResponse(const std::string& irPath);
    // Waits for a load started by loadImpulseResponseData to finish.
    void waitForLoader();
    void setReverbLevel(float level);
    // Audio thread. input may equal output.
    void process(const float* input, float* output, uint64_t n);
    void clear();

    // log2Start is the base-2 logarithm of the sub-block length (5 for 32 frames).
    static void getDecomposition(uint32_t log2Len, std::vector<uint32_t>& sizes, uint32_t log2Start = 5);

    bool isReady();
    size_t getNumTasks();
    // Partition size and count of every task, in order (for inspection).
    std::vector<std::pair<uint32_t, size_t>> getTaskLayout();
    int32_t getNumWorkerThreads();

    uint32_t sr = 0;
    uint32_t numCh = 0;
    bool useThreads = true;
    float wetGain = 0.70710677f;
    float dryGain = 0.70710677f;

private:
    void applyThreadPriorities();

    std::shared_ptr<std::thread> loaderThread;
    uint32_t startingBlockSize = 0;
    std::atomic<uint32_t> requestedStartingBlockSize{ kStartingBlockSize };
    SpinLock lock;
    bool irReady = false;
    std::vector<std::shared_ptr<ConvolveTask>> tasks;
    std::vector<float> scratch;
    std::shared_ptr<CircularInputBuffer> inputBuffer;
    std::shared_ptr<CircularSummingBuffer> summingBuffer;
    bool threadPriorityKnown = false;
    ThreadPriority threadPriority;
};

float computeNormalizationGain(const float* ir, uint64_t frames, uint32_t numCh, uint32_t sr);
bool areChannelsIdentical(const float* samples, uint32_t numCh, uint64_t frames);
