#include "dsp/DspHelpers.h"

#include "core/ErrorReport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Rounds to the nearest integer, halves away from zero.
inline double roundHalfAway(double v) { return std::round(v); }
} // namespace

void DSP_vsmul(const float* A, DSP_Stride IA, const float* b, float* C, DSP_Stride IC, DSP_Length N)
{
    const float scalar = *b;
    if (scalar == 1.0f)
    {
        if (A != C)
            DSP_vcopy(A, IA, C, IC, N);
        return;
    }
    if (scalar == 0.0f)
    {
        DSP_vclr(C, IC, N);
        return;
    }
    const DSP_Stride strideX = IA;
    const DSP_Stride strideResult = IC;
    if (!ZB_ASSERT_AS(strideX >= 1 && strideResult >= 1, "strideX >= 1 && strideResult >= 1", "DSP_vsmul",
                      "Invalid stride"))
        return; // a stride below 1 would walk outside the caller's arrays
    const float* x = A;
    const float* y = C;
    ZB_ASSERT_AS(strideResult == strideX || x != y, "strideResult == strideX || x != y", "DSP_vsmul",
                 "Cannot use different input/output strides for in-place operation");
    for (DSP_Length n = 0; n < N; ++n)
        C[n * IC] = scalar * A[n * IA];
}

void DSP_vcopy(const float* A, DSP_Stride IA, float* C, DSP_Stride IC, DSP_Length N)
{
    if (IA == 1 && IC == 1)
    {
        if (N > 0)
            std::memcpy(C, A, N * sizeof(float));
        return;
    }
    for (DSP_Length n = 0; n < N; ++n)
        C[n * IC] = A[n * IA];
}

void DSP_vclr(float* C, DSP_Stride IC, DSP_Length N)
{
    if (IC == 1)
    {
        std::fill(C, C + N, 0.0f);
        return;
    }
    for (DSP_Length n = 0; n < N; ++n)
        C[n * IC] = 0.0f;
}

void DSP_vadd(const float* A, DSP_Stride IA, const float* B, DSP_Stride IB, float* C, DSP_Stride IC, DSP_Length N)
{
    for (DSP_Length n = 0; n < N; ++n)
        C[n * IC] = A[n * IA] + B[n * IB];
}

void DSP_vsub(const float* A, DSP_Stride, const float* B, DSP_Stride IB, float* C, DSP_Stride IC, DSP_Length N)
{
    for (DSP_Length n = 0; n < N; ++n)
        C[n * IC] = B[n * IB] - A[n];
}

void DSP_vmul(const float* A, DSP_Stride IA, const float* B, DSP_Stride, float* C, DSP_Stride IC, DSP_Length N)
{
    for (DSP_Length n = 0; n < N; ++n)
        C[n * IC] = A[n * IA] * B[n];
}

void DSP_vma(const float* A, DSP_Stride IA, const float* B, DSP_Stride, const float* C, DSP_Stride IC, float* D,
             DSP_Stride ID, DSP_Length N)
{
    for (DSP_Length n = 0; n < N; ++n)
        D[n * ID] = A[n * IA] * B[n] + C[n * IC];
}

void DSP_vsma(const float* A, DSP_Stride IA, const float* b, const float* C, DSP_Stride IC, float* D, DSP_Stride ID,
              DSP_Length N)
{
    const float x = *b;
    if (x == 0.0f)
        return;
    for (DSP_Length n = 0; n < N; ++n)
        D[n * ID] = A[n * IA] * x + C[n * IC];
}

void DSP_vsadd(const float* A, DSP_Stride, const float* b, float* C, DSP_Stride, DSP_Length N)
{
    const float x = *b;
    if (x == 0.0f)
    {
        if (A != C && N > 0)
            std::memmove(C, A, N * sizeof(float));
        return;
    }
    for (DSP_Length n = 0; n < N; ++n)
        C[n] = A[n] + x;
}

void DSP_vclip(const float* A, DSP_Stride, const float* lo, const float* hi, float* C, DSP_Stride, DSP_Length N)
{
    const float l = *lo;
    const float h = *hi;
    for (DSP_Length n = 0; n < N; ++n)
        C[n] = l > A[n] ? l : std::min(h, A[n]);
}

void DSP_vfill(const float* b, float* C, DSP_Stride, DSP_Length N)
{
    for (DSP_Length n = 0; n < N; ++n)
        C[2 * n] = *b;
}

