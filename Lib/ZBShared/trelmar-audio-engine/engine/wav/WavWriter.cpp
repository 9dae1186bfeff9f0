#include "wav/WavWriter.h"

#include "core/ErrorReport.h"
#include "util/FileUtils.h"
#include "wav/FileSync.h"
#include "wav/WavFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

WavWriter::~WavWriter()
{
    if (outStream.is_open())
    {
        outStream.close();
        std::remove(tempPath.c_str());
    }
}

bool WavWriter::open(const std::string& path, int32_t sampleRate_, int32_t numChannels_)
{
    return openWithFormat(path, sampleRate_, numChannels_, 16, false);
}

bool WavWriter::openWithFormat(const std::string& path, int32_t sampleRate_, int32_t numChannels_, int16_t bitDepth,
                               bool isFloat)
{
    closeInternal();
    const uint16_t format = isFloat ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
    if (!ZB_ASSERT_AS(formatComboIsSupported(format, bitDepth), "formatComboIsSupported(format, bitDepth)",
                      "WavWriter::openWithFormat", "Unsupported audioFormat:%X, bitsPerSample:%d", format, bitDepth))
        return false;

    // The target is not touched here: it is replaced by the finished file at close.
    wavPath = path;
    tempPath = wavPath + ".temp";
    outStream.clear();
    outStream.open(tempPath, std::ios::binary | std::ios::trunc);
    if (!outStream.is_open())
    {
        const int err = errno;
        const bool dirExists = pathExists(getDirectory(tempPath));
        ZB_ASSERT_AS(outStream.is_open(), "outStream.is_open()", "WavWriter::openWithFormat",
                     "Can't create file %s. dirExists:%d, errno:%d ('%s')", tempPath.c_str(), dirExists ? 1 : 0, err,
                     std::strerror(err));
        return false;
    }
    audioFormat = format;
    sampleRate = sampleRate_;
    numChannels = numChannels_;
    bitsPerSample = bitDepth;
    bytesPerFrame = numChannels * bitDepth / 8;
    numFramesWritten = 0;
    conversionBuffer.assign(static_cast<size_t>(std::max(bytesPerFrame, 0)) * 1024, 0);
    writeWavHeader(outStream, format, sampleRate, 0, static_cast<uint16_t>(numChannels), static_cast<uint16_t>(bitDepth));
    headerSize = static_cast<int32_t>(outStream.tellp());
    return true;
}

bool WavWriter::writeAudio(const float* samples, int32_t numFrames)
{
    if (!ZB_ASSERT_AS(outStream.is_open(), "outStream.is_open()", "WavWriter::writeAudio",
                      "Can't write to non-opened file"))
        return false;
    if (numFrames <= 0)
        return true;
    if (bytesPerFrame <= 0)
        return false; // opened with no channels: nothing can be written
    int32_t done = 0;
    while (done < numFrames)
    {
        const int32_t m = std::min(numFrames - done, 1024);
        PCMFloat32_to_PCMRaw(samples + static_cast<size_t>(done) * static_cast<size_t>(numChannels), audioFormat,
                             bitsPerSample, conversionBuffer.data(), m * numChannels);
        outStream.write(reinterpret_cast<const char*>(conversionBuffer.data()), static_cast<std::streamsize>(m) * bytesPerFrame);
        numFramesWritten += m;
        done += m;
    }
    // A failed write (a full disk) is a failure, not a success.
    return !outStream.fail();
}

bool WavWriter::write(const std::vector<float>& samples)
{
    if (!outStream.is_open() || numChannels <= 0)
        return writeAudio(samples.data(), 0);
    return writeAudio(samples.data(), static_cast<int32_t>(samples.size() / static_cast<size_t>(numChannels)));
}

bool WavWriter::writeBytes(const std::vector<uint8_t>& bytes)
{
    if (!ZB_ASSERT_AS(outStream.is_open(), "outStream.is_open()", "WavWriter::writeBytes",
                      "Can't write to non-opened file"))
        return false;
    outStream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (bytesPerFrame > 0)
        numFramesWritten += static_cast<int32_t>(bytes.size()) / bytesPerFrame;
    return !outStream.fail();
}

bool WavWriter::reserveLength(int64_t numFrames)
{
    if (!ZB_ASSERT_AS(outStream.is_open(), "outStream.is_open()", "WavWriter::reserveLength",
                      "Open file before calling reserveLength()"))
        return false;
    const int64_t wanted = static_cast<int64_t>(bytesPerFrame) * numFrames + headerSize;
    if (wanted > static_cast<int64_t>(outStream.tellp()))
    {
        outStream.flush();
        return resizeFile(tempPath, static_cast<uint64_t>(wanted));
    }
    return true;
}

void WavWriter::close() { closeInternal(); }

void WavWriter::closeWithNumFrames(int32_t numFrames)
{
    numFramesWritten = numFrames;
    closeInternal();
}

void WavWriter::closeInternal()
{
    if (!outStream.is_open())
        return;
    outStream.flush();
    outStream.seekp(0);
    writeWavHeader(outStream, audioFormat, sampleRate, numFramesWritten, static_cast<uint16_t>(numChannels),
                   static_cast<uint16_t>(bitsPerSample));
    outStream.flush();
    const bool writeFailed = outStream.fail();
    outStream.close();

    if (writeFailed)
    {
        // A file that could not be written whole never replaces the target.
        ZB_ASSERT(!writeFailed, "WavWriter::closeInternal", "Writing failed, target left unchanged. wavPath:%s",
                  wavPath.c_str());
        std::remove(tempPath.c_str());
        return;
    }
    resizeFile(tempPath, static_cast<uint64_t>(static_cast<int64_t>(bytesPerFrame) * std::max(numFramesWritten, 0) + headerSize));
    syncFileToDisk(tempPath);
    const zb::Result result = renameFile(tempPath, wavPath);
    if (!ZB_ASSERT_AS(result.ok, "result.ok", "WavWriter::closeInternal", "renameFile() failed. msg:%s",
                      result.message.c_str()))
        return;
    syncFolderOf(wavPath);
}
