#include "wav/WavReader.h"

#include "core/ErrorReport.h"
#include "dsp/ClickSmoother.h"
#include "dsp/DspHelpers.h"
#include "util/FileUtils.h"
#include "wav/WavFormat.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

WavReader::WavReader(bool monoAsStereo_) : monoAsStereo(monoAsStereo_) {}

WavReader::~WavReader() { close(); }

bool WavReader::open(const std::string& filePath) { return openFile(filePath).ok; }

bool WavReader::is_open()
{
    std::lock_guard<std::mutex> lock(readerMutex);
    return stream.is_open();
}

void WavReader::close()
{
    std::lock_guard<std::mutex> lock(readerMutex);
    closeLocked();
}

void WavReader::closeLocked()
{
    clearPrefetchQueue();
    stream.close();
    stream.clear();
    cacheBuffer.clear();
    cacheBlockSrcIDs.clear();
    rawBlock.clear();
    numFrames = 0;
    sampleRate = 0;
    numChannels = 0;
    numSrcBlocks = 0;
    numCacheBlocks = 0;
    pcmStart = 0;
}

zb::Result WavReader::openFile(const std::string& filePath)
{
    close();
    if (!pathExists(filePath))
        return { false, -1, zb::formatCLocale("File not found. wavPath:%s ", filePath.c_str()) };

    std::lock_guard<std::mutex> lock(readerMutex);
    path = filePath;
    stream.open(path, std::ios::binary);
    if (!stream.is_open())
    {
        const int err = errno;
        return { false, -1,
                 zb::formatCLocale("Could not open file. wavPath:%s, errno:%d ('%s') ", path.c_str(), err, std::strerror(err)) };
    }

    int32_t headerRate = 0, headerFrames = 0;
    int16_t headerChannels = 0;
    const bool headerOk = readWavHeader(stream, audioFormat, headerRate, headerFrames, headerChannels, bitsPerSample);
    if (!headerOk)
    {
        closeLocked();
        return { false, -1,
                 zb::formatCLocale("readWavHeader() failed. wavPath:%s, audioFormat:%d, sr:%d, numFrames:%d, numCh:%d, "
                                   "bitPerSample:%d\n ",
                                   path.c_str(), audioFormat, headerRate, headerFrames, headerChannels, bitsPerSample) };
    }
    if (!formatComboIsSupported(audioFormat, bitsPerSample))
    {
        closeLocked();
        return { false, -1,
                 zb::formatCLocale("Unsupported format. wavPath:%s, audioFormat:%d, bitsPerSample:%d ", path.c_str(),
                                   audioFormat, bitsPerSample) };
    }

    // Bound the header's frame count by the bytes present (a negative count is a wrapped huge one).
    // Without a "data" chunk the parse leaves the stream at the end of the file: no frames.
    stream.clear();
    const std::streamoff dataStart = stream.tellg();
    stream.seekg(0, std::ios::end);
    const int64_t fileLen = static_cast<int64_t>(stream.tellg());
    stream.clear();
    pcmStart = dataStart >= 0 ? static_cast<int64_t>(dataStart) : fileLen;
    bytesPerFrame = bitsPerSample * headerChannels / 8;
    const int64_t maxFrames64 = bytesPerFrame > 0 ? std::max<int64_t>(fileLen - pcmStart, 0) / bytesPerFrame : 0;
    const auto maxNumFrames = static_cast<int32_t>(std::min<int64_t>(maxFrames64, std::numeric_limits<int32_t>::max()));
    if (headerFrames > maxNumFrames || headerFrames < 0)
    {
        ZB_ASSERT_AS(headerFrames <= maxNumFrames && headerFrames >= 0, "numFrames <= maxNumFrames",
                     "WavReader::openFile",
                     "File too small for reported number of samples, limiting to maxNumFrames:%d, numFrames:%d, "
                     "fileLen:%d, pcmStart:%d, bytesPerFrame:%d, wavPath:%s", maxNumFrames, headerFrames,
                     static_cast<int32_t>(fileLen), static_cast<int32_t>(pcmStart), bytesPerFrame, path.c_str());
        headerFrames = maxNumFrames;
    }
    sampleRate = headerRate;
    numChannels = headerChannels;
    numFrames = headerFrames;

    // Cache set-up: the first and the last blocks, ready for a read from the start and a loop over the end.
    numSrcBlocks = static_cast<int32_t>((static_cast<int64_t>(headerFrames) + kBlockFrames - 1) / kBlockFrames);
    numCacheBlocks = std::min(numSrcBlocks, kMaxCacheBlocks);
    cacheBuffer.assign(static_cast<size_t>(numCacheBlocks) * static_cast<size_t>(headerChannels) * kBlockFrames, 0.0f);
    cacheBlockSrcIDs.assign(static_cast<size_t>(numCacheBlocks), -1);
    cacheBlockLastUse.assign(static_cast<size_t>(numCacheBlocks), -1);
    rawBlock.assign(static_cast<size_t>(bytesPerFrame) * kBlockFrames, 0);
    const int32_t half = numCacheBlocks / 2;
    int32_t loaded = 0;
    for (int32_t b = 0; b < half; ++b, ++loaded)
        loadBlock(b);
    for (int32_t b = numSrcBlocks - 1; loaded < numCacheBlocks; --b, ++loaded)
        loadBlock(b);
    return { true, 0, "" };
}

