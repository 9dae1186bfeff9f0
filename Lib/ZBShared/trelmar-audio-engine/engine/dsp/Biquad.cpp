#include "dsp/Biquad.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kLargestBelowOne = 0.99999994; // largest float below 1

struct Coeffs
{
    double b0, b1, b2, a0, a1, a2;
};

// Roots of z^2 + a1 z + a2 as (re1, im1, re2, im2).
std::array<double, 4> polesOf(double a1, double a2)
{
    const double disc = a1 * a1 - 4.0 * a2;
    const double rRe = disc >= 0.0 ? std::sqrt(disc) : 0.0;
    const double rIm = disc >= 0.0 ? 0.0 : std::sqrt(-disc);
    return { (-a1 + rRe) * 0.5, rIm * 0.5, (-a1 - rRe) * 0.5, -rIm * 0.5 };
}

Coeffs lowpassCoeffs(double f, double resonanceDb)
{
    if (f == 1.0)
        return { 1, 0, 0, 1, 0, 0 };
    if (f == 0.0)
        return { 0, 0, 0, 1, 0, 0 };
    const double w = kPi * f, k = std::cos(w);
    const double g = std::pow(10.0, resonanceDb / 20.0);
    const double alpha = std::sin(w) / (2.0 * g);
    const double beta = (1.0 - k) / 2.0;
    return { beta, 2.0 * beta, beta, 1.0 + alpha, -2.0 * k, 1.0 - alpha };
}

Coeffs highpassCoeffs(double f, double resonanceDb)
{
    if (f == 1.0)
        return { 0, 0, 0, 1, 0, 0 };
    if (f == 0.0)
        return { 1, 0, 0, 1, 0, 0 };
    const double w = kPi * f, k = std::cos(w);
    const double g = std::pow(10.0, resonanceDb / 20.0);
    const double alpha = std::sin(w) / (2.0 * g);
    const double beta = (1.0 + k) / 2.0;
    return { beta, -2.0 * beta, beta, 1.0 + alpha, -2.0 * k, 1.0 - alpha };
}
} // namespace

Biquad::Biquad()
{
    setCoefficients(1, 0, 0, 1, 0, 0);
    reset();
}

void Biquad::init(int32_t channels_, int32_t rampSteps)
{
    channels = channels_;
    kernel = channels == 1 ? &Biquad::processMono : channels == 2 ? &Biquad::processStereo : nullptr;
    rampLength = rampSteps;
    rampPosition = rampSteps;
}

double Biquad::limitFrequency(double f)
{
    if (f < 0.00025)
        return 0.0;
    f = std::max(f, 0.0005);
    if (f > 0.99975)
        return 1.0;
    return std::min(f, 0.9995);
}

void Biquad::buildStepTable(double b0d, double b1d, double b2d, double a1d, double a2d, Table& m)
{
    const float a2 = (float) std::clamp(a2d, -1.0, 1.0);
    const float a1Limit = a2 + (float) kLargestBelowOne;
    const float a1 = std::min(std::max((float) a1d, -a1Limit), a1Limit); // a2 = -1 makes the range empty
    const float b0 = (float) b0d, b1 = (float) b1d, b2 = (float) b2d;
    const float c1 = b1 - a1 * b0;
    const float c2 = b2 - a2 * b0;
    m = { b0, c1, c2 - c1 * a1, -a2 * c1, 0.0f, b0, c1, c2, 1.0f, -a1, a1 * a1 - a2, a1 * a2, 0.0f, 1.0f, -a1, -a2 };
}

