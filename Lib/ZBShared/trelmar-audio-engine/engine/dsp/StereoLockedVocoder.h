#pragma once

#include "dsp/FFT.h"

#include <complex>
#include <cstdint>
#include <vector>

// Short-time Fourier phase vocoder that re-synthesises one hop (a quarter frame) of output per whole input
// frame. The phase advance of each bin is measured inside the frame (against a copy shifted by one sample), so
// consecutive frames may come from anywhere in the source: taking them at a moving rate stretches time.
// One rotation, computed from the mono mix, is applied to every channel, so the stereo image holds.
// One thread only; process() allocates nothing.
class StereoLockedVocoder
{
public:
    StereoLockedVocoder() = default;

    void init(int log2FrameLen, unsigned sampleRate, int numChannels);
    // frame: frameLen interleaved frames; out: hopLen interleaved frames. A pitch factor other than 1 turns on
    // the spectral-envelope correction.
    void process(const float* frame, float* out, float pitchFactor, float formantWidth);
    void reset();
    void setLatchResetBins(bool on);

    int getFrameLength() const noexcept { return frameLen; }
    int getHopLength() const noexcept { return hopLen; }

    // Owner-set between calls.
    bool lockNeighboursOnly = false;
    bool allowPassThrough = false;
    bool primePending = false;

    bool getLatchResetBins() const noexcept { return latchResetBins; }

private:
    void analyseStoredFrame();
    void lockPhases();
    void computeEnvelopeGains(float pitchFactor, float formantWidth);

    unsigned logN = 0;
    unsigned sampleRate = 0;
    int numChannels = 0;
    int frameLen = 0;
    int hopLen = 0;
    std::vector<float> window;
    std::vector<float> windowSquared;
    std::vector<float> outputAccumulator;
    std::vector<float> synthesisPhase;
    bool havePreviousAnalysis = false;
    bool previousFrameSilent = true;
    std::vector<float> primeSum;
    bool latchResetBins = false;
    std::vector<bool> resetBins;
    std::vector<float> magnitude;
    std::vector<float> previousMagnitude;
    std::vector<float> phaseAdvance;
    std::vector<float> fftBuffer;
    std::vector<float> monoFrame;
    std::vector<float> analysisPhase;
    std::vector<float> shiftedPhase;
    std::vector<float> storedFrame;
    std::vector<FFTComplex> spectrum;
    std::vector<FFTComplex> rotation;
    std::vector<float> envelope;
    std::vector<float> gains;
};
