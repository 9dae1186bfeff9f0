#pragma once

#include "dsp/SpinLock.h"

#include <array>
#include <cstdint>

// Second-order IIR filter (transposed direct form II) for one or two interleaved channels.
// Coefficients are kept in double; the audio path runs in float, two samples per step through a
// precomputed 4x4 state-space table. With a ramp length above 0, coefficient changes on a running filter
// glide over that many sub-blocks of at most 32 frames (poles, b0 and the DC/Nyquist magnitudes move
// linearly). Setters may be called from another thread than process().
// Frequencies are normalised: 0 is DC, 1 is Nyquist.
class Biquad
{
public:
    using Table = std::array<float, 16>;
    using Kernel = void (*)(const float* input, float* output, const float* table, float* state, uint64_t frames);

    static constexpr uint64_t kRampSubBlock = 32;

    Biquad();

    // Not locked: call while the filter is not being processed.
    void init(int32_t channels, int32_t rampSteps);

    void setCoefficients(double b0, double b1, double b2, double a0, double a1, double a2);
    void setLowpass(double frequency, double resonanceDb);
    void setHighpass(double frequency, double resonanceDb);
    void setBandpass(double frequency, double q);
    void setLowShelf(double frequency, double gainDb);
    void setHighShelf(double frequency, double gainDb);
    void setPeaking(double frequency, double q, double gainDb);
    void setNotch(double frequency, double q);
    void setAllpass(double frequency, double q);

    // Interleaved frames of the initialised channel count; input may equal output.
    void process(const float* input, float* output, uint64_t frames);
    void reset();
    void magnitudeResponse(int32_t count, const double* frequencies, double* magnitudes);

    // Current (normalised) coefficients: b0, b1, b2, a1, a2.
    std::array<double, 5> getCoefficients();
    bool isRamping();

    // Building blocks, public so that the two-step kernels can be checked against the one-step update.
    static void buildStepTable(double b0, double b1, double b2, double a1, double a2, Table& table);
    static void processMono(const float* input, float* output, const float* table, float* state, uint64_t frames);
    static void processStereo(const float* input, float* output, const float* table, float* state, uint64_t frames);
    // |H| of (b0, b1, b2, 1, a1, a2) at a normalised frequency.
    static double magnitudeAt(double b0, double b1, double b2, double a1, double a2, double frequency);
    // The frequency limiting of every type setter except the bandpass.
    static double limitFrequency(double frequency);

private:
    void applyCoefficientsLocked(double b0, double b1, double b2, double a1, double a2);
    void rampStepLocked(int32_t step);

    SpinLock lock;
    int32_t channels = 0;
    bool active = false;
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    Table table{};
    std::array<float, 4> state{};
    Kernel kernel = nullptr;
    int32_t rampLength = 0;
    int32_t rampPosition = 0;
    // Pole 1 (re, im), pole 2 (re, im) start values, then their increments.
    std::array<double, 8> rampPoles{};
    double rampB0Start = 0, rampB0Inc = 0;
    double rampDcStart = 0, rampDcInc = 0;
    double rampNyqStart = 0, rampNyqInc = 0;
};
