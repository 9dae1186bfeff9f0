#include "dsp/StereoLockedVocoder.h"

#include "core/ErrorReport.h"
#include "dsp/Convolver.h"
#include "dsp/DspHelpers.h"
#include "dsp/Resampler.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTinyFloat = 1.17549435e-38f; // 2^-126
constexpr float kInvTwoPi = 0.15915494f;
constexpr float kTwoPi = 6.2831855f;
} // namespace

void StereoLockedVocoder::init(int log2FrameLen, unsigned sampleRate_, int numChannels_)
{
    ZB_ASSERT_AS(log2FrameLen > 2, "log2FrameLen > 2", "StereoLockedVocoder::init", "Invalid log2FrameLen %d ",
                 log2FrameLen);
    ZB_ASSERT_AS(numChannels_ == 1 || numChannels_ == 2, "numChannels == 1 || numChannels == 2",
                 "StereoLockedVocoder::init",
              "Unusual numChannels %d. Values greater than 2 will *probably* work, but we never use them, so it's "
              "probably a bug ",
              numChannels_);
    ZB_ASSERT_AS(logN == 0, "logN == 0", "StereoLockedVocoder::init", "Already initialized? ");

    // Sizes no caller could use would only overflow below.
    const int safeLog2 = std::clamp(log2FrameLen, 2, 24);
    sampleRate = sampleRate_;
    numChannels = std::max(1, numChannels_);
    logN = static_cast<unsigned>(safeLog2);
    frameLen = 1 << safeLog2;
    hopLen = frameLen / 4;
    const size_t N = static_cast<size_t>(frameLen);
    const size_t bins = N / 2;
    const size_t samples = N * static_cast<size_t>(numChannels);

    window = createAnalysisSynthesisWindow(static_cast<uint32_t>(N), static_cast<uint32_t>(hopLen));
    window.resize(N, 0.0f);
    windowSquared.assign(samples, 0.0f);
    for (size_t k = 0; k < N; ++k)
        for (int c = 0; c < numChannels; ++c)
            windowSquared[k * static_cast<size_t>(numChannels) + static_cast<size_t>(c)] = window[k] * window[k];
    outputAccumulator.assign(samples, 0.0f);
    synthesisPhase.assign(bins, 0.0f);
    primeSum.assign(N, 0.0f);
    resetBins.assign(bins, false);
    magnitude.assign(bins, 0.0f);
    previousMagnitude.assign(bins, 0.0f);
    phaseAdvance.assign(bins, 0.0f);
    fftBuffer.assign(N, 0.0f);
    monoFrame.assign(N + 1, 0.0f);
    analysisPhase.assign(bins, 0.0f);
    shiftedPhase.assign(bins, 0.0f);
    storedFrame.assign(samples, 0.0f);
    spectrum.assign(N, FFTComplex());
    rotation.assign(N, FFTComplex());
    envelope.assign(bins, 0.0f);
    gains.assign(bins, 0.0f);
    havePreviousAnalysis = false;
    previousFrameSilent = true;

    // What three earlier frames of the same signal would have left in the accumulator.
    const size_t hop = static_cast<size_t>(hopLen);
    for (int pass = 0; pass < 3; ++pass)
    {
        for (size_t k = 0; k < N; ++k)
            primeSum[k] += window[k] * window[k];
        std::move(primeSum.begin() + static_cast<std::ptrdiff_t>(hop), primeSum.end(), primeSum.begin());
        std::fill(primeSum.end() - static_cast<std::ptrdiff_t>(hop), primeSum.end(), 0.0f);
    }
}

void StereoLockedVocoder::reset()
{
    std::fill(outputAccumulator.begin(), outputAccumulator.end(), 0.0f);
    std::fill(storedFrame.begin(), storedFrame.end(), 0.0f);
    std::fill(previousMagnitude.begin(), previousMagnitude.end(), 0.0f);
    std::fill(synthesisPhase.begin(), synthesisPhase.end(), 0.0f);
    previousFrameSilent = true;
    havePreviousAnalysis = true;
}

void StereoLockedVocoder::setLatchResetBins(bool on)
{
    if (latchResetBins && !on)
        std::fill(resetBins.begin(), resetBins.end(), false);
    latchResetBins = on;
}

void StereoLockedVocoder::analyseStoredFrame()
{
    const size_t N = static_cast<size_t>(frameLen);
    mixToMono(storedFrame.data(), fftBuffer.data(), numChannels, frameLen);
    DSP_vmul(fftBuffer.data(), 1, window.data(), 1, fftBuffer.data(), 1, N);
    FFT::forwardReal(fftBuffer.data(), spectrum.data(), logN);
    for (size_t i = 0; i < N / 2; ++i)
    {
        synthesisPhase[i] = std::atan2(spectrum[i].imag(), spectrum[i].real());
        previousMagnitude[i] = std::abs(spectrum[i]);
    }
}

