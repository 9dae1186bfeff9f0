#include "wav/WavFormat.h"

#include "core/ErrorReport.h"
#include "core/Notice.h"
#include "dsp/DspHelpers.h"

#include <cmath>
#include <cstring>

namespace
{
template <typename T>
void writeLE(std::ostream& stream, T value)
{
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    stream.write(reinterpret_cast<const char*>(bytes), sizeof(T));
}

template <typename T>
bool readLE(std::istream& stream, T& value)
{
    uint8_t bytes[sizeof(T)] = {};
    stream.read(reinterpret_cast<char*>(bytes), sizeof(T));
    if (stream.gcount() != static_cast<std::streamsize>(sizeof(T)))
        return false;
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    value = static_cast<T>(v);
    return true;
}

bool readTag(std::istream& stream, const char (&tag)[5])
{
    char bytes[4] = {};
    stream.read(bytes, 4);
    return stream.gcount() == 4 && std::memcmp(bytes, tag, 4) == 0;
}

bool isSupportedPair(uint16_t audioFormat, int32_t bitsPerSample)
{
    if (audioFormat == WAVE_FORMAT_PCM)
        return bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
    if (audioFormat == WAVE_FORMAT_IEEE_FLOAT)
        return bitsPerSample == 32 || bitsPerSample == 64;
    return false;
}

// Whether a block of samples is there to convert in a format we convert; an unsupported format is reported.
bool shouldConvert(uint16_t audioFormat, int32_t bitsPerSample, int32_t numSamples, const char* function)
{
    if (numSamples <= 0)
        return false;
    if (isSupportedPair(audioFormat, bitsPerSample))
        return true;
    ZB_ASSERT(false, function, "Unsupported format/bit-depth combo. audioFormat:%X, bitsPerSample:%d", audioFormat,
              bitsPerSample);
    return false;
}
} // namespace

std::ostream& writeWavHeader(std::ostream& stream, uint16_t audioFormat, int32_t sampleRate, int32_t numSamples,
                             uint16_t numChannels, uint16_t bitsPerSample)
{
    ZB_ASSERT_AS(audioFormat == WAVE_FORMAT_PCM || audioFormat == WAVE_FORMAT_IEEE_FLOAT,
                 "audioFormat == WAVE_FORMAT_PCM || audioFormat == WAVE_FORMAT_IEEE_FLOAT", "writeWavHeader",
                 "Unexpected audioFormat %X", audioFormat);
    ZB_ASSERT_AS(sampleRate >= MIN_SUPPORTED_SAMPLE_RATE && sampleRate <= MAX_SUPPORTED_SAMPLE_RATE,
                 "sampleRate >= MIN_SUPPORTED_SAMPLE_RATE && sampleRate <= MAX_SUPPORTED_SAMPLE_RATE", "writeWavHeader",
                 "sampleRate:%d", sampleRate);
    ZB_ASSERT_AS(numSamples >= 0, "numSamples >= 0", "writeWavHeader", "numSamples:%d", numSamples);
    ZB_ASSERT_AS(numChannels == 1 || numChannels == 2, "numChannels == 1 || numChannels == 2", "writeWavHeader",
                 "numChannels:%d", numChannels);
    ZB_ASSERT_AS(bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32
                     || bitsPerSample == 64,
                 "bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32 || "
                 "bitsPerSample == 64",
                 "writeWavHeader", "bitsPerSamples:%d", bitsPerSample);

    const int64_t dataSize = static_cast<int64_t>(numSamples) * numChannels * bitsPerSample / 8;
    const auto dataSize32 = static_cast<uint32_t>(dataSize);
    stream.write("RIFF", 4);
    writeLE<uint32_t>(stream, dataSize32 + 36u);
    stream.write("WAVE", 4);
    stream.write("fmt ", 4);
    writeLE<uint32_t>(stream, 16);
    writeLE<uint16_t>(stream, audioFormat);
    writeLE<uint16_t>(stream, numChannels);
    writeLE<uint32_t>(stream, static_cast<uint32_t>(sampleRate));
    const int64_t byteRate = static_cast<int64_t>(numChannels) * bitsPerSample * sampleRate / 8;
    writeLE<uint32_t>(stream, static_cast<uint32_t>(byteRate));
    writeLE<uint16_t>(stream, static_cast<uint16_t>(numChannels * bitsPerSample / 8));
    writeLE<uint16_t>(stream, bitsPerSample);
    stream.write("data", 4);
    writeLE<uint32_t>(stream, dataSize32);
    return stream;
}

uint32_t findWavChunk(std::istream& stream, uint32_t chunkId)
{
    for (int chunk = 0; chunk < 100; ++chunk)
    {
        if (stream.peek() == std::char_traits<char>::eof())
            return 0;
        const std::streamoff start = stream.tellg();
        if (start < 0)
            return 0;
        uint32_t id = 0, size = 0;
        if (!readLE(stream, id) || !readLE(stream, size))
            return 0;
        if (id == chunkId)
            return size;
        const std::streamoff next = start + 8 + static_cast<std::streamoff>(size) + (size & 1u);
        stream.seekg(next);
        if (!stream)
            return 0;
    }
    return 0;
}