void DSP_vramp(const float* a, const float* b, float* C, DSP_Stride IC, DSP_Length N)
{
    float value = *a;
    const float step = *b;
    for (DSP_Length n = 0; n < N; ++n)
    {
        C[n * IC] = value;
        value += step;
    }
}

void DSP_vrvrs(float* C, DSP_Stride IC, DSP_Length N)
{
    if (N < 2)
        return;
    for (DSP_Length i = 0, j = N - 1; i < j; ++i, --j)
        std::swap(C[i * IC], C[j * IC]);
}

void DSP_vfrac(const float* A, DSP_Stride, float* C, DSP_Stride, DSP_Length N)
{
    for (DSP_Length n = 0; n < N; ++n)
        C[n] = A[n] - static_cast<float>(static_cast<int32_t>(A[n]));
}

void DSP_maxmgv(const float* A, DSP_Stride IA, float* c, DSP_Length N)
{
    float largest = 0.0f;
    for (DSP_Length n = 0; n < N; ++n)
    {
        const float v = A[n * IA];
        largest = std::max(largest, v);
        largest = std::max(largest, -v);
    }
    *c = largest;
}

void DSP_measqv(const float* A, DSP_Stride, float* c, DSP_Length N)
{
    double sum = 0.0;
    for (DSP_Length n = 0; n < N; ++n)
        sum += static_cast<double>(A[n] * A[n]);
    const float factor = 1.0f / static_cast<float>(N);
    *c = static_cast<float>(static_cast<double>(factor) * sum);
}

void DSP_rmsqv(const float* A, DSP_Stride IA, float* c, DSP_Length N)
{
    DSP_measqv(A, IA, c, N);
    *c = std::sqrt(*c);
}

void DSP_sve(const float* A, DSP_Stride, float* c, DSP_Length N)
{
    float sum = 0.0f;
    for (DSP_Length n = 0; n < N; ++n)
        sum += A[n];
    *c = sum;
}

void DSP_dotpr(const float* A, DSP_Stride, const float* B, DSP_Stride IB, float* c, DSP_Length N)
{
    float sum = 0.0f;
    for (DSP_Length n = 0; n < N; ++n)
        sum += A[n] * B[n * IB];
    *c = sum;
}

void DSP_mmul(const float* A, DSP_Stride strideA, const float* B, DSP_Stride strideB, float* C, DSP_Stride strideC,
              DSP_Length M, DSP_Length, DSP_Length P)
{
    if (!ZB_ASSERT_AS((strideA == 1 && strideB == 1 && strideC == 1), "(strideA == 1 && strideB == 1 && strideC == 1)",
                      "DSP_mmul", "stride A, B, and C must be equal to 1"))
        return;
    for (DSP_Length m = 0; m < M; ++m)
    {
        float sum = 0.0f;
        for (DSP_Length p = 0; p < P; ++p)
            sum += A[m * P + p] * B[p];
        C[m] = sum;
    }
}

void DSP_zvmul(const SplitComplexPair* A, DSP_Stride, const SplitComplexPair* B, DSP_Stride,
               const SplitComplexPair* C, DSP_Stride, DSP_Length N, int32_t Conjugate)
{
    ZB_ASSERT_AS(Conjugate == 1 || Conjugate == -1, "Conjugate == 1 || Conjugate == -1", "DSP_zvmul", "Conjugate:%d",
                 Conjugate);
    const float c = static_cast<float>(Conjugate);
    for (DSP_Length i = 0; i < N; ++i)
    {
        const float ar = A->re[2 * i], ai = A->im[2 * i];
        const float br = B->re[2 * i], bi = B->im[2 * i];
        const float re = ar * br - c * ai * bi;
        const float im = c * ai * br + ar * bi;
        C->re[2 * i] = re;
        C->im[2 * i] = im;
    }
}

void DSP_zvabs(const SplitComplexPair* A, DSP_Stride, float* C, DSP_Stride, DSP_Length N)
{
    for (DSP_Length i = 0; i < N; ++i)
    {
        const float re = A->re[2 * i], im = A->im[2 * i];
        C[i] = std::sqrt(re * re + im * im);
    }
}

void DSP_zvmags(const SplitComplexPair* A, DSP_Stride, float* C, DSP_Stride, DSP_Length N)
{
    for (DSP_Length i = 0; i < N; ++i)
    {
        const float re = A->re[2 * i], im = A->im[2 * i];
        C[i] = re * re + im * im;
    }
}

