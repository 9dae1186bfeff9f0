#include "dsp/Convolver.h"

#include "core/ErrorReport.h"
#include "core/Notice.h"
#include "dsp/DspHelpers.h"
#include "dsp/FFT.h"
#include "dsp/Resampler.h"
#include "wav/WavFileUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <emmintrin.h>

namespace
{
// y = x * h (or y += x * h when Accumulate) over packed spectra of `bins` slots; slot 0 holds two
// real values (DC, Nyquist).
template <bool Accumulate>
void multiplyPackedSpectraInto(const float* x, const float* h, float* y, size_t bins)
{
    const float dc = Accumulate ? y[0] + x[0] * h[0] : x[0] * h[0];
    const float nyquist = Accumulate ? y[1] + x[1] * h[1] : x[1] * h[1];
    const __m128 negEven = _mm_castsi128_ps(_mm_set_epi32(0, (int) 0x80000000, 0, (int) 0x80000000));
    size_t k = 0;
    for (; k + 2 <= bins; k += 2)
    {
        const __m128 a = _mm_loadu_ps(x + 2 * k), w = _mm_loadu_ps(h + 2 * k);
        const __m128 are = _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 2, 0, 0));
        const __m128 aim = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 1, 1));
        const __m128 wsw = _mm_shuffle_ps(w, w, _MM_SHUFFLE(2, 3, 0, 1));
        const __m128 prod = _mm_add_ps(_mm_mul_ps(are, w), _mm_xor_ps(_mm_mul_ps(aim, wsw), negEven));
        _mm_storeu_ps(y + 2 * k, Accumulate ? _mm_add_ps(_mm_loadu_ps(y + 2 * k), prod) : prod);
    }
    for (; k < bins; ++k)
    {
        const float ar = x[2 * k], ai = x[2 * k + 1], br = h[2 * k], bi = h[2 * k + 1];
        const float re = ar * br - ai * bi, im = ar * bi + ai * br;
        y[2 * k] = Accumulate ? y[2 * k] + re : re;
        y[2 * k + 1] = Accumulate ? y[2 * k + 1] + im : im;
    }
    y[0] = dc;
    y[1] = nyquist;
}