int32_t WavReader::findCacheBlock(int32_t srcBlockID) const
{
    for (int32_t i = 0; i < numCacheBlocks; ++i)
        if (cacheBlockSrcIDs[static_cast<size_t>(i)] == srcBlockID)
            return i;
    return -1;
}

int32_t WavReader::findLeastRecentlyUsedCacheBlock() const
{
    if (numCacheBlocks < 2)
        return 0;
    int32_t best = 0;
    for (int32_t i = 1; i < numCacheBlocks; ++i)
        if (cacheBlockLastUse[static_cast<size_t>(i)] < cacheBlockLastUse[static_cast<size_t>(best)])
            best = i;
    return best;
}

float* WavReader::getCacheBlockPtr(int32_t blockID)
{
    if (!ZB_ASSERT_AS(blockID >= 0 && blockID < numCacheBlocks, "blockID >= 0 && blockID < numCacheBlocks",
                      "WavReader::getCacheBlockPtr", "Invalid cache block ID %d %d", blockID, numCacheBlocks))
        return cacheBuffer.data(); // block 0 (or nothing): never memory outside the cache
    return cacheBuffer.data() + static_cast<size_t>(blockID) * static_cast<size_t>(numChannels) * kBlockFrames;
}

int32_t WavReader::loadBlock(int32_t srcBlockID)
{
    ZB_ASSERT_AS(stream.is_open(), "stream.is_open()", "WavReader::loadBlock",
                 "WavReader::loadBlock() stream is not open?? path:%s", path.c_str());
    ZB_ASSERT_AS(srcBlockID >= 0 && srcBlockID < numSrcBlocks, "srcBlockID >= 0 && srcBlockID < numSrcBlocks",
                 "WavReader::loadBlock", "srcBlockID %d out of range. numSrcBlocks: %d. path: %s", srcBlockID,
                 numSrcBlocks, path.c_str());
    const int32_t cacheBlockID = findCacheBlock(srcBlockID);
    if (!ZB_ASSERT_AS(cacheBlockID < 0, "cacheBlockID < 0", "WavReader::loadBlock",
                      "WavReader::loadBlock srcBlockID %d already loaded", srcBlockID))
        return cacheBlockID;
    if (numCacheBlocks < 1)
        return -1; // nothing to load into (an empty file)

    const int32_t v = findLeastRecentlyUsedCacheBlock();
    const int64_t seekPos = static_cast<int64_t>(bytesPerFrame) * srcBlockID * kBlockFrames + pcmStart;
    stream.clear();
    stream.seekg(seekPos);
    ZB_ASSERT_AS(stream.tellg() == seekPos, "stream.tellg() == seekPos", "WavReader::loadBlock",
                 "Seek failed! srcBlockID:%d, seekPos:%d, path:%s", srcBlockID, static_cast<int32_t>(seekPos),
                 path.c_str());

    int32_t numFramesExpected = kBlockFrames;
    if (srcBlockID == numSrcBlocks - 1)
        numFramesExpected = numFrames - srcBlockID * kBlockFrames;
    numFramesExpected = std::clamp(numFramesExpected, 0, kBlockFrames);
    int32_t numFramesRead = 0;
    if (bytesPerFrame > 0 && numFramesExpected > 0)
    {
        stream.read(reinterpret_cast<char*>(rawBlock.data()), static_cast<std::streamsize>(numFramesExpected) * bytesPerFrame);
        numFramesRead = static_cast<int32_t>(stream.gcount() / bytesPerFrame);
    }
    ZB_ASSERT_AS(numFramesRead == numFramesExpected, "numFramesRead == numFramesExpected", "WavReader::loadBlock",
                 "Couldn't read block %d. numSrcBlocks:%d, numFramesExpected:%d, numFramesRead:%d, path:%s, exists:%d",
                 srcBlockID, numSrcBlocks, numFramesExpected, numFramesRead, path.c_str(), pathExists(path) ? 1 : 0);

    float* block = getCacheBlockPtr(v);
    const int32_t channels = numChannels;
    PCMRaw_to_PCMfloat32(rawBlock.data(), audioFormat, bitsPerSample, block, numFramesRead * channels);
    if (numFramesRead < kBlockFrames)
        DSP_vclr(block + static_cast<size_t>(numFramesRead) * static_cast<size_t>(channels), 1,
                 static_cast<DSP_Length>(kBlockFrames - numFramesRead) * static_cast<DSP_Length>(channels));
    cacheBlockSrcIDs[static_cast<size_t>(v)] = srcBlockID;
    ++useCounter;
    cacheBlockLastUse[static_cast<size_t>(v)] = useCounter;
    return v;
}