void DSP_zvphas(const SplitComplexPair* A, DSP_Stride, float* C, DSP_Stride, DSP_Length N)
{
    for (DSP_Length i = 0; i < N; ++i)
        C[i] = std::atan2(A->im[2 * i], A->re[2 * i]);
}

void DSP_ztoc(const SplitComplexPair* A, DSP_Stride, float* C, DSP_Stride, DSP_Length N)
{
    for (DSP_Length i = 0; i < N; ++i)
    {
        const float re = A->re[2 * i], im = A->im[2 * i];
        C[2 * i] = re;
        C[2 * i + 1] = im;
    }
}

void DSP_rect(const float* A, DSP_Stride, float* C, DSP_Stride, DSP_Length N)
{
    for (DSP_Length i = 0; i < N; ++i)
    {
        const float magnitude = A[2 * i], phase = A[2 * i + 1];
        C[2 * i] = magnitude * std::cos(phase);
        C[2 * i + 1] = magnitude * std::sin(phase);
    }
}

void DSP_vvsinf(float* y, const float* x, const int32_t* n)
{
    for (int32_t i = 0; i < *n; ++i)
        y[i] = std::sin(x[i]);
}

void DSP_vvexp2f(float* y, const float* x, const int32_t* n)
{
    for (int32_t i = 0; i < *n; ++i)
        y[i] = std::exp2(x[i]);
}

void DSP_vlint(const float* A, const float* B, float* C, DSP_Length N)
{
    for (DSP_Length k = 0; k < N; ++k)
    {
        const float b = B[k];
        const auto i = static_cast<int64_t>(b);
        C[k] = A[i] + (b - static_cast<float>(i)) * (A[i + 1] - A[i]);
    }
}

void deinterleave(const float* src, float* const* dst, int32_t numCh, int32_t numFrames)
{
    if (numCh < 1 || numFrames < 1)
        return;
    if (numCh == 1)
    {
        std::memcpy(dst[0], src, static_cast<size_t>(numFrames) * sizeof(float));
        return;
    }
    if (numCh == 2)
    {
        float* left = dst[0];
        float* right = dst[1];
        for (int32_t k = 0; k < numFrames; ++k)
        {
            left[k] = src[2 * k];
            right[k] = src[2 * k + 1];
        }
        return;
    }
    for (int32_t k = 0; k < numFrames; ++k)
        for (int32_t c = 0; c < numCh; ++c)
            dst[c][k] = src[static_cast<int64_t>(k) * numCh + c];
}

void interleave(const float* const* src, float* dst, int32_t numCh, int32_t numFrames)
{
    if (numCh < 1 || numFrames < 1)
        return;
    if (numCh == 1)
    {
        std::memcpy(dst, src[0], static_cast<size_t>(numFrames) * sizeof(float));
        return;
    }
    if (numCh == 2)
    {
        const float* left = src[0];
        const float* right = src[1];
        for (int32_t k = 0; k < numFrames; ++k)
        {
            dst[2 * k] = left[k];
            dst[2 * k + 1] = right[k];
        }
        return;
    }
    for (int32_t k = 0; k < numFrames; ++k)
        for (int32_t c = 0; c < numCh; ++c)
            dst[static_cast<int64_t>(k) * numCh + c] = src[c][k];
}

void monoToStereo(const float* src, float* dst, int64_t numFrames)
{
    if (src == dst)
    {
        monoToStereoInplace(dst, numFrames);
        return;
    }
    for (int64_t k = 0; k < numFrames; ++k)
        dst[2 * k] = dst[2 * k + 1] = src[k];
}

void monoToStereoInplace(float* buffer, int64_t numFrames)
{
    for (int64_t k = numFrames - 1; k >= 0; --k)
    {
        const float v = buffer[k];
        buffer[2 * k] = v;
        buffer[2 * k + 1] = v;
    }
}

void mixToMono(const float* src, float* dst, int32_t numCh, int64_t numFrames)
{
    if (numCh == 1)
    {
        if (src != dst && numFrames > 0)
            std::memmove(dst, src, static_cast<size_t>(numFrames) * sizeof(float));
        return;
    }
    if (numFrames <= 0 || numCh < 1)
        return;
    if (numCh == 2)
    {
        for (int64_t k = 0; k < numFrames; ++k)
        {
            const float sum = src[2 * k] + src[2 * k + 1];
            dst[k] = static_cast<float>(static_cast<double>(sum) * 0.5);
        }
        return;
    }
    const float divisor = static_cast<float>(numCh);
    for (int64_t k = 0; k < numFrames; ++k)
    {
        float sum = 0.0f;
        for (int32_t c = 0; c < numCh; ++c)
            sum += src[k * numCh + c];
        dst[k] = sum / divisor;
    }
}