void Biquad::processMono(const float* in, float* out, const float* m, float* st, uint64_t frames)
{
    float s0 = st[0], s1 = st[1];
    const uint64_t singles = frames % 4;
    for (uint64_t i = 0; i < singles; ++i)
    {
        const float x = in[i];
        const float y = m[0] * x + s0;
        const float n0 = m[6] * x + m[14] * s0 + s1;
        s1 = m[7] * x + m[15] * s0;
        s0 = n0;
        out[i] = y;
    }
    for (uint64_t i = singles; i < frames; i += 2)
    {
        const float x0 = in[i], x1 = in[i + 1];
        const float y0 = m[0] * x0 + s0;
        const float y1 = m[1] * x0 + m[5] * x1 + m[9] * s0 + s1;
        const float n0 = m[2] * x0 + m[6] * x1 + m[10] * s0 + m[14] * s1;
        const float n1 = m[3] * x0 + m[7] * x1 + m[11] * s0 + m[15] * s1;
        s0 = n0;
        s1 = n1;
        out[i] = y0;
        out[i + 1] = y1;
    }
    st[0] = s0;
    st[1] = s1;
}

void Biquad::processStereo(const float* in, float* out, const float* m, float* st, uint64_t frames)
{
    float l0 = st[0], l1 = st[1], r0 = st[2], r1 = st[3];
    uint64_t f = 0;
    if (frames % 2 != 0)
    {
        const float xl = in[0], xr = in[1];
        const float yl = m[0] * xl + l0;
        const float nl = m[6] * xl + m[14] * l0 + l1;
        l1 = m[7] * xl + m[15] * l0;
        l0 = nl;
        const float yr = m[0] * xr + r0;
        const float nr = m[6] * xr + m[14] * r0 + r1;
        r1 = m[7] * xr + m[15] * r0;
        r0 = nr;
        out[0] = yl;
        out[1] = yr;
        f = 1;
    }
    for (; f < frames; f += 2)
    {
        const float* x = in + f * 2;
        float* y = out + f * 2;
        const float xl0 = x[0], xr0 = x[1], xl1 = x[2], xr1 = x[3];
        const float yl0 = m[0] * xl0 + l0;
        const float yl1 = m[1] * xl0 + m[5] * xl1 + m[9] * l0 + l1;
        const float nl0 = m[2] * xl0 + m[6] * xl1 + m[10] * l0 + m[14] * l1;
        const float nl1 = m[3] * xl0 + m[7] * xl1 + m[11] * l0 + m[15] * l1;
        const float yr0 = m[0] * xr0 + r0;
        const float yr1 = m[1] * xr0 + m[5] * xr1 + m[9] * r0 + r1;
        const float nr0 = m[2] * xr0 + m[6] * xr1 + m[10] * r0 + m[14] * r1;
        const float nr1 = m[3] * xr0 + m[7] * xr1 + m[11] * r0 + m[15] * r1;
        l0 = nl0;
        l1 = nl1;
        r0 = nr0;
        r1 = nr1;
        y[0] = yl0;
        y[1] = yr0;
        y[2] = yl1;
        y[3] = yr1;
    }
    st[0] = l0;
    st[1] = l1;
    st[2] = r0;
    st[3] = r1;
}

double Biquad::magnitudeAt(double b0, double b1, double b2, double a1, double a2, double frequency)
{
    const std::complex<double> z = std::polar(1.0, -kPi * frequency);
    const std::complex<double> num = (b2 * z + b1) * z + b0;
    const std::complex<double> den = (a2 * z + a1) * z + 1.0;
    return std::abs(num / den);
}

void Biquad::applyCoefficientsLocked(double nb0, double nb1, double nb2, double na1, double na2)
{
    b0 = nb0;
    b1 = nb1;
    b2 = nb2;
    a1 = na1;
    a2 = na2;
    buildStepTable(b0, b1, b2, a1, a2, table);
}

