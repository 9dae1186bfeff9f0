#include "wav/WavFileUtils.h"

#include "core/ErrorReport.h"
#include "dsp/DspHelpers.h"
#include "util/FileUtils.h"
#include "wav/FileSync.h"
#include "wav/WavFormat.h"
#include "wav/WavReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

namespace
{
struct Header
{
    uint16_t audioFormat = 0;
    int32_t sampleRate = 0;
    int32_t numFrames = 0;
    int16_t numChannels = 0;
    int16_t bitsPerSample = 0;
};

bool readHeader(std::ifstream& stream, Header& h)
{
    return readWavHeader(stream, h.audioFormat, h.sampleRate, h.numFrames, h.numChannels, h.bitsPerSample);
}

// Bytes from the stream's position (the data start) to the end of the file; the position is kept.
int64_t bytesAfterPosition(std::ifstream& stream)
{
    stream.clear();
    const std::streamoff start = stream.tellg();
    stream.seekg(0, std::ios::end);
    const std::streamoff end = stream.tellg();
    stream.seekg(start);
    return start >= 0 && end >= start ? static_cast<int64_t>(end - start) : 0;
}

// The frame count to read: the header's, cut to maxDurSecs (0 or less: no limit).
int32_t limitToDuration(int32_t n, int32_t sampleRate, float maxDurSecs, bool& truncated)
{
    truncated = false;
    if (maxDurSecs > 0.0f)
    {
        const float limit = std::ceil(static_cast<float>(sampleRate) * maxDurSecs);
        if (limit < static_cast<float>(n))
        {
            n = static_cast<int32_t>(limit);
            truncated = true;
        }
    }
    return n;
}

struct HeaderInfo
{
    bool ok = false;
    Header header;
};

HeaderInfo readHeaderOnly(const std::string& path)
{
    HeaderInfo info;
    if (!pathExists(path) || getFileSize(path) == 0)
        return info;
    std::ifstream stream(path, std::ios::binary);
    if (!stream.is_open())
        return info;
    info.ok = readHeader(stream, info.header);
    return info;
}
} // namespace

zb::Result readWavFile(const std::string& path, std::vector<float>& samples, int32_t& sampleRate, int32_t& numChannels,
                       float maxDurSecs)
{
    samples.clear();
    sampleRate = 0;
    numChannels = 0;
    if (!pathExists(path))
        return { false, -1, zb::formatCLocale("File doesn't exist: %s ", path.c_str()) };
    std::ifstream stream(path, std::ios::binary);
    if (!stream.is_open())
    {
        const int err = errno;
        return { false, -1, zb::formatCLocale("Couldn't open %s, errno:%d ('%s') ", path.c_str(), err, std::strerror(err)) };
    }
    Header h;
    const bool headerOk = readWavHeader(stream, h.audioFormat, sampleRate, h.numFrames, h.numChannels, h.bitsPerSample);
    if (!headerOk)
        return { false, -1, "Invalid wave file, could not read header " };
    numChannels = h.numChannels;
    if (sampleRate < 8000 || sampleRate > 192000)
        return { false, -1, zb::formatCLocale("Invalid sample rate sr:%d ", sampleRate) };

    bool truncated = false;
    const int32_t n = limitToDuration(h.numFrames, sampleRate, maxDurSecs, truncated);
    const int64_t totalNumBytes = static_cast<int64_t>(n) * numChannels * h.bitsPerSample / 8;
    // The header's count is only a claim: nothing is allocated for bytes that are not there.
    const int64_t present = bytesAfterPosition(stream);
    if (n < 0 || totalNumBytes > present)
        return { false, -1,
                 zb::formatCLocale("Couldn't read audio data. totalNumBytes:%d, numBytesRead:%d, path:%s ",
                                   static_cast<int32_t>(totalNumBytes), static_cast<int32_t>(present), path.c_str()) };

    samples.assign(static_cast<size_t>(n) * static_cast<size_t>(numChannels), 0.0f);
    std::vector<uint8_t> bytes(static_cast<size_t>(totalNumBytes));
    stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(totalNumBytes));
    const auto numBytesRead = static_cast<int64_t>(stream.gcount());
    if (numBytesRead < totalNumBytes)
        return { false, -1,
                 zb::formatCLocale("Couldn't read audio data. totalNumBytes:%d, numBytesRead:%d, path:%s ",
                                   static_cast<int32_t>(totalNumBytes), static_cast<int32_t>(numBytesRead), path.c_str()) };
    PCMRaw_to_PCMfloat32(bytes.data(), h.audioFormat, h.bitsPerSample, samples.data(),
                         static_cast<int32_t>(samples.size()));
    return { true, truncated ? 1 : 0, " " };
}

