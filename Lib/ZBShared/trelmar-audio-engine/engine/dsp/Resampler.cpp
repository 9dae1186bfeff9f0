#include "dsp/Resampler.h"

#include "core/ErrorReport.h"
#include "dsp/DspHelpers.h"
#include "wav/WavReader.h"
#include "wav/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace
{
constexpr double kPi = 3.14159265358979323846;

double sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    return std::sin(kPi * x) / (kPi * x);
}
} // namespace

void FLT_dotpr(const float* kernel, const float* x, float* out, int32_t n, int32_t numChannels)
{
    ZB_ASSERT_AS(numChannels <= 2, "numChannels <= 2", "FLT_dotpr", "numChannels: %d ", numChannels);
    if (numChannels == 1)
    {
        float sum = 0.0f;
        for (int32_t i = 0; i < n; ++i)
            sum += kernel[i] * x[i];
        out[0] = sum;
        return;
    }
    // Two channels; wider layouts are computed as their first two.
    const int32_t stride = std::max(numChannels, 2);
    float l = 0.0f, r = 0.0f;
    for (int32_t i = 0; i < n; ++i)
    {
        l += kernel[i] * x[i * stride];
        r += kernel[i] * x[i * stride + 1];
    }
    out[0] = l;
    out[1] = r;
}

void Resampler::init(int32_t srcRate, int32_t dstRate, int32_t halfWidth_)
{
    if (!ZB_ASSERT(srcRate > 0 && dstRate > 0 && halfWidth_ > 0, "Resampler::init",
                   "srcRate:%d, dstRate:%d, halfWidth:%d ", srcRate, dstRate, halfWidth_))
        return; // stays uninitialised: getStreamBuffer refuses
    const int32_t g = std::gcd(srcRate, dstRate);
    numPhases = dstRate / g;
    halfWidth = halfWidth_;
    tableHalfLength = halfWidth * numPhases;
    ratio = (double) dstRate / (double) srcRate;
    step = 1.0 / ratio;
    setCutoff(std::min(1.0, ratio));
}

void Resampler::setCutoff(double newCutoff)
{
    if (newCutoff == cutoff)
        return;
    ZB_ASSERT_AS(newCutoff <= 1.0, "newCutoff <= 1.0", "Resampler::setCutoff", "newCutoff: %lf ", newCutoff);
    cutoff = newCutoff;
    buildTable();
}

void Resampler::buildTable()
{
    const int32_t taps = 2 * halfWidth;
    phaseTable.resize((size_t) numPhases + 1);
    for (auto& row : phaseTable)
        row.resize((size_t) taps, 0.0f);
    auto at = [this](int32_t position) -> float&
    {
        return phaseTable[(size_t) (position % numPhases)][(size_t) (position / numPhases)];
    };
    at(0) = 0.0f;
    const double t = tableHalfLength;
    for (int32_t i = 0; i < tableHalfLength; ++i)
    {
        const double window = 0.42 + 0.5 * std::cos(kPi * i / t) + 0.08 * std::cos(2.0 * kPi * i / t);
        const float v = (float) (window * cutoff * sinc((double) i / numPhases * cutoff));
        at(tableHalfLength + i) = v;
        at(tableHalfLength - i) = v;
    }
    auto& last = phaseTable[(size_t) numPhases];
    const auto& first = phaseTable[0];
    for (int32_t j = 0; j + 1 < taps; ++j)
        last[(size_t) j] = first[(size_t) j + 1];
    last[(size_t) taps - 1] = first[0];
}

int32_t Resampler::rowForPosition(double p) const
{
    const double d = p - std::floor(p);
    return (int32_t) std::floor((1.0 - d) * numPhases + 0.5);
}

void Resampler::reset()
{
    position = 0;
    historyOffset = 0;
    step = ratio != 0 ? 1.0 / ratio : 0.0;
    std::fill(streamBuffer.begin(), streamBuffer.end(), 0.0f);
}