void Biquad::setCoefficients(double nb0, double nb1, double nb2, double a0, double na1, double na2)
{
    nb0 /= a0;
    nb1 /= a0;
    nb2 /= a0;
    na1 /= a0;
    na2 /= a0;
    SpinLockGuard guard(lock);
    if (!active || rampLength == 0)
    {
        applyCoefficientsLocked(nb0, nb1, nb2, na1, na2);
        // A ramp left over from before a reset would otherwise overwrite these on the next block.
        rampPosition = rampLength;
        return;
    }
    const double n = rampLength;
    const auto from = polesOf(a1, a2);
    const auto to = polesOf(na1, na2);
    for (size_t i = 0; i < 4; ++i)
    {
        rampPoles[i] = from[i];
        rampPoles[4 + i] = (to[i] - from[i]) / n;
    }
    rampB0Start = b0;
    rampB0Inc = (nb0 - b0) / n;
    rampDcStart = magnitudeAt(b0, b1, b2, a1, a2, 0.0);
    rampDcInc = (magnitudeAt(nb0, nb1, nb2, na1, na2, 0.0) - rampDcStart) / n;
    rampNyqStart = magnitudeAt(b0, b1, b2, a1, a2, 1.0);
    rampNyqInc = (magnitudeAt(nb0, nb1, nb2, na1, na2, 1.0) - rampNyqStart) / n;
    rampPosition = 0;
}

void Biquad::rampStepLocked(int32_t step)
{
    const double x = step;
    const double p1r = rampPoles[0] + x * rampPoles[4];
    const double p1i = rampPoles[1] + x * rampPoles[5];
    const double p2r = rampPoles[2] + x * rampPoles[6];
    const double p2i = rampPoles[3] + x * rampPoles[7];
    const double nb0 = rampB0Start + x * rampB0Inc;
    const double d = rampDcStart + x * rampDcInc;
    const double y = rampNyqStart + x * rampNyqInc;
    const double na1 = -(p1r + p2r);
    const double na2 = p1r * p2r - p1i * p2i;
    // b1 and b2 chosen so that |H| is d at DC and y at Nyquist.
    const double nb1 = (na1 * (d + y) + (na2 + 1.0) * (d - y)) / 2.0;
    const double nb2 = (na1 * (d - y) + (na2 + 1.0) * (d + y)) / 2.0 - nb0;
    applyCoefficientsLocked(nb0, nb1, nb2, na1, na2);
}

void Biquad::process(const float* input, float* output, uint64_t frames)
{
    SpinLockGuard guard(lock);
    active = active || frames > 0;
    if (kernel == nullptr)
        return; // init() was never given 1 or 2 channels: the buffer layout is unknown
    const uint64_t stride = (uint64_t) channels;
    while (rampPosition < rampLength)
    {
        if (frames == 0)
            return;
        ++rampPosition;
        rampStepLocked(rampPosition);
        const uint64_t n = std::min(frames, kRampSubBlock);
        kernel(input, output, table.data(), state.data(), n);
        input += n * stride;
        output += n * stride;
        frames -= n;
    }
    if (frames > 0)
        kernel(input, output, table.data(), state.data(), frames);
}

void Biquad::reset()
{
    SpinLockGuard guard(lock);
    state.fill(0.0f);
    active = false;
}

void Biquad::magnitudeResponse(int32_t count, const double* frequencies, double* magnitudes)
{
    if (count <= 0 || magnitudes == nullptr || frequencies == nullptr)
        return;
    SpinLockGuard guard(lock);
    for (int32_t i = 0; i < count; ++i)
        magnitudes[i] = magnitudeAt(b0, b1, b2, a1, a2, frequencies[i]);
}

std::array<double, 5> Biquad::getCoefficients()
{
    SpinLockGuard guard(lock);
    return { b0, b1, b2, a1, a2 };
}

bool Biquad::isRamping()
{
    SpinLockGuard guard(lock);
    return rampPosition < rampLength;
}

void Biquad::setLowpass(double frequency, double resonanceDb)
{
    const Coeffs c = lowpassCoeffs(limitFrequency(frequency), resonanceDb);
    setCoefficients(c.b0, c.b1, c.b2, c.a0, c.a1, c.a2);
}

void Biquad::setHighpass(double frequency, double resonanceDb)
{
    const Coeffs c = highpassCoeffs(limitFrequency(frequency), resonanceDb);
    setCoefficients(c.b0, c.b1, c.b2, c.a0, c.a1, c.a2);
}