void WavReader::getAudio(int32_t fromFrame, int32_t numFramesToGet, float* dest, int32_t loopLength, int32_t loopStart,
                         bool smooth)
{
    ZB_ASSERT_AS(numFramesToGet > 0, "numFramesToGet > 0", "WavReader::getAudio", "numFramesToGet: %d", numFramesToGet);
    const int32_t fileFrames = numFrames;
    const int32_t rate = sampleRate;
    if (fileFrames == 0 || static_cast<int64_t>(fromFrame) > static_cast<int64_t>(fileFrames) + static_cast<int64_t>(rate) * 3600)
    {
        const int32_t c = monoAsStereo ? 2 : numChannels.load();
        if (dest != nullptr && numFramesToGet > 0)
            std::fill(dest, dest + static_cast<size_t>(numFramesToGet) * static_cast<size_t>(c), 0.0f);
        return;
    }

    int64_t loopEnd = loopLength == kNoLoop ? kNoLoop : static_cast<int64_t>(loopStart) + loopLength;
    if (!ZB_ASSERT_AS(fromFrame < loopEnd, "fromFrame < loopEnd", "WavReader::getAudio",
                      "fromFrame must be less than loopEnd. fromFrame: %d, loopEnd: %d", fromFrame,
                      static_cast<int32_t>(loopEnd))
        || loopLength < 1)
        loopEnd = kNoLoop; // a loop the read could never leave is read as no loop

    Deglitcher smoother;
    smoother.init(rate, numChannels, 0.001f);

    readInProgress.store(true);
    std::lock_guard<std::mutex> lock(readerMutex);
    const int32_t channels = numChannels;
    int64_t pos = fromFrame;
    int64_t remaining = numFramesToGet;
    float* out = dest;
    while (remaining >= 1)
    {
        int64_t n = 0;
        bool silence = false;
        if (pos < 0)
        {
            const int64_t z = loopEnd < 0 ? loopEnd : 0;
            n = std::min(remaining, z - pos);
            silence = true;
        }
        else if (pos < numFrames)
        {
            const auto b = static_cast<int32_t>(pos / kBlockFrames);
            const int64_t offset = pos - static_cast<int64_t>(b) * kBlockFrames;
            int32_t c = findCacheBlock(b);
            if (c < 0)
                c = loadBlock(b);
            if (c < 0)
            {
                n = std::min<int64_t>(remaining, kBlockFrames - offset);
                silence = true;
            }
            else
            {
                ++useCounter;
                cacheBlockLastUse[static_cast<size_t>(c)] = useCounter;
                n = std::min({ remaining, kBlockFrames - offset, std::min<int64_t>(numFrames, loopEnd) - pos });
                if (n < 1)
                {
                    n = 1;
                    silence = true;
                }
                else if (out != nullptr)
                {
                    const float* src = getCacheBlockPtr(c) + offset * channels;
                    std::memcpy(out, src, static_cast<size_t>(n * channels) * sizeof(float));
                    if (smooth)
                        smoother.process(out, static_cast<int>(n));
                    out += n * channels;
                }
            }
        }
        else
        {
            n = std::min(remaining, loopEnd - pos);
            silence = true;
        }
        n = std::max<int64_t>(n, 1); // always advance
        if (silence && out != nullptr)
        {
            std::fill(out, out + n * channels, 0.0f);
            out += n * channels;
        }
        remaining -= n;
        pos += n;
        if (pos == loopEnd)
        {
            pos = loopStart;
            smoother.trigger();
        }
        else if (pos == loopStart || pos == numFrames)
            smoother.trigger();
    }
    if (dest != nullptr && channels == 1 && monoAsStereo && numFramesToGet > 0)
        monoToStereoInplace(dest, numFramesToGet);
    lastReadPosition.store(static_cast<int32_t>(pos));
    readInProgress.store(false);
}