float* Resampler::getStreamBuffer(int32_t numFrames, int32_t numChannels)
{
    if (!ZB_ASSERT_AS(cutoff != 0, "cutoff != 0", "Resampler::getStreamBuffer", "cutoff: %lf ", cutoff))
        return nullptr;
    const int32_t filterKernelWidth = numChannels * halfWidth * 2;
    const int32_t numSamples = numFrames * numChannels;
    ZB_ASSERT_AS(filterKernelWidth > 0, "filterKernelWidth > 0", "Resampler::getStreamBuffer", "filterKernelWidth: %d ",
                 filterKernelWidth);
    if (!ZB_ASSERT_AS(filterKernelWidth < numSamples, "filterKernelWidth < numSamples", "Resampler::getStreamBuffer",
                      "filterKernelWidth:%d, numSamples:%d ", filterKernelWidth, numSamples) &&
        numSamples < filterKernelWidth)
        return nullptr;
    if (filterKernelWidth <= 0 || numChannels <= 0)
        return nullptr;
    streamBuffer.assign((size_t) filterKernelWidth + (size_t) numSamples, 0.0f);
    ZB_ASSERT_AS((int) streamBuffer.size() == filterKernelWidth + numSamples,
                 "(int)streamBuffer.size()==filterKernelWidth+numSamples", "Resampler::getStreamBuffer",
                 "streamBuffer.size():%d, filterKernelWidth:%d, numSamples:%d ", (int) streamBuffer.size(),
                 filterKernelWidth, numSamples);
    streamInput = streamBuffer.data() + filterKernelWidth;
    streamChannels = numChannels;
    streamFrames = numFrames;
    reset();
    return streamInput;
}

int32_t Resampler::processStreamBuffer(float* input, int32_t numFrames, float* out, int32_t numChannels)
{
    if (input == nullptr || input != streamInput)
        return -1;
    if (numFrames < 0 || numFrames > streamFrames || numChannels != streamChannels)
        return -1; // more than the input area holds, or another layout than the stream's
    const int32_t historyFrames = 2 * halfWidth;
    const int32_t taps = 2 * halfWidth;
    if (numFrames == 0)
    {
        // Flush: silence after the end lets the last outputs complete.
        std::fill(streamInput, streamInput + (size_t) numChannels * (size_t) historyFrames, 0.0f);
        numFrames = halfWidth + 1;
    }
    const int64_t qFrame = historyFrames + (int64_t) numFrames;
    const int64_t originFrame = historyOffset != 0 ? historyOffset : historyFrames;
    int32_t produced = 0;
    for (;;)
    {
        const int64_t first = originFrame + (int64_t) std::floor(position) - halfWidth + 1;
        if (first + taps >= qFrame)
            break;
        const auto& row = phaseTable[(size_t) rowForPosition(position)];
        FLT_dotpr(row.data(), streamBuffer.data() + first * numChannels, out + (size_t) produced * (size_t) numChannels,
                  taps, numChannels);
        ++produced;
        position += step;
    }
    const int64_t nextEnd = originFrame + (int64_t) std::floor(position) - halfWidth + 1 + taps;
    const int64_t o = nextEnd - qFrame;
    const size_t filterKernelWidth = (size_t) numChannels * (size_t) historyFrames;
    std::memmove(streamBuffer.data(), streamBuffer.data() + (size_t) qFrame * (size_t) numChannels - filterKernelWidth,
                 filterKernelWidth * sizeof(float));
    position -= std::floor(position);
    historyOffset = (int32_t) (halfWidth + o - 1);
    return produced;
}

void Resampler::resampleBlock(const float* in, int32_t inFrames, float* out, int32_t outFrames,
                              int32_t numChannels) const
{
    if (phaseTable.empty())
    {
        std::fill(out, out + (size_t) std::max(outFrames, 0) * (size_t) numChannels, 0.0f);
        return;
    }
    const int32_t taps = 2 * halfWidth;
    const double inc = 1.0 / ratio;
    double p = 0;
    for (int32_t i = 0; i < outFrames; ++i, p += inc)
    {
        const int64_t idx = (int64_t) std::floor(p);
        const int64_t s = idx - halfWidth + 1;
        const int64_t tapStart = std::max<int64_t>(0, -s);
        const int64_t tapEnd = std::min<int64_t>(taps, (int64_t) inFrames - s);
        float* dst = out + (size_t) i * (size_t) numChannels;
        if (tapEnd <= tapStart)
        {
            std::fill(dst, out + (size_t) outFrames * (size_t) numChannels, 0.0f);
            return;
        }
        const auto& row = phaseTable[(size_t) rowForPosition(p)];
        FLT_dotpr(row.data() + tapStart, in + (s + tapStart) * numChannels, dst, (int32_t) (tapEnd - tapStart),
                  numChannels);
    }
}