bool allExactlyZero(const float* v, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (v[i] != 0.0f) // a NaN is not zero
            return false;
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------

void CircularSummingBuffer::init(uint32_t len_, uint32_t numCh_)
{
    ZB_ASSERT_AS((len_ & (len_ - 1)) == 0, "(len & (len-1)) == 0", "CircularSummingBuffer::init",
                 "CircularSummingBuffer length must be a power of 2");
    len = len_;
    numCh = numCh_;
    readPos.store(0);
    data.assign((size_t) len * numCh, 0.0f);
}

void CircularSummingBuffer::writeAddAtPos(const float* src, uint32_t n, uint64_t writePos)
{
    std::lock_guard<std::mutex> guard(mutex);
    const uint64_t pos = readPos.load(std::memory_order_relaxed);
    if (writePos < pos)
        zb::notice(
            "AudioEngine: Convolver CircularSummingBuffer::writeAddAtPos writePos < pos!? writePos:%d  pos:%d\n",
            (int) writePos, (int) pos);
    if (!ZB_ASSERT_AS(n <= len, "n <= len", "CircularSummingBuffer::writeAddAtPos", "n: %u, len: %u", n, len))
        n = len; // more would wrap onto itself
    if (len == 0)
        return;
    size_t frame = (size_t) (writePos % len);
    size_t done = 0;
    while (done < n)
    {
        const size_t run = std::min<size_t>(n - done, len - frame);
        float* dst = data.data() + frame * numCh;
        const float* from = src + done * numCh;
        for (size_t i = 0; i < run * numCh; ++i)
            dst[i] += from[i];
        done += run;
        frame = 0;
    }
}

void CircularSummingBuffer::readAdvance(float* dst, uint32_t n)
{
    std::lock_guard<std::mutex> guard(mutex);
    if (!ZB_ASSERT_AS(n <= len, "n <= len", "CircularSummingBuffer::readAdvance", "n: %u, len: %u", n, len))
    {
        std::fill(dst + (size_t) len * numCh, dst + (size_t) n * numCh, 0.0f);
        n = len;
    }
    const uint64_t pos = readPos.load(std::memory_order_relaxed);
    if (len > 0)
    {
        size_t frame = (size_t) (pos % len);
        size_t done = 0;
        while (done < n)
        {
            const size_t run = std::min<size_t>(n - done, len - frame);
            float* from = data.data() + frame * numCh;
            std::copy(from, from + run * numCh, dst + done * numCh);
            std::fill(from, from + run * numCh, 0.0f);
            done += run;
            frame = 0;
        }
    }
    readPos.store(pos + n, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------------------------

float computeNormalizationGain(const float* ir, uint64_t frames, uint32_t numCh, uint32_t sr)
{
    const uint64_t count = frames * numCh;
    float sum = 0.0f;
    for (uint64_t i = 0; i < count; ++i)
        sum += ir[i] * ir[i];
    const float rms = count > 0 ? std::sqrt(sum / (float) count) : 0.0f;
    float gain = 0.00125f / std::max(rms, 0.000125f);
    if (sr != 0)
        gain *= 44100.0f / (float) sr;
    if (numCh == 4)
        gain *= 0.5f;
    return gain;
}

bool areChannelsIdentical(const float* samples, uint32_t numCh, uint64_t frames)
{
    const float threshold = 6.1037e-5f;
    for (uint64_t k = 0; k < frames; ++k)
    {
        const float* frame = samples + k * numCh;
        for (uint32_t c = 1; c < numCh; ++c)
        {
            const float d = frame[0] - frame[c];
            if (d > threshold || d < -threshold)
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------

Convolver::ConvolveTask::~ConvolveTask()
{
    if (!worker.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(mutex);
        running = false;
    }
    wake.notify_all();
    worker.join();
}

void Convolver::ConvolveTask::init(int32_t log2BlockSize_, uint32_t numCh_,
                                   std::shared_ptr<CircularInputBuffer> inputBuffer_,
                                   std::shared_ptr<CircularSummingBuffer> summingBuffer_, bool useThread)
{
    ZB_ASSERT_AS(subBlocks.empty(), "subBlocks.empty()", "Convolver::ConvolveTask::init", "subBlocks.size: %zu",
                 subBlocks.size());
    log2BlockSize = log2BlockSize_;
    numCh = numCh_;
    inputBuffer = std::move(inputBuffer_);
    summingBuffer = std::move(summingBuffer_);
    blockSize = 1u << log2BlockSize;
    fftBuffer.assign(2 * (size_t) blockSize, 0.0f);
    inputSpectra.assign(numCh, std::vector<float>(2 * (size_t) blockSize, 0.0f));
    productBuffer.assign(2 * (size_t) blockSize, 0.0f);
    ioBuffer.assign((size_t) numCh * 2 * blockSize, 0.0f);
    accumulator.assign(2 * (size_t) blockSize, 0.0f);
    history.clear();
    historySilent.clear();
    historyIdentical.clear();
    historyHead = 0;
    if (useThread)
        worker = std::thread([this] { workerLoop(); }); // std::system_error reaches the caller
}

void Convolver::ConvolveTask::addBlock(const float* paddedIr, uint32_t offset)
{
    auto block = std::make_shared<BlockDef>();
    block->offset = offset;
    const float* segment = paddedIr + (size_t) offset * numCh;
    const size_t count = (size_t) blockSize * numCh;
    block->isSilent = allExactlyZero(segment, count);
    block->channelsIdentical = areChannelsIdentical(segment, numCh, blockSize);
    if (!block->isSilent)
    {
        block->spectra.resize(numCh);
        for (uint32_t j = 0; j < numCh; ++j)
        {
            if (block->channelsIdentical && j == 1)
            {
                block->spectra[1] = block->spectra[0];
                continue;
            }
            if (block->channelsIdentical && j > 1)
            {
                block->spectra[j] = block->spectra[0];
                continue;
            }
            for (uint32_t f = 0; f < blockSize; ++f)
                fftBuffer[f] = segment[(size_t) f * numCh + j];
            std::fill(fftBuffer.begin() + blockSize, fftBuffer.end(), 0.0f);
            block->spectra[j].assign(2 * (size_t) blockSize, 0.0f);
            FFT::forwardReal(fftBuffer.data(), block->spectra[j].data(), (uint32_t) log2BlockSize + 1);
        }
    }
    subBlocks.push_back(std::move(block));
    // One more input block to remember; before the stream starts the input is silence.
    history.emplace_back(numCh, std::vector<float>(2 * (size_t) blockSize, 0.0f));
    historySilent.push_back(1);
    historyIdentical.push_back(0);
    firstAudibleIndex = subBlocks.size();
    for (size_t i = 0; i < subBlocks.size(); ++i)
        if (!subBlocks[i]->isSilent)
        {
            firstAudibleIndex = i;
            break;
        }
}

uint32_t Convolver::ConvolveTask::blockConvolve(const float* src, float* dst, bool identical, size_t index, uint32_t n)
{
    if (!ZB_ASSERT_AS(dst, "dst", "Convolver::ConvolveTask::blockConvolve", "dst is null"))
        return 0;
    if (n == 0)
        n = blockSize;
    n = std::min(n, blockSize); // more would not fit the transform
    const uint32_t m = n + blockSize;
    const BlockDef& block = *subBlocks[index];
    if (block.isSilent)
    {
        std::fill(dst, dst + (size_t) m * numCh, 0.0f);
        return m;
    }
    const uint32_t log2N = (uint32_t) log2BlockSize + 1;
    const bool freshInput = src != nullptr && (index == firstAudibleIndex || index == 0);
    for (uint32_t i = 0; i < numCh; ++i)
    {
        if (freshInput && (i == 0 || !identical))
        {
            for (uint32_t f = 0; f < n; ++f)
                fftBuffer[f] = src[(size_t) f * numCh + i];
            std::fill(fftBuffer.begin() + n, fftBuffer.end(), 0.0f);
            FFT::forwardReal(fftBuffer.data(), inputSpectra[i].data(), log2N);
        }
        if (i > 0 && identical && block.channelsIdentical)
        {
            for (uint32_t f = 0; f < m; ++f)
                dst[(size_t) f * numCh + i] = dst[(size_t) f * numCh];
            continue;
        }
        const std::vector<float>& x = identical ? inputSpectra[0] : inputSpectra[i];
        multiplyPackedSpectraInto<false>(x.data(), block.spectra[i].data(), productBuffer.data(), blockSize);
        FFT::inverseReal(productBuffer.data(), fftBuffer.data(), log2N);
        if (numCh == 1)
            std::copy(fftBuffer.begin(), fftBuffer.begin() + m, dst);
        else
            for (uint32_t f = 0; f < m; ++f)
                dst[(size_t) f * numCh + i] = fftBuffer[f];
    }
    return m;
}

void Convolver::ConvolveTask::run()
{
    const size_t count = subBlocks.size();
    if (count == 0)
    {
        idle = true;
        return;
    }
    const uint32_t log2N = (uint32_t) log2BlockSize + 1;
    const size_t bins = blockSize;
    inputBuffer->readFromPos(ioBuffer.data(), (int32_t) blockSize, (int64_t) startPos);
    historyHead = (historyHead + 1) % count;
    const bool silent = allExactlyZero(ioBuffer.data(), (size_t) blockSize * numCh);
    historySilent[historyHead] = silent ? 1 : 0;
    if (!silent)
    {
        const bool identical = areChannelsIdentical(ioBuffer.data(), numCh, blockSize);
        historyIdentical[historyHead] = identical ? 1 : 0;
        for (uint32_t i = 0; i < (identical ? 1u : numCh); ++i)
        {
            for (uint32_t f = 0; f < blockSize; ++f)
                fftBuffer[f] = ioBuffer[(size_t) f * numCh + i];
            std::fill(fftBuffer.begin() + blockSize, fftBuffer.end(), 0.0f);
            FFT::forwardReal(fftBuffer.data(), history[historyHead][i].data(), log2N);
        }
    }
    // Partition j meets the input block j blocks back: every product lands at the first partition's place.
    bool anyTerm = false, shared = numCh > 1;
    for (size_t j = 0; j < count; ++j)
    {
        const size_t slot = (historyHead + count - j) % count;
        if (subBlocks[j]->isSilent || historySilent[slot])
            continue;
        anyTerm = true;
        shared = shared && historyIdentical[slot] && subBlocks[j]->channelsIdentical;
    }
    if (anyTerm)
    {
        const uint32_t m = 2 * blockSize;
        for (uint32_t i = 0; i < numCh; ++i)
        {
            if (i > 0 && shared)
            {
                for (uint32_t f = 0; f < m; ++f)
                    ioBuffer[(size_t) f * numCh + i] = ioBuffer[(size_t) f * numCh];
                continue;
            }
            std::fill(accumulator.begin(), accumulator.end(), 0.0f);
            for (size_t j = 0; j < count; ++j)
            {
                const size_t slot = (historyHead + count - j) % count;
                if (subBlocks[j]->isSilent || historySilent[slot])
                    continue;
                const float* x = history[slot][historyIdentical[slot] ? 0 : i].data();
                multiplyPackedSpectraInto<true>(x, subBlocks[j]->spectra[i].data(), accumulator.data(), bins);
            }
            FFT::inverseReal(accumulator.data(), fftBuffer.data(), log2N);
            for (uint32_t f = 0; f < m; ++f)
                ioBuffer[(size_t) f * numCh + i] = fftBuffer[f];
        }
        summingBuffer->writeAddAtPos(ioBuffer.data(), m, subBlocks.front()->writePos);
    }
    idle = true;
}

void Convolver::ConvolveTask::workerLoop()
{
    std::unique_lock<std::mutex> lk(mutex);
    for (;;)
    {
        wake.wait(lk, [this] { return pending || !running; });
        if (!running)
            break;
        run();
        pending = false;
        dueFrame.store(std::numeric_limits<uint64_t>::max(), std::memory_order_release);
        done.notify_all();
    }
}

void Convolver::ConvolveTask::start(uint64_t pos, bool onWorker)
{
    auto setPositions = [this, pos]
    {
        startPos = pos - blockSize;
        for (auto& block : subBlocks)
            block->writePos = startPos + block->offset;
    };
    if (!worker.joinable())
    {
        setPositions();
        run();
        return;
    }
    std::unique_lock<std::mutex> lk(mutex);
    // The previous run owns the block buffers until it is done.
    done.wait(lk, [this] { return !pending; });
    setPositions();
    if (!onWorker)
    {
        run();
        return;
    }
    pending = true;
    idle = false;
    dueFrame.store(subBlocks.empty() ? std::numeric_limits<uint64_t>::max() : subBlocks.front()->writePos,
                   std::memory_order_release);
    lk.unlock();
    wake.notify_one();
}

void Convolver::ConvolveTask::waitIfDueBefore(uint64_t before)
{
    if (dueFrame.load(std::memory_order_acquire) >= before)
        return;
    // Only when rendering runs faster than the worker (offline, or an overloaded machine): its result is needed now.
    std::unique_lock<std::mutex> lk(mutex);
    done.wait(lk, [this] { return !pending; });
}

// ---------------------------------------------------------------------------------------------------------------

Convolver::~Convolver()
{
    waitForLoader();
    clear();
}

void Convolver::init(uint32_t sampleRate, uint32_t numChannels, bool useThreads_)
{
    sr = sampleRate;
    numCh = numChannels;
    useThreads = useThreads_;
}

void Convolver::setHostBlockSize(uint32_t frames)
{
    uint32_t size = kStartingBlockSize;
    while (size * 2 <= frames && size * 2 <= kMaxStartingBlockSize)
        size *= 2;
    requestedStartingBlockSize.store(size);
}

void Convolver::getDecomposition(uint32_t log2Len, std::vector<uint32_t>& sizes, uint32_t log2Start)
{
    sizes.clear();
    const uint64_t fullIRLen = log2Len < 63 ? uint64_t(1) << log2Len : 0;
    uint64_t sumLen = 0;
    auto add = [&](uint32_t s)
    {
        sizes.push_back(s);
        sumLen += uint64_t(1) << s;
    };
    add(log2Start + 1);
    for (uint32_t s = log2Start; s <= 14 && sumLen < fullIRLen; ++s)
    {
        add(s);
        if (sumLen < fullIRLen)
            add(s);
    }
    while (sumLen < fullIRLen)
        add(14);
    ZB_ASSERT_AS(sumLen == fullIRLen, "sumLen == fullIRLen", "Convolver::getDecomposition", "sumLen: %u, fullIRLen: %u",
                 (uint32_t) sumLen, (uint32_t) fullIRLen);
}

void Convolver::setImpulseResponse(const float* impulseResponse, uint64_t lenFrames, bool normalize)
{
    if (!ZB_ASSERT_AS(lenFrames != 0 && impulseResponse, "lenFrames != 0 && impulseResponse",
                      "Convolver::setImpulseResponse", "Can't set impulseResponse. impulseResponse:%p, lenFrames:%d",
                      (const void*) impulseResponse, (int) lenFrames))
        return;
    if (numCh == 0)
        return; // init() not called: no layout to read the response with
    const uint32_t subBlockLen = requestedStartingBlockSize.load();
    const uint32_t log2Start = (uint32_t) std::log2((double) subBlockLen);
    // Responses shorter than the first partition are padded to it.
    uint64_t padded = 2 * (uint64_t) subBlockLen;
    while (padded < lenFrames)
        padded *= 2;
    const uint32_t log2Len = (uint32_t) std::log2((double) padded);

    auto newInput = std::make_shared<CircularInputBuffer>();
    newInput->init((int32_t) (2 * padded), numCh);
    auto newSumming = std::make_shared<CircularSummingBuffer>();
    newSumming->init((uint32_t) (2 * padded), numCh);

    const float gain = normalize ? computeNormalizationGain(impulseResponse, lenFrames, numCh, sr) : 1.0f;
    std::vector<float> paddedIr((size_t) padded * numCh, 0.0f);
    DSP_vsmul(impulseResponse, 1, &gain, paddedIr.data(), 1, lenFrames * numCh);

    std::vector<uint32_t> sizes;
    getDecomposition(log2Len, sizes, log2Start);
    std::vector<std::shared_ptr<ConvolveTask>> newTasks;
    uint64_t offset = 0;
    for (uint32_t size : sizes)
    {
        if (newTasks.empty() || (int32_t) size != newTasks.back()->getLog2BlockSize())
        {
            auto task = std::make_shared<ConvolveTask>();
            // Only partitions above 512 frames are ever handed to a worker; smaller ones need no thread.
            task->init((int32_t) size, numCh, newInput, newSumming, useThreads && size > 9 && !newTasks.empty());
            newTasks.push_back(std::move(task));
        }
        newTasks.back()->addBlock(paddedIr.data(), (uint32_t) offset);
        offset += newTasks.back()->getBlockSize();
    }
    ZB_ASSERT_AS(offset == padded, "sumLen == fullIRLen", "Convolver::setImpulseResponse", "sumLen: %u, fullIRLen: %u",
                 (uint32_t) offset, (uint32_t) padded);

    const uint32_t task0Len = newTasks.front()->getBlockSize();
    std::vector<float> newScratch((size_t) (subBlockLen + task0Len) * numCh, 0.0f);
    {
        SpinLockGuard guard(lock);
        tasks.swap(newTasks);
        if (useThreads && threadPriorityKnown)
            applyThreadPriorities();
        startingBlockSize = subBlockLen;
        ZB_ASSERT_AS(task0Len == 2 * startingBlockSize, "task0Len == 2*startingBlockSize",
                     "Convolver::setImpulseResponse",
                     "Task 0 len is assumed to be 2x starting block size. task0Len:%u, startingBlockSize:%u", task0Len,
                     startingBlockSize);
        scratch.swap(newScratch);
        inputBuffer.swap(newInput);
        summingBuffer.swap(newSumming);
        irReady = true;
    }
    // The old tasks (and their workers) and buffers go here, outside the lock.
}

void Convolver::applyThreadPriorities()
{
    if (!threadPriority.realTime)
        return; // workers of a normal-priority caller stay normal
    for (size_t i = 1; i < tasks.size(); ++i)
    {
        if (!tasks[i]->hasWorker())
            continue;
        ThreadPriority p = threadPriority;
        p.level = std::max<int32_t>(threadPriority.level - (int32_t) i, 1);
        applyThreadPriority(tasks[i]->getWorker(), p); // refused without permission: normal priority
    }
}

void Convolver::waitForLoader()
{
    if (loaderThread && loaderThread->joinable() && loaderThread->get_id() != std::this_thread::get_id())
        loaderThread->join();
}

void Convolver::loadImpulseResponseData(const std::vector<float>& ir, int32_t irSr, int32_t irNumCh)
{
    auto loader = [this](std::vector<float> data, int32_t irSr, int32_t irNumCh)
    {
        constexpr const char* kFunction = "Convolver::loadImpulseResponseData::<lambda_1>::operator ()";
        if (!ZB_ASSERT(irSr > 0 && irNumCh > 0 && !data.empty() && numCh > 0 && sr > 0, kFunction,
                       "irSr:%d, irNumCh:%d, size:%zu ", irSr, irNumCh, data.size()))
            return;
        uint64_t frames = data.size() / (size_t) irNumCh;
        if ((uint32_t) irNumCh != numCh && !(irNumCh == 2 && numCh == 1) && !(irNumCh == 1 && numCh == 2))
        {
            ZB_ASSERT(false, kFunction, "not supported channel conversion %d -> %u", irNumCh, numCh);
            if ((uint32_t) irNumCh < numCh)
                return; // not enough channels to fill the convolver's
            // Keep the first numCh channels of each frame.
            std::vector<float> kept((size_t) frames * numCh);
            for (uint64_t f = 0; f < frames; ++f)
                std::copy_n(data.begin() + (std::ptrdiff_t)(f * (uint64_t) irNumCh), numCh,
                            kept.begin() + (std::ptrdiff_t)(f * numCh));
            data.swap(kept);
            irNumCh = (int32_t) numCh;
        }
        if ((uint32_t) irSr != sr)
        {
            Resampler resampler;
            resampler.init(irSr, (int32_t) sr, 5);
            const uint64_t newFrames = (uint64_t) std::ceil((float) frames / (float) irSr * (float) sr);
            std::vector<float> converted((size_t) newFrames * (size_t) irNumCh, 0.0f);
            resampler.resampleBlock(data.data(), (int32_t) frames, converted.data(), (int32_t) newFrames, irNumCh);
            data.swap(converted);
            frames = newFrames;
        }
        if (irNumCh == 2 && numCh == 1)
        {
            monoMixInplace(data.data(), 2, (int64_t) frames);
            data.resize((size_t) frames);
        }
        else if (irNumCh == 1 && numCh == 2)
        {
            std::vector<float> stereo((size_t) frames * 2);
            monoToStereo(data.data(), stereo.data(), (int64_t) frames);
            data.swap(stereo);
        }
        setImpulseResponse(data.data(), frames, true);
    };
    if (!useThreads)
    {
        loader(ir, irSr, irNumCh);
        return;
    }
    waitForLoader();
    loaderThread = std::make_shared<std::thread>(loader, ir, irSr, irNumCh);
}

void Convolver::loadImpulseResponse(const std::string& irPath)
{
    std::error_code ec;
    if (!ZB_ASSERT_AS(std::filesystem::exists(irPath, ec), "exists(irPath)", "Convolver::loadImpulseResponse",
                      "IR file doesn't exist: %s ", irPath.c_str()))
        return;
    std::vector<float> ir;
    int32_t irSr = 0, irNumCh = 0;
    readWavFile(irPath, ir, irSr, irNumCh, 0);
    if (!ZB_ASSERT_AS(!ir.empty() && irSr > 0 && irNumCh > 0, "!ir.empty() && irSr > 0 && irNumCh > 0",
                      "Convolver::loadImpulseResponse",
                      "audioRead failed. ir.size():%d, irSr:%d, irNumCh:%d, irPath:%s ", (int) ir.size(), irSr, irNumCh,
                      irPath.c_str()))
        return;
    loadImpulseResponseData(ir, irSr, irNumCh);
}

void Convolver::setReverbLevel(float level)
{
    ZB_ASSERT_AS(level >= 0 && level <= 1, "level >= 0 && level <= 1", "Convolver::setReverbLevel", " ");
    if (level <= 0)
    {
        wetGain = 0.0f;
        dryGain = 1.0f;
    }
    else if (level >= 1)
    {
        wetGain = 1.0f;
        dryGain = 0.0f;
    }
    else
    {
        const float angle = level * 3.14159265f / 2.0f;
        wetGain = std::sin(angle);
        dryGain = std::cos(angle);
    }
}

void Convolver::process(const float* input, float* output, uint64_t n)
{
    ZB_ASSERT_AS(sr != 0 && numCh != 0, "sr != 0 && numCh != 0", "Convolver::process",
                 "sample rate:%u, num of channel: %u\nDid you forget to initialize the convolver?", sr, numCh);
    if (!ZB_ASSERT_AS(input != nullptr && output != nullptr && n > 0, "input != nullptr && output != nullptr && n > 0",
                      "Convolver::process", "Missing input or output?"))
        return;
    if (numCh == 0)
        return;
    SpinLockGuard guard(lock);
    if (!irReady)
    {
        DSP_vsmul(input, 1, &dryGain, output, 1, n * numCh);
        return;
    }
    if (useThreads && !threadPriorityKnown && readCurrentThreadPriority(threadPriority))
    {
        threadPriorityKnown = true;
        applyThreadPriorities();
    }
    const uint64_t target = summingBuffer->getReadPos() + n;
    ConvolveTask& task0 = *tasks.front();
    while (n > 0)
    {
        const uint64_t inPos = (uint64_t) inputBuffer->getWritePos();
        const uint32_t count = (uint32_t) std::min<uint64_t>(startingBlockSize - inPos % startingBlockSize, n);
        const size_t samples = (size_t) count * numCh;
        inputBuffer->writeAdvance(input, (int32_t) count);
        const uint64_t readPos = summingBuffer->getReadPos();
        for (size_t i = 1; i < tasks.size(); ++i)
            if (tasks[i]->hasWorker())
                tasks[i]->waitIfDueBefore(readPos + count);
        if (allExactlyZero(input, samples))
        {
            summingBuffer->readAdvance(scratch.data(), count);
            DSP_vsmul(scratch.data(), 1, &wetGain, output, 1, samples);
        }
        else
        {
            const bool identical = areChannelsIdentical(input, numCh, count);
            const uint32_t m = task0.blockConvolve(input, scratch.data(), identical, 0, count);
            summingBuffer->writeAddAtPos(scratch.data(), m, readPos);
            summingBuffer->readAdvance(scratch.data(), count);
            if (dryGain != 0.0f)
            {
                DSP_vsmul(input, 1, &dryGain, output, 1, samples);
                DSP_vsma(scratch.data(), 1, &wetGain, output, 1, output, 1, samples);
            }
            else
                DSP_vsmul(scratch.data(), 1, &wetGain, output, 1, samples);
        }
        const int64_t pos = inputBuffer->getWritePos();
        const uint64_t outputBufPos = summingBuffer->getReadPos();
        ZB_ASSERT_AS(pos == (int64_t) outputBufPos, "inputBufPos == (int64_t)outputBufPos", "Convolver::process",
                     "inputBufPos:%ld, outputBufPos:%ld", (long) pos, (long) outputBufPos);
        if (pos % startingBlockSize == 0 && tasks.size() >= 2)
        {
            for (size_t i = 1; i < tasks.size(); ++i)
            {
                ConvolveTask& task = *tasks[i];
                const uint32_t b = task.getBlockSize();
                if ((uint64_t) pos % b != 0)
                    continue;
                // A worker may take the block only when its result is not needed within this call.
                const uint64_t firstWritePos = (uint64_t) pos - b + task.getFirstOffset();
                task.start((uint64_t) pos, useThreads && task.hasWorker() && b > 512 && firstWritePos >= target);
            }
        }
        input += samples;
        output += samples;
        n -= count;
    }
}

void Convolver::clear()
{
    std::vector<std::shared_ptr<ConvolveTask>> oldTasks;
    std::vector<float> oldScratch;
    std::shared_ptr<CircularInputBuffer> oldInput;
    std::shared_ptr<CircularSummingBuffer> oldSumming;
    {
        SpinLockGuard guard(lock);
        irReady = false;
        oldTasks.swap(tasks);
        oldScratch.swap(scratch);
        oldInput.swap(inputBuffer);
        oldSumming.swap(summingBuffer);
    }
}

bool Convolver::isReady()
{
    SpinLockGuard guard(lock);
    return irReady;
}

size_t Convolver::getNumTasks()
{
    SpinLockGuard guard(lock);
    return tasks.size();
}

std::vector<std::pair<uint32_t, size_t>> Convolver::getTaskLayout()
{
    std::vector<std::shared_ptr<ConvolveTask>> copy;
    {
        SpinLockGuard guard(lock);
        copy = tasks; // inspection only, not for use while audio runs
    }
    std::vector<std::pair<uint32_t, size_t>> layout;
    for (const auto& t : copy)
        layout.emplace_back(t->getBlockSize(), t->getNumSubBlocks());
    return layout;
}

int32_t Convolver::getNumWorkerThreads()
{
    SpinLockGuard guard(lock);
    int32_t count = 0;
    for (const auto& t : tasks)
        count += t->hasWorker() ? 1 : 0;
    return count;
}