std::vector<float> WavReader::getAudio(int32_t fromFrame, int32_t numFrames_)
{
    if (!ZB_ASSERT_AS(numFrames_ >= 0, "numFrames_ >= 0", "WavReader::getAudio",
                      "Can't read negative number of frames (%d)", numFrames_))
        return {};
    std::vector<float> samples(static_cast<size_t>(numFrames_) * static_cast<size_t>(std::max(getNumChannels(), 0)), 0.0f);
    getAudio(fromFrame, numFrames_, samples.data(), kNoLoop, 0, true);
    return samples;
}

void WavReader::read(float start, float length, float fade, int32_t blockFrames,
                     const std::shared_ptr<WavBlockConsumer>& consumer)
{
    if (!ZB_ASSERT_AS(length >= 0, "length >= 0", "WavReader::read", "Negative trimming length"))
        return;
    if (!ZB_ASSERT_AS(length >= 2 * fade, "length >= 2 * fade", "WavReader::read",
                      "Fade in + out is longer than trimmed clip!"))
        fade = 0.0f;
    if (blockFrames < 1 || !consumer)
        return;

    const int32_t C = getNumChannels();
    const auto r = static_cast<float>(sampleRate.load());
    const auto startFrame = static_cast<int32_t>(start * r);
    const auto lengthFrames = static_cast<int32_t>(length * r);
    const auto fadeFrames = static_cast<int32_t>(std::fabs(fade * r));
    const bool fadeIn = fadeFrames >= 1 && startFrame >= 1;
    const bool fadeOut = fadeFrames >= 1 && static_cast<int64_t>(startFrame) + lengthFrames < numFrames;
    std::vector<float> fadeInGains, fadeOutGains;
    if (fadeIn)
    {
        fadeInGains.resize(static_cast<size_t>(fadeFrames) * static_cast<size_t>(C));
        fillLinearRamp(0.0f, 1.0f, fadeInGains.data(), fadeFrames, C);
    }
    if (fadeOut)
    {
        fadeOutGains.resize(static_cast<size_t>(fadeFrames) * static_cast<size_t>(C));
        fillLinearRamp(1.0f, 0.0f, fadeOutGains.data(), fadeFrames, C);
    }

    std::vector<float> buffer;
    std::vector<int16_t> converted;
    std::vector<uint8_t> bytes;
    int32_t p = 0, q = 0;
    for (int32_t done = 0; done < lengthFrames;)
    {
        const int32_t n = std::min(blockFrames, lengthFrames - done);
        const size_t samples = static_cast<size_t>(n) * static_cast<size_t>(C);
        buffer.assign(samples, 0.0f);
        getAudio(startFrame + done, n, buffer.data(), kNoLoop, 0, true);
        if (fadeIn && p < fadeFrames)
        {
            const int32_t m = std::min(fadeFrames - p, n);
            for (size_t i = 0; i < static_cast<size_t>(m) * static_cast<size_t>(C); ++i)
                buffer[i] *= fadeInGains[static_cast<size_t>(p) * static_cast<size_t>(C) + i];
            p += m;
        }
        else if (fadeOut && done + n >= lengthFrames - fadeFrames)
        {
            const int32_t w = std::max(lengthFrames - fadeFrames - done, 0);
            const int32_t m = std::min(fadeFrames - q, n - w);
            for (size_t i = 0; i < static_cast<size_t>(std::max(m, 0)) * static_cast<size_t>(C); ++i)
                buffer[static_cast<size_t>(w) * static_cast<size_t>(C) + i] *= fadeOutGains[static_cast<size_t>(q) * static_cast<size_t>(C) + i];
            q += std::max(m, 0);
        }
        converted.resize(samples);
        convertFloatToInt16(buffer.data(), converted.data(), static_cast<int64_t>(samples));
        bytes.resize(samples * 2);
        std::memcpy(bytes.data(), converted.data(), bytes.size());
        consumer->onBlock(bytes, static_cast<float>(startFrame + done) / r);
        done += n;
    }
}