std::vector<float> Resampler::convertInt16(const int16_t* pcm, int64_t frames, int32_t numChannels, int64_t& produced)
{
    produced = 0;
    if (numChannels <= 0)
        return {};
    if (streamInput == nullptr || streamChannels != numChannels)
    {
        const int64_t wanted = std::max<int64_t>(8192, 2 * frames);
        if (getStreamBuffer((int32_t) std::min<int64_t>(wanted, INT32_MAX / 4), numChannels) == nullptr)
            return {};
    }
    // Outputs still pending from earlier calls complete in this one, so the room covers them too (a few
    // filter widths beyond frames * ratio).
    const int64_t nominal = (int64_t) std::ceil((double) frames * ratio) + 128;
    const int64_t bound = (int64_t) std::ceil((double) (frames + 4 * halfWidth + 4) * ratio) + 4;
    std::vector<float> outputFloat((size_t) (std::max(nominal, bound) * numChannels), 0.0f);
    const int64_t total = frames * numChannels;
    const int64_t capacity = (int64_t) streamFrames * numChannels;
    int64_t consumed = 0;
    int64_t generatedOutSamples = 0;
    while (consumed < total)
    {
        const int64_t count = std::min(capacity, total - consumed);
        for (int64_t i = 0; i < count; ++i)
            streamInput[i] = (float) pcm[consumed + i] * (1.0f / 32768.0f);
        const int32_t got = processStreamBuffer(streamInput, (int32_t) (count / numChannels),
                                                outputFloat.data() + generatedOutSamples, numChannels);
        consumed += count;
        generatedOutSamples += (int64_t) std::max(got, 0) * numChannels;
    }
    ZB_ASSERT_AS(generatedOutSamples <= (int64_t) outputFloat.size(), "generatedOutSamples <= outputFloat.size()",
                 "Resampler::process", "Resampler:: wrote past the out array end ");
    produced = std::min<int64_t>(generatedOutSamples, (int64_t) outputFloat.size());
    return outputFloat;
}

std::vector<int16_t> Resampler::process(const std::vector<int16_t>& pcm, int32_t numChannels)
{
    const int64_t frames = numChannels > 0 ? (int64_t) pcm.size() / numChannels : 0;
    int64_t produced = 0;
    const auto floats = convertInt16(pcm.data(), frames, numChannels, produced);
    std::vector<int16_t> result((size_t) produced);
    convertFloatToInt16(floats.data(), result.data(), produced);
    return result;
}