bool readWavHeader(std::istream& stream, uint16_t& audioFormat, int32_t& sampleRate, int32_t& numFrames,
                   int16_t& numChannels, int16_t& bitsPerSample)
{
    uint32_t riffSize = 0;
    if (!readTag(stream, "RIFF") || !readLE(stream, riffSize) || !readTag(stream, "WAVE"))
        return false;
    const std::streamoff chunkListStart = stream.tellg();

    if (findWavChunk(stream, wavChunkId("fmt ")) < 16)
        return false;
    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0, byteRate = 0;
    if (!readLE(stream, format))
        return false;
    audioFormat = format;
    if (format != WAVE_FORMAT_PCM && format != WAVE_FORMAT_IEEE_FLOAT && format != WAVE_FORMAT_EXTENSIBLE)
        return false;
    if (!readLE(stream, channels))
        return false;
    numChannels = static_cast<int16_t>(channels);
    if (channels != 1 && channels != 2)
        return false;
    if (!readLE(stream, rate))
        return false;
    sampleRate = static_cast<int32_t>(rate);
    if (sampleRate < MIN_SUPPORTED_SAMPLE_RATE || sampleRate > MAX_SUPPORTED_SAMPLE_RATE)
        return false;
    if (!readLE(stream, byteRate) || !readLE(stream, blockAlign) || !readLE(stream, bits))
        return false;
    bitsPerSample = static_cast<int16_t>(bits);
    if (bits % 8 != 0)
        return false;
    if (static_cast<int64_t>(byteRate) != static_cast<int64_t>(channels) * bits * sampleRate / 8)
        return false;
    if (blockAlign != static_cast<uint16_t>(channels * bits / 8))
        return false;

    if (format == WAVE_FORMAT_EXTENSIBLE)
    {
        static const uint8_t kSubFormatTail[14] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };
        uint16_t extensionSize = 0, validBits = 0, subFormat = 0;
        uint32_t channelMask = 0;
        if (!readLE(stream, extensionSize) || extensionSize != 22)
            return false;
        if (!readLE(stream, validBits) || !readLE(stream, channelMask) || !readLE(stream, subFormat))
            return false;
        if (subFormat != WAVE_FORMAT_PCM && subFormat != WAVE_FORMAT_IEEE_FLOAT)
            return false;
        uint8_t tail[14] = {};
        stream.read(reinterpret_cast<char*>(tail), 14);
        if (stream.gcount() != 14 || std::memcmp(tail, kSubFormatTail, 14) != 0)
            return false;
        audioFormat = subFormat;
    }

    stream.clear();
    stream.seekg(chunkListStart);
    const uint32_t dataSize = findWavChunk(stream, wavChunkId("data"));
    if (!ZB_ASSERT_AS(blockAlign != 0, "blockAlign != 0", "readWavHeader", "Wave error: blockAlign can't be zero"))
        return false;
    numFrames = static_cast<int32_t>(dataSize / blockAlign);
    if (dataSize == 0xFFFFFFFFu)
    {
        zb::notice("AudioEngine: #### readWavHeader dataChunkSize is 0xffffffff? The wav file is invalid!\n");
        return false;
    }
    return true;
}

bool formatComboIsSupported(uint16_t audioFormat, int32_t bitsPerSample) { return isSupportedPair(audioFormat, bitsPerSample); }

void PCMFloat32_to_PCMRaw(const float* src, uint16_t audioFormat, int32_t bitsPerSample, uint8_t* dst, int32_t numSamples)
{
    if (!shouldConvert(audioFormat, bitsPerSample, numSamples, "PCMFloat32_to_PCMRaw"))
        return;
    const auto n = static_cast<size_t>(numSamples);
    if (audioFormat == WAVE_FORMAT_IEEE_FLOAT)
    {
        if (bitsPerSample == 32)
            std::memcpy(dst, src, n * sizeof(float));
        else
            for (size_t i = 0; i < n; ++i)
            {
                const double v = src[i];
                std::memcpy(dst + i * 8, &v, 8);
            }
        return;
    }
    switch (bitsPerSample)
    {
    case 8: convertFloatToUInt8(src, dst, numSamples); break;
    case 16:
        for (size_t i = 0; i < n; ++i)
        {
            int16_t s = 0;
            convertFloatToInt16(src + i, &s, 1);
            std::memcpy(dst + 2 * i, &s, 2);
        }
        break;
    case 24: convertFloatToInt24(src, dst, static_cast<uint32_t>(numSamples)); break;
    case 32:
        for (size_t i = 0; i < n; ++i)
        {
            int32_t s = 0;
            convertFloatToInt32(src + i, &s, 1);
            std::memcpy(dst + 4 * i, &s, 4);
        }
        break;
    default: break;
    }
}

void PCMRaw_to_PCMfloat32(const uint8_t* src, uint16_t audioFormat, int32_t bitsPerSample, float* dst, int32_t numSamples)
{
    if (!shouldConvert(audioFormat, bitsPerSample, numSamples, "PCMRaw_to_PCMfloat32"))
        return;
    const auto n = static_cast<size_t>(numSamples);
    if (audioFormat == WAVE_FORMAT_IEEE_FLOAT)
    {
        if (bitsPerSample == 32)
            std::memcpy(dst, src, n * sizeof(float));
        else
            for (size_t i = 0; i < n; ++i)
            {
                double v = 0.0;
                std::memcpy(&v, src + i * 8, 8);
                dst[i] = static_cast<float>(v);
            }
        return;
    }
    switch (bitsPerSample)
    {
    case 8: convertUInt8ToFloat(src, dst, numSamples); break;
    case 16:
        for (size_t i = 0; i < n; ++i)
        {
            int16_t s = 0;
            std::memcpy(&s, src + 2 * i, 2);
            dst[i] = static_cast<float>(s) * (1.0f / 32768.0f);
        }
        break;
    case 24: convertInt24ToFloat(src, dst, static_cast<uint32_t>(numSamples)); break;
    case 32:
        for (size_t i = 0; i < n; ++i)
        {
            int32_t s = 0;
            std::memcpy(&s, src + 4 * i, 4);
            convertInt32ToFloat(&s, dst + i, 1);
        }
        break;
    default: break;
    }
}