void Biquad::setBandpass(double frequency, double q)
{
    const double f = std::max(frequency, 0.0);
    q = std::max(q, 0.0);
    if (!(f > 0.0 && f < 1.0))
        return setCoefficients(0, 0, 0, 1, 0, 0);
    if (q == 0.0)
        return setCoefficients(1, 0, 0, 1, 0, 0);
    const double w = kPi * f, k = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    setCoefficients(alpha, 0, -alpha, 1.0 + alpha, -2.0 * k, 1.0 - alpha);
}

void Biquad::setLowShelf(double frequency, double gainDb)
{
    const double f = limitFrequency(frequency);
    const double A = std::pow(10.0, gainDb / 40.0);
    if (f == 1.0)
        return setCoefficients(A * A, 0, 0, 1, 0, 0);
    if (f == 0.0)
        return setCoefficients(1, 0, 0, 1, 0, 0);
    const double w = kPi * f, k = std::cos(w);
    const double s = std::sqrt(2.0) * std::sqrt(A) * std::sin(w);
    setCoefficients(A * ((A + 1) - (A - 1) * k + s), 2 * A * ((A - 1) - (A + 1) * k), A * ((A + 1) - (A - 1) * k - s),
                    (A + 1) + (A - 1) * k + s, -2 * ((A - 1) + (A + 1) * k), (A + 1) + (A - 1) * k - s);
}

void Biquad::setHighShelf(double frequency, double gainDb)
{
    const double f = limitFrequency(frequency);
    const double A = std::pow(10.0, gainDb / 40.0);
    if (f == 1.0)
        return setCoefficients(1, 0, 0, 1, 0, 0);
    if (f == 0.0)
        return setCoefficients(A * A, 0, 0, 1, 0, 0);
    const double w = kPi * f, k = std::cos(w);
    const double s = std::sqrt(2.0) * std::sqrt(A) * std::sin(w);
    setCoefficients(A * ((A + 1) + (A - 1) * k + s), -2 * A * ((A - 1) + (A + 1) * k), A * ((A + 1) + (A - 1) * k - s),
                    (A + 1) - (A - 1) * k + s, 2 * ((A - 1) - (A + 1) * k), (A + 1) - (A - 1) * k - s);
}

void Biquad::setPeaking(double frequency, double q, double gainDb)
{
    const double f = limitFrequency(frequency);
    const double A = std::pow(10.0, gainDb / 40.0);
    q = std::max(q, 0.0);
    if (f == 0.0 || f == 1.0)
        return setCoefficients(1, 0, 0, 1, 0, 0);
    if (q == 0.0)
        return setCoefficients(A * A, 0, 0, 1, 0, 0);
    const double w = kPi * f, k = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    setCoefficients(1 + alpha * A, -2 * k, 1 - alpha * A, 1 + alpha / A, -2 * k, 1 - alpha / A);
}

void Biquad::setNotch(double frequency, double q)
{
    const double f = limitFrequency(frequency);
    q = std::max(q, 0.0);
    if (f == 0.0 || f == 1.0)
        return setCoefficients(1, 0, 0, 1, 0, 0);
    if (q == 0.0)
        return setCoefficients(0, 0, 0, 1, 0, 0);
    const double w = kPi * f, k = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    setCoefficients(1, -2 * k, 1, 1 + alpha, -2 * k, 1 - alpha);
}

void Biquad::setAllpass(double frequency, double q)
{
    const double f = limitFrequency(frequency);
    q = std::max(q, 0.0);
    if (f == 0.0 || f == 1.0)
        return setCoefficients(1, 0, 0, 1, 0, 0);
    if (q == 0.0)
        return setCoefficients(-1, 0, 0, 1, 0, 0);
    const double w = kPi * f, k = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    setCoefficients(1 - alpha, -2 * k, 1 + alpha, 1 + alpha, -2 * k, 1 - alpha);
}