void StereoLockedVocoder::process(const float* frame, float* out, float pitchFactor, float formantWidth)
{
    const size_t N = static_cast<size_t>(frameLen);
    const size_t bins = N / 2;
    const size_t nch = static_cast<size_t>(numChannels);
    const size_t samples = N * nch;
    const size_t hop = static_cast<size_t>(hopLen);
    if (N == 0)
        return;

    const bool passThroughWanted = allowPassThrough || previousFrameSilent || primePending;
    const bool silent = isAllZero(frame, static_cast<int64_t>(samples));

    if (primePending)
    {
        for (size_t k = 0; k < N; ++k)
            for (size_t c = 0; c < nch; ++c)
                outputAccumulator[k * nch + c] = frame[k * nch + c] * primeSum[k];
        primePending = false;
    }

    if (silent)
    {
        havePreviousAnalysis = false;
    }
    else if (passThroughWanted && pitchFactor == 1.0f)
    {
        std::copy(frame, frame + samples, storedFrame.begin());
        havePreviousAnalysis = false;
        DSP_vma(frame, 1, windowSquared.data(), 1, outputAccumulator.data(), 1, outputAccumulator.data(), 1, samples);
    }
    else
    {
        if (!havePreviousAnalysis)
        {
            if (previousFrameSilent)
            {
                std::fill(previousMagnitude.begin(), previousMagnitude.end(), 0.0f);
                std::fill(synthesisPhase.begin(), synthesisPhase.end(), 0.0f);
            }
            else
                analyseStoredFrame();
            havePreviousAnalysis = true;
        }

        mixToMono(frame, monoFrame.data(), numChannels, frameLen);
        monoFrame[N] = 0.0f;
        DSP_vmul(monoFrame.data(), 1, window.data(), 1, fftBuffer.data(), 1, N);
        FFT::forwardReal(fftBuffer.data(), spectrum.data(), logN);
        for (size_t i = 0; i < bins; ++i)
        {
            analysisPhase[i] = std::atan2(spectrum[i].imag(), spectrum[i].real());
            magnitude[i] = std::abs(spectrum[i]);
        }

        // The same frame one sample later: its phase lead per bin is the bin's true frequency.
        DSP_vmul(monoFrame.data() + 1, 1, window.data(), 1, fftBuffer.data(), 1, N);
        FFT::forwardReal(fftBuffer.data(), rotation.data(), logN);
        for (size_t i = 0; i < bins; ++i)
        {
            shiftedPhase[i] = std::atan2(rotation[i].imag(), rotation[i].real());
            phaseAdvance[i] = shiftedPhase[i] - analysisPhase[i];
        }

        const float hopF = static_cast<float>(hopLen);
        for (size_t i = 0; i < bins; ++i)
        {
            if (hopLen != 0)
                synthesisPhase[i] += hopF * phaseAdvance[i];
            const float turns = synthesisPhase[i] * kInvTwoPi;
            synthesisPhase[i] = (turns - std::trunc(turns)) * kTwoPi;
        }

        lockPhases();
        previousMagnitude = magnitude;

        if (pitchFactor != 1.0f)
            computeEnvelopeGains(pitchFactor, formantWidth);
        else
            std::fill(gains.begin(), gains.end(), 1.0f);
        gains[0] = 0.0f; // DC and Nyquist are dropped
        float* rot = reinterpret_cast<float*>(rotation.data());
        for (size_t i = 0; i < bins; ++i)
        {
            rot[2 * i] = gains[i];
            rot[2 * i + 1] = synthesisPhase[i] - analysisPhase[i];
        }
        DSP_rect(rot, 2, rot, 2, bins);

        if (areChannelsIdentical(frame, static_cast<uint32_t>(nch), N))
        {
            for (size_t i = 0; i < bins; ++i)
                spectrum[i] *= rotation[i];
            FFT::inverseReal(spectrum.data(), fftBuffer.data(), logN);
            for (size_t k = 0; k < N; ++k)
            {
                const float v = fftBuffer[k] * window[k];
                for (size_t c = 0; c < nch; ++c)
                    outputAccumulator[k * nch + c] += v;
            }
        }
        else
        {
            for (size_t c = 0; c < nch; ++c)
            {
                for (size_t k = 0; k < N; ++k)
                    fftBuffer[k] = window[k] * frame[k * nch + c];
                FFT::forwardReal(fftBuffer.data(), spectrum.data(), logN);
                for (size_t i = 0; i < bins; ++i)
                    spectrum[i] *= rotation[i];
                FFT::inverseReal(spectrum.data(), fftBuffer.data(), logN);
                for (size_t k = 0; k < N; ++k)
                    outputAccumulator[k * nch + c] += fftBuffer[k] * window[k];
            }
        }
    }

    std::copy(outputAccumulator.begin(), outputAccumulator.begin() + static_cast<std::ptrdiff_t>(hop * nch), out);
    std::move(outputAccumulator.begin() + static_cast<std::ptrdiff_t>(hop * nch), outputAccumulator.end(),
              outputAccumulator.begin());
    std::fill(outputAccumulator.end() - static_cast<std::ptrdiff_t>(hop * nch), outputAccumulator.end(), 0.0f);
    previousFrameSilent = silent;
}