void WavReader::addSrcBlockIDToPrefetchQueue(int32_t srcBlockID)
{
    if (!ZB_ASSERT_AS(numSrcBlocks > 0, "numSrcBlocks > 0", "WavReader::addSrcBlockIDToPrefetchQueue",
                      "numSrcBlocks:%d, srcBlockID:%d, path:%s", numSrcBlocks, srcBlockID, path.c_str()))
        return;
    int32_t id = srcBlockID % numSrcBlocks;
    if (id < 0)
        id += numSrcBlocks;
    if (!isSrcBlockCached(id))
        prefetchQueue.push_back(id);
}

void WavReader::prefetchAt(int32_t frame)
{
    std::lock_guard<std::mutex> lock(readerMutex);
    clearPrefetchQueue();
    const int32_t b = frame / kBlockFrames;
    if (b >= 0 && b < numSrcBlocks)
        addSrcBlockIDToPrefetchQueue(b);
    if (numSrcBlocks != 0)
    {
        const int32_t lo = std::min(b, numSrcBlocks);
        const int32_t hi = std::max(b, 0);
        for (int32_t k = 1; k <= kPrefetchReach; ++k)
        {
            addSrcBlockIDToPrefetchQueue(lo - k);
            addSrcBlockIDToPrefetchQueue(hi + k);
        }
    }
    while (!readInProgress.load() && !prefetchQueue.empty())
    {
        const int32_t srcBlockID = prefetchQueue.front();
        prefetchQueue.pop_front();
        ZB_ASSERT_AS(srcBlockID >= 0 && srcBlockID < numSrcBlocks, "srcBlockID >= 0 && srcBlockID < numSrcBlocks",
                     "WavReader::prefetchAt", "srcBlockID %d out of valid range [0, %d]", srcBlockID, numSrcBlocks - 1);
        if (!isSrcBlockCached(srcBlockID))
            loadBlock(srcBlockID);
    }
}

std::vector<int32_t> WavReader::getCachedSourceBlocks()
{
    std::lock_guard<std::mutex> lock(readerMutex);
    return cacheBlockSrcIDs;
}

std::vector<int32_t> WavReader::getPrefetchQueue()
{
    std::lock_guard<std::mutex> lock(readerMutex);
    return { prefetchQueue.begin(), prefetchQueue.end() };
}