zb::Result readWavFileInt16(const std::string& path, std::vector<int16_t>& samples, int32_t& sampleRate,
                            int32_t& numChannels, float maxDurSecs)
{
    samples.clear();
    sampleRate = 0;
    numChannels = 0;
    if (!pathExists(path))
        return { false, -1, zb::formatCLocale("File doesn't exist: %s ", path.c_str()) };

    if (getExtension(path, false) == "wav")
    {
        std::ifstream stream(path, std::ios::binary);
        if (!stream.is_open())
        {
            const int err = errno;
            return { false, -1, zb::formatCLocale("Couldn't open %s, errno:%d ('%s') ", path.c_str(), err, std::strerror(err)) };
        }
        Header h;
        if (readHeader(stream, h) && h.bitsPerSample == 16)
        {
            bool truncated = false;
            const int32_t n = limitToDuration(h.numFrames, h.sampleRate, maxDurSecs, truncated);
            const int64_t frameBytes = static_cast<int64_t>(h.numChannels) * 2;
            const int64_t framesPresent = bytesAfterPosition(stream) / frameBytes;
            if (n < 0 || n > framesPresent)
                return { false, -1, zb::formatCLocale("numFrames:%d, numFramesRead:%d ", n, static_cast<int32_t>(framesPresent)) };
            samples.resize(static_cast<size_t>(n) * static_cast<size_t>(h.numChannels));
            stream.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(n * frameBytes));
            const auto framesRead = static_cast<int32_t>(stream.gcount() / frameBytes);
            if (framesRead != n)
            {
                samples.clear();
                return { false, -1, zb::formatCLocale("numFrames:%d, numFramesRead:%d ", n, framesRead) };
            }
            sampleRate = h.sampleRate;
            numChannels = h.numChannels;
            return { true, truncated ? 1 : 0, truncated ? "truncated" : " " };
        }
    }

    std::vector<float> floats;
    const zb::Result result = readWavFile(path, floats, sampleRate, numChannels, maxDurSecs);
    if (!result.ok)
        return { false, -1, " " };
    samples.resize(floats.size());
    convertFloatToInt16(floats.data(), samples.data(), static_cast<int64_t>(floats.size()));
    return result;
}