void StereoLockedVocoder::lockPhases()
{
    const int bins = frameLen / 2;
    if (latchResetBins)
        for (int i = 1; i < bins - 1; ++i)
            if (resetBins[static_cast<size_t>(i)])
                synthesisPhase[static_cast<size_t>(i)] = analysisPhase[static_cast<size_t>(i)];

    auto mag = [&](int i) { return magnitude[static_cast<size_t>(i)]; };
    auto lockTo = [&](int k, float delta) {
        synthesisPhase[static_cast<size_t>(k)] = analysisPhase[static_cast<size_t>(k)] + delta;
    };
    if (lockNeighboursOnly)
    {
        for (int i = 1; i < frameLen / 4; ++i)
        {
            const float adv = phaseAdvance[static_cast<size_t>(i)];
            if (!(mag(i) > mag(i - 1) && mag(i) > mag(i + 1)) || adv == 0.0f)
                continue;
            const float r = 1.0f / adv;
            const float delta = synthesisPhase[static_cast<size_t>(i)] - analysisPhase[static_cast<size_t>(i)];
            for (int j : { i - 1, i + 1 })
                if (std::fabs(static_cast<double>(r * phaseAdvance[static_cast<size_t>(j)]) - 1.0) < 0.01)
                    lockTo(j, delta);
        }
    }
    else if (bins > 2)
    {
        int i = 1;
        while (i < bins - 1)
        {
            if (!(mag(i) > mag(i - 1) && mag(i) > mag(i + 1)))
            {
                ++i;
                continue;
            }
            const float delta = synthesisPhase[static_cast<size_t>(i)] - analysisPhase[static_cast<size_t>(i)];
            for (int k = i - 1; k > 0 && mag(k + 1) > mag(k); --k)
                lockTo(k, delta);
            int k = i + 1;
            for (; k < bins - 1 && mag(k - 1) > mag(k); ++k)
                lockTo(k, delta);
            i = std::max(k, i + 1);
        }
    }

    if (bins > 1)
    {
        const int limit = static_cast<int>(static_cast<float>(frameLen) * 0.2f);
        for (int i = 1; i < bins; ++i)
        {
            const float factor = i < limit ? 2.5f : 1.3f;
            if (mag(i) > factor * previousMagnitude[static_cast<size_t>(i)])
            {
                synthesisPhase[static_cast<size_t>(i)] = analysisPhase[static_cast<size_t>(i)];
                if (latchResetBins)
                    resetBins[static_cast<size_t>(i)] = true;
            }
        }
    }
}

void StereoLockedVocoder::computeEnvelopeGains(float x, float width)
{
    const int B = frameLen / 2;
    const size_t bins = static_cast<size_t>(B);
    double sumSq = 0.0;
    for (size_t i = 0; i < bins; ++i)
        sumSq += static_cast<double>(magnitude[i]) * magnitude[i];
    const float E = static_cast<float>(std::sqrt(sumSq / B));

    const float a = std::exp(-1.0f / (static_cast<float>(2 * B) * width * 0.5f));
    const float g = 1.0f - std::fabs(a);
    envelope[0] = g * magnitude[0];
    for (size_t i = 1; i < bins; ++i)
        envelope[i] = g * magnitude[i] + a * envelope[i - 1];
    envelope[bins - 1] = g * envelope[bins - 1];
    for (size_t i = bins - 1; i-- > 0;)
        envelope[i] = g * envelope[i] + a * envelope[i + 1];
    for (auto& s : envelope)
        s += kTinyFloat;

    const int m = std::clamp(static_cast<int>(std::floor(static_cast<double>(B) * x)), 1, B);
    linearResample(envelope.data(), B, 1, 0.0, static_cast<double>(x), gains.data(), m);
    std::fill(gains.begin() + m, gains.end(), gains[static_cast<size_t>(m - 1)]);

    double corrected = 0.0;
    for (size_t i = 0; i < bins; ++i)
    {
        gains[i] /= envelope[i];
        const double v = static_cast<double>(gains[i]) * magnitude[i];
        corrected += v * v;
    }
    const float F = static_cast<float>(std::sqrt(corrected / B));
    const float scale = E / std::max(kTinyFloat, F);
    DSP_vsmul(gains.data(), 1, &scale, gains.data(), 1, bins);
}