std::vector<uint8_t> Resampler::process(const std::vector<uint8_t>& pcm, int32_t numChannels)
{
    std::vector<int16_t> samples(pcm.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (int16_t) (uint16_t) (pcm[2 * i] | (pcm[2 * i + 1] << 8));
    const auto converted = process(samples, numChannels);
    std::vector<uint8_t> bytes(converted.size() * 2);
    for (size_t i = 0; i < converted.size(); ++i)
    {
        const auto v = (uint16_t) converted[i];
        bytes[2 * i] = (uint8_t) (v & 0xff);
        bytes[2 * i + 1] = (uint8_t) (v >> 8);
    }
    return bytes;
}

void linearResample(const float* src, int32_t srcFrames, int32_t numCh, double startPos, double pitchFactor, float* dst,
                    int32_t dstFrames)
{
    ZB_ASSERT_AS(numCh == 1 || numCh == 2, "numCh == 1 || numCh == 2", "linearResample", "numCh = %d? ", numCh);
    ZB_ASSERT_AS(pitchFactor > 0, "pitchFactor > 0", "linearResample", "pitchFactor must be a positive number ");
    if (numCh < 1 || !(pitchFactor > 0) || dstFrames <= 0)
    {
        if (numCh >= 1 && dstFrames > 0)
            std::fill(dst, dst + (size_t) dstFrames * (size_t) numCh, 0.0f);
        return; // no position would ever advance
    }
    const size_t ch = (size_t) numCh;
    int32_t written = 0;
    while (startPos < 0)
    {
        std::fill(dst + (size_t) written * ch, dst + (size_t) (written + 1) * ch, 0.0f);
        startPos += pitchFactor;
        if (++written == dstFrames)
            return;
    }
    dst += (size_t) written * ch;
    dstFrames -= written;
    if (pitchFactor == 1.0 && startPos == std::floor(startPos))
    {
        const int64_t b = (int64_t) startPos;
        const int64_t n = std::clamp<int64_t>((int64_t) srcFrames - b, 0, dstFrames);
        if (n > 0)
            std::copy(src + b * numCh, src + (b + n) * numCh, dst);
        std::fill(dst + n * numCh, dst + (size_t) dstFrames * ch, 0.0f);
        return;
    }
    int64_t n = (int64_t) std::floor(((double) srcFrames - 1.0 - startPos) / pitchFactor);
    n = std::clamp<int64_t>(n, 0, dstFrames);
    double x = startPos;
    for (int64_t k = 0; k < n; ++k, x += pitchFactor)
    {
        const int64_t i = (int64_t) std::floor(x);
        const float f = (float) (x - (double) i);
        for (size_t c = 0; c < ch; ++c)
        {
            const float a = src[(size_t) i * ch + c], b = src[(size_t) (i + 1) * ch + c];
            dst[(size_t) k * ch + c] = a + f * (b - a);
        }
    }
    std::fill(dst + n * numCh, dst + (size_t) dstFrames * ch, 0.0f);
}

zb::Result resampleWavFile(const std::string& srcWavPath, const std::string& dstWavPath, int32_t dstRate)
{
    if (srcWavPath == dstWavPath)
        return { false, -1,
                 zb::formatCLocale("srcWavPath and dstWavPath must not be the same %s ", srcWavPath.c_str()) };
    WavReader reader(false);
    zb::Result opened = reader.openFile(srcWavPath);
    if (!opened.ok)
        return opened;
    const int32_t frames = reader.getNumFrames();
    const int32_t srcRate = reader.getSampleRate();
    const int32_t channels = reader.getNumChannels();
    if (dstRate < 1 || srcRate < 1 || channels < 1)
        return { false, -1, zb::formatCLocale("Invalid sample rates. srcRate:%d, dstRate:%d ", srcRate, dstRate) };
    const int64_t outFrames = (int64_t) std::ceil((double) frames * dstRate / srcRate);
    if (dstWavPath.empty())
        return { false, -1, "dstWavPath is empty. " };
    WavWriter writer;
    if (!writer.openWithFormat(dstWavPath, dstRate, channels, 16, false))
        return { false, -1, zb::formatCLocale("dest wave file open failed. %s ", dstWavPath.c_str()) };
    if (!writer.reserveLength(outFrames))
        return { false, -1, "Not enough space for resampled output file " }; // the writer drops its temp file

    constexpr int32_t kBlock = 2048;
    if (dstRate == srcRate)
    {
        std::vector<float> block((size_t) kBlock * (size_t) channels);
        for (int32_t pos = 0; pos < frames; pos += kBlock)
        {
            const int32_t n = std::min(kBlock, frames - pos);
            reader.getAudio(pos, n, block.data(), WavReader::kNoLoop, 0, false);
            if (!writer.writeAudio(block.data(), n))
                return { false, -1, zb::formatCLocale("Write failed. %s ", dstWavPath.c_str()) };
        }
        writer.close();
        return zb::Result::success();
    }

    Resampler resampler;
    resampler.init(srcRate, dstRate, 5);
    float* input = resampler.getStreamBuffer(kBlock, channels);
    if (input == nullptr)
        return { false, -1, "Resampler set-up failed " };
    std::vector<float> out((size_t) channels * (size_t) std::ceil((double) dstRate / srcRate * kBlock + 16.0));
    int64_t total = 0;
    for (int32_t pos = 0; pos < frames; pos += kBlock)
    {
        const int32_t n = std::min(kBlock, frames - pos);
        reader.getAudio(pos, n, input, WavReader::kNoLoop, 0, false);
        const int32_t got = resampler.processStreamBuffer(input, n, out.data(), channels);
        const int32_t keep = (int32_t) std::clamp<int64_t>(got, 0, outFrames - total);
        if (keep > 0 && !writer.writeAudio(out.data(), keep))
            return { false, -1, zb::formatCLocale("Write failed. %s ", dstWavPath.c_str()) };
        total += keep;
    }
    const int32_t tail = resampler.processStreamBuffer(input, 0, out.data(), channels);
    const int32_t keep = (int32_t) std::clamp<int64_t>(tail, 0, outFrames - total);
    if (keep > 0 && !writer.writeAudio(out.data(), keep))
        return { false, -1, zb::formatCLocale("Write failed. %s ", dstWavPath.c_str()) };
    // Exactly outFrames frames: any shortfall of the flush is silence.
    writer.closeWithNumFrames((int32_t) outFrames);
    return zb::Result::success();
}