bool audioWrite(const std::string& path, const std::vector<int16_t>& x, int32_t sr, int32_t numCh)
{
    if (!ZB_ASSERT_AS(numCh > 0, "numCh > 0", "audioWrite", "numCh must be greater than zero. numCh:%d", numCh))
        return false;
    if (!ZB_ASSERT_AS(sr > 0, "sr > 0", "audioWrite", "sr must be greater than zero. sr:%d", sr))
        return false;
    const std::string tempPath = path + ".temp";
    std::ofstream outStream(tempPath, std::ios::binary | std::ios::trunc);
    if (!outStream.is_open())
    {
        const int err = errno;
        ZB_ASSERT_AS(outStream.is_open(), "outStream.is_open()", "audioWrite", "Can't open %s, errno:%d ('%s')",
                     tempPath.c_str(), err, std::strerror(err));
        return false;
    }
    ZB_ASSERT_AS(x.size() % numCh == 0, "x.size() % numCh == 0", "audioWrite",
                 "x.size() should be multiple of numCh. x.size():%d, numCh:%d", static_cast<int32_t>(x.size()), numCh);
    const auto frames = static_cast<int32_t>(x.size() / static_cast<size_t>(numCh));
    writeWavHeader(outStream, WAVE_FORMAT_PCM, sr, frames, static_cast<uint16_t>(numCh), 16);
    std::vector<uint8_t> bytes(static_cast<size_t>(frames) * static_cast<size_t>(numCh) * 2);
    for (size_t i = 0; i < bytes.size() / 2; ++i)
    {
        const auto v = static_cast<uint16_t>(x[i]);
        bytes[2 * i] = static_cast<uint8_t>(v & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    outStream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    outStream.close();
    if (outStream.fail())
    {
        // Never rename a half-written file over the target.
        ZB_ASSERT(!outStream.fail(), "audioWrite", "Writing failed, target left unchanged. path:%s", path.c_str());
        std::remove(tempPath.c_str());
        return false;
    }
    syncFileToDisk(tempPath);
    const zb::Result result = renameFile(tempPath, path);
    if (!ZB_ASSERT_AS(result.ok, "result.ok", "audioWrite", "renameFile() failed. msg:%s", result.message.c_str()))
        return false;
    syncFolderOf(path);
    return true;
}

bool audioWrite(const std::string& path, const std::vector<float>& samples, int32_t sampleRate, int32_t numChannels)
{
    std::vector<int16_t> converted(samples.size());
    convertFloatToInt16(samples.data(), converted.data(), static_cast<int64_t>(samples.size()));
    return audioWrite(path, converted, sampleRate, numChannels);
}

bool getWavInfo(const std::string& path, int32_t* sampleRate, int32_t* numFrames, int16_t* numChannels,
                int16_t* bitsPerSample)
{
    const HeaderInfo info = readHeaderOnly(path);
    if (!info.ok)
        return false;
    if (sampleRate != nullptr)
        *sampleRate = info.header.sampleRate;
    if (numFrames != nullptr)
        *numFrames = info.header.numFrames;
    if (numChannels != nullptr)
        *numChannels = info.header.numChannels;
    if (bitsPerSample != nullptr)
        *bitsPerSample = info.header.bitsPerSample;
    return true;
}

double getWavDurationSecs(const std::string& path)
{
    const HeaderInfo info = readHeaderOnly(path);
    if (!info.ok || info.header.sampleRate <= 0)
        return 0.0;
    return static_cast<double>(info.header.numFrames) / info.header.sampleRate;
}

zb::Result checkWavFile(const std::string& path, int32_t expectedSampleRate, int32_t expectedMaxNumCh)
{
    if (!pathExists(path))
        return { false, -1, zb::formatCLocale("Wav does not exist. %s ", path.c_str()) };
    std::ifstream stream(path, std::ios::binary);
    if (!stream.is_open())
    {
        const int err = errno;
        return { false, -1,
                 zb::formatCLocale("Can't open wavPath:%s, errno:%d ('%s') ", path.c_str(), err, std::strerror(err)) };
    }
    Header h;
    if (!readHeader(stream, h))
        return { false, -1, zb::formatCLocale("Can't read wav header %s ", path.c_str()) };
    if (expectedSampleRate >= 1 && h.sampleRate != expectedSampleRate)
        return { false, -1,
                 zb::formatCLocale("Unexpected sample rate sr:%d, expectedSampleRate:%d, wavPath:%s ", h.sampleRate,
                                   expectedSampleRate, path.c_str()) };
    if (expectedMaxNumCh >= 1 && h.numChannels > expectedMaxNumCh)
        return { false, -1,
                 zb::formatCLocale("Unexpected number of channels numCh:%d, expectedMaxNumCh:%d, wavPath:%s ",
                                   h.numChannels, expectedMaxNumCh, path.c_str()) };
    stream.clear();
    const std::streamoff dataStart = stream.tellg();
    stream.seekg(0, std::ios::end);
    const int64_t fileLen = static_cast<int64_t>(stream.tellg());
    const int64_t pcmDataLen = dataStart >= 0 ? fileLen - dataStart : 0;
    const int64_t expectedPCMDataLen = static_cast<int64_t>(h.numChannels) * h.bitsPerSample / 8 * h.numFrames;
    // A negative count is a wrapped one that no file can hold.
    if (h.numFrames < 0 || pcmDataLen < expectedPCMDataLen)
        return { false, -1,
                 zb::formatCLocale("File too small for numFrames:%d, fileLen:%d, pcmDataLen:%d, expectedPCMDataLen:%d, "
                                   "wavPath:%s ",
                                   h.numFrames, static_cast<int32_t>(fileLen), static_cast<int32_t>(pcmDataLen),
                                   static_cast<int32_t>(expectedPCMDataLen), path.c_str()) };
    return { true, 0, "" };
}

zb::Result checkWavFile(const std::string& path, int32_t expectedSampleRate) { return checkWavFile(path, expectedSampleRate, 0); }

bool wavIsSilent(const std::string& path)
{
    std::ifstream inStream(path, std::ios::binary);
    if (!inStream.is_open())
    {
        const int err = errno;
        ZB_ASSERT_AS(inStream.is_open(), "inStream.is_open()", "wavIsSilent", "Couldn't open %s, errno:%d ('%s')",
                     path.c_str(), err, std::strerror(err));
        return false;
    }
    Header h;
    const bool wavHeaderOK = readHeader(inStream, h);
    if (!ZB_ASSERT_AS(wavHeaderOK, "wavHeaderOK", "wavIsSilent", "Can't read wav header, wavPath:%s", path.c_str()))
        return false;
    inStream.clear();
    // A wrapped negative count stands for a huge one: read to the end of the file.
    int64_t remaining = h.numFrames >= 0 ? static_cast<int64_t>(h.numFrames) * (h.bitsPerSample / 8 * h.numChannels)
                                         : std::numeric_limits<int64_t>::max();
    char buffer[4096];
    while (remaining > 0)
    {
        inStream.read(buffer, static_cast<std::streamsize>(std::min<int64_t>(remaining, sizeof(buffer))));
        const auto got = static_cast<int64_t>(inStream.gcount());
        if (got <= 0)
            break; // the data ends early: what is there decides
        for (int64_t i = 0; i < got; ++i)
            if (buffer[i] != 0)
                return false;
        remaining -= got;
    }
    return true;
}

float getAbsMaxSample(const std::string& path, double startSecs, double durSecs)
{
    if (!ZB_ASSERT_AS(durSecs >= 0, "durSecs >= 0", "getAbsMaxSample", "durSecs must be positive, durSecs:%lf",
                      durSecs))
        return -1.0f;
    auto wavReader = std::make_unique<WavReader>(false);
    if (!wavReader->openFile(path).ok)
    {
        ZB_ASSERT_AS(wavReader->is_open(), "wavReader.is_open()", "getAbsMaxSample", "Couldn't open file, wavPath:%s",
                     path.c_str());
        return -1.0f;
    }
    const int32_t rate = wavReader->getSampleRate();
    const int32_t channels = wavReader->getNumChannels();
    const double sStart = std::ceil(rate * startSecs);
    const double sCount = std::floor(rate * durSecs);
    const auto s = static_cast<int64_t>(std::clamp(sStart, -2147483648.0, 2147483647.0));
    const auto n = static_cast<int64_t>(std::clamp(sCount, 0.0, 2147483647.0));
    const int64_t from = std::max<int64_t>(s, 0);
    const int64_t end = std::min<int64_t>(wavReader->getNumFrames(), s + n);
    float peak = 0.0f;
    std::vector<float> buffer(static_cast<size_t>(1024) * static_cast<size_t>(std::max(channels, 1)));
    for (int64_t pos = from; pos < end; pos += 1024)
    {
        const auto count = static_cast<int32_t>(std::min<int64_t>(1024, end - pos));
        wavReader->getAudio(static_cast<int32_t>(pos), count, buffer.data(), WavReader::kNoLoop, 0, true);
        for (size_t i = 0; i < static_cast<size_t>(count) * static_cast<size_t>(channels); ++i)
        {
            const float v = std::fabs(buffer[i]);
            if (v > peak) // NaN compares false
                peak = v;
        }
    }
    wavReader->close();
    return peak;
}