void monoMixInplace(float* buffer, int32_t numCh, int64_t numFrames)
{
    if (!ZB_ASSERT_AS(numCh > 0, "numCh > 0", "monoMixInplace", "numCh must be a positive number"))
        return;
    if (numCh == 1)
        return;
    mixToMono(buffer, buffer, numCh, numFrames);
}

void copyBlockToAllChannels(const float* block32, float* dst, int32_t numCh)
{
    if (numCh == 1)
    {
        std::memcpy(dst, block32, 32 * sizeof(float));
        return;
    }
    for (int32_t k = 0; k < 32; ++k)
        for (int32_t c = 0; c < numCh; ++c)
            dst[k * numCh + c] = block32[k];
}

void fillLinearRamp(float start, float end, float* dst, int32_t numFrames, int32_t numCh)
{
    if (numFrames < 1 || numCh < 1)
        return;
    const float step = (end - start) / static_cast<float>(numFrames - 1);
    for (int32_t c = 0; c < numCh; ++c)
    {
        float value = start;
        for (int32_t k = 0; k < numFrames; ++k)
        {
            dst[static_cast<int64_t>(k) * numCh + c] = value;
            value += step;
        }
    }
}

template <typename T>
void copyChannel(const T* src, int32_t numCh, T* dst, int32_t selCh, uint32_t numFrames)
{
    ZB_ASSERT_AS(numCh > 1, "numCh > 1", "copyChannel", "source must be a multi-channel audio");
    if (!ZB_ASSERT_AS(selCh >= 0 && selCh < numCh, "selCh >= 0 && selCh < numCh", "copyChannel",
                      "selected channel index exceeds the range of source channels"))
        return; // nothing sensible to copy, and reading it would leave the caller's frames
    for (uint32_t k = 0; k < numFrames; ++k)
        dst[k] = src[static_cast<int64_t>(k) * numCh + selCh];
}

template void copyChannel<int16_t>(const int16_t*, int32_t, int16_t*, int32_t, uint32_t);
template void copyChannel<float>(const float*, int32_t, float*, int32_t, uint32_t);
template void copyChannel<int32_t>(const int32_t*, int32_t, int32_t*, int32_t, uint32_t);

void convertFloatToInt16(const float* src, int16_t* dst, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
    {
        float y = src[i] * 32768.0f;
        y = std::min(y, 32767.0f);
        y = std::max(y, -32768.0f);
        dst[i] = std::isnan(y) ? int16_t { 0 } : static_cast<int16_t>(std::round(y));
    }
}

void convertInt16ToFloat(const int16_t* src, float* dst, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        dst[i] = static_cast<float>(static_cast<double>(src[i]) * (1.0 / 32768.0));
}

void convertFloatToInt32(const float* src, int32_t* dst, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const float y = src[i] * 2147483648.0f;
        if (y <= -2147483648.0f)
            dst[i] = std::numeric_limits<int32_t>::min();
        else if (y >= 2147483648.0f)
            dst[i] = std::numeric_limits<int32_t>::max();
        else if (std::isnan(y))
            dst[i] = 0;
        else
            dst[i] = static_cast<int32_t>(std::round(y));
    }
}

void convertInt32ToFloat(const int32_t* src, float* dst, int32_t count)
{
    const float factor = 1.0f / 2147483648.0f;
    for (int32_t i = 0; i < count; ++i)
        dst[i] = static_cast<float>(src[i]) * factor;
}

void convertFloatToInt24(const float* src, uint8_t* dst, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        double v = roundHalfAway(static_cast<double>(src[i]) * 2147483648.0);
        v = std::clamp(v, -2147483648.0, 2147483647.0);
        const int32_t s = std::isnan(v) ? 0 : static_cast<int32_t>(v);
        const auto u = static_cast<uint32_t>(s);
        dst[3 * i] = static_cast<uint8_t>(u >> 8);
        dst[3 * i + 1] = static_cast<uint8_t>(u >> 16);
        dst[3 * i + 2] = static_cast<uint8_t>(u >> 24);
    }
}

void convertInt24ToFloat(const uint8_t* src, float* dst, uint32_t count)
{
    const float factor = 1.0f / 2147483648.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t u = (static_cast<uint32_t>(src[3 * i + 2]) << 24) | (static_cast<uint32_t>(src[3 * i + 1]) << 16)
                           | (static_cast<uint32_t>(src[3 * i]) << 8);
        dst[i] = static_cast<float>(static_cast<int32_t>(u)) * factor;
    }
}

void convertFloatToUInt8(const float* src, uint8_t* dst, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const float y = src[i] * 128.0f + 128.0f;
        if (y <= 0.0f)
            dst[i] = 0;
        else if (y >= 255.0f)
            dst[i] = 255;
        else if (std::isnan(y))
            dst[i] = 128;
        else
            dst[i] = static_cast<uint8_t>(std::round(y));
    }
}

void convertUInt8ToFloat(const uint8_t* src, float* dst, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = static_cast<float>(static_cast<int32_t>(src[i]) - 128) * (1.0f / 128.0f);
}

void convertFloatToDouble(const float* src, double* dst, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = src[i];
}

void convertDoubleToFloat(const double* src, float* dst, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = static_cast<float>(src[i]);
}

bool hasNonFinite(const float* values, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return true;
    return false;
}

bool hasNaN(const float* values, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        if (std::isnan(values[i]))
            return true;
    return false;
}

bool isAllZero(const float* values, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        if (!(values[i] == 0.0f))
            return false;
    return true;
}

uint32_t ceilLog2(uint64_t n)
{
    uint32_t e = 0;
    while (e < 64 && (uint64_t { 1 } << e) < n)
        ++e;
    return e;
}

const float* findNearestValue(const float* first, const float* last, float x)
{
    if (first == last)
        return last;
    if (!std::is_sorted(first, last))
    {
        const float* best = first;
        float bestDistance = std::fabs(*first - x);
        for (const float* p = first + 1; p != last; ++p)
        {
            const float d = std::fabs(*p - x);
            if (d < bestDistance)
            {
                best = p;
                bestDistance = d;
            }
        }
        return best;
    }
    const float* p = std::upper_bound(first, last, x);
    if (p == first)
        return first;
    if (p == last)
        return last - 1;
    return x > (p[-1] + p[0]) * 0.5f ? p : p - 1;
}

int32_t countTrailingQuietFrames(const float* block256, float threshold)
{
    for (int32_t i = 0; i < 256; ++i)
        if (std::fabs(block256[255 - i]) > threshold)
            return i / 2;
    return 128;
}

double getElapsedSeconds()
{
    static const auto origin = std::chrono::steady_clock::now();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - origin).count();
    return static_cast<double>(ns) / 1000.0 * 1e-6;
}

std::vector<float> createAnalysisSynthesisWindow(uint32_t N, uint32_t S)
{
    ZB_ASSERT_AS(N > 0 && S > 0, "N > 0 && S > 0", "createAnalysisSynthesisWindow",
                 "N and S must be non-zero. N:%u, S:%u", N, S);
    std::vector<float> w(N, 0.0f);
    constexpr double twoPi = 6.283185307179586476925286766559;
    constexpr double pi = 3.14159265358979323846264338327950288;
    if (static_cast<uint64_t>(N) == 4ull * S)
    {
        float t = static_cast<float>(std::sqrt(static_cast<double>(S)) / std::sqrt(static_cast<double>(N)));
        t = 2.0f * t;
        t = t / std::sqrt(1.5f);
        for (uint32_t k = 0; k < N; ++k)
            w[k] = static_cast<float>((0.5 - 0.5 * std::cos(twoPi * k / N)) * t);
    }
    else if (static_cast<uint64_t>(N) == 2ull * S)
    {
        for (uint32_t k = 0; k < N; ++k)
            w[k] = std::sin(static_cast<float>(pi * k / N));
    }
    else
    {
        ZB_ASSERT(false, "createAnalysisSynthesisWindow", "N should be either 2xS or 4xS. N:%u, S:%u", N, S);
        const float v = std::sqrt(static_cast<float>(S) / static_cast<float>(N));
        std::fill(w.begin(), w.end(), v);
    }
    if (S > 0 && N % S == 0)
    {
        for (uint32_t k = 0; k < S; ++k)
        {
            float powerSum = 0.0f;
            for (uint32_t i = 0; i < N / S; ++i)
                powerSum += w[k + i * S] * w[k + i * S];
            const double sum = powerSum;
            ZB_ASSERT_AS(sum >= 0.999 && sum <= 1.001, "sum >= 0.999 && sum <= 1.001", "createAnalysisSynthesisWindow",
                         "?");
        }
    }
    return w;
}
