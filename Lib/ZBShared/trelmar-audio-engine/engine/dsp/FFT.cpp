#include "dsp/FFT.h"

#include "core/ErrorReport.h"
#include "core/Notice.h"
#include "dsp/DspHelpers.h"
#include "dsp/SpinLock.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <immintrin.h>

namespace
{
// One complete set of tables for sizes up to 2^maxLog2N.
struct TableSet
{
    uint32_t maxLog2N = 0;
    // Index L - 3 for size 2^L; interleaved (re, im).
    std::vector<std::vector<float>> fW1, fW2, fW3, iW1, iW2, iW3;
    // Index L; flattened (source, destination) complex offsets.
    std::vector<std::vector<int32_t>> bitReversalPairs;
    // The same twiddles laid out for vector complex multiplies (see expandForSimd). Index L - 3.
    std::vector<std::vector<float>> fW1x, fW2x, fW3x, iW1x, iW2x, iW3x;
    // Entries 1 .. N/4 - 1 of fW1 and iW1, expanded, for the real transforms' split step. Index L - 3.
    std::vector<std::vector<float>> realFx, realIx;
};

std::vector<float> expandForSimd(const std::vector<float>& w)
{
    // Groups of four entries: (wr0, wr0, wr1, wr1, wr2, wr2, wr3, wr3) then (-wi0, wi0, ..., -wi3, wi3).
    const size_t entries = w.size() / 2;
    std::vector<float> out(((entries + 3) / 4) * 16, 0.0f);
    for (size_t k = 0; k < entries; ++k)
    {
        float* o = out.data() + (k / 4) * 16 + (k % 4) * 2;
        o[0] = o[1] = w[2 * k];
        o[8] = -w[2 * k + 1];
        o[9] = w[2 * k + 1];
    }
    return out;
}

// Position of entry k's real parts in an expanded table (k even); its imaginary parts are 8 floats further.
inline size_t expandedIndex(size_t k)
{
    return (k / 4) * 16 + (k % 4) * 2;
}

std::atomic<const TableSet*> gTables{ nullptr };
std::atomic<uint32_t> gMaxLog2N{ 0 };
SpinLock gSetupLock;
// Every set ever built; sets are never freed while the process runs, so a transform that loaded an older set
// keeps valid memory when setup() enlarges the tables.
std::vector<std::unique_ptr<TableSet>>& allTableSets()
{
    static std::vector<std::unique_ptr<TableSet>> sets;
    return sets;
}

std::unique_ptr<TableSet> privateSetup(uint32_t maxLog2N)
{
    auto set = std::make_unique<TableSet>();
    if (!ZB_ASSERT_AS(maxLog2N > 0, "maxLog2N > 0", "FFT::privateSetup", " "))
        return set;
    ZB_ASSERT_AS(set->fW1.empty(), "fW1.empty()", "FFT::privateSetup", "FFT already set up?!");
    set->maxLog2N = maxLog2N;
    const size_t families = maxLog2N >= 3 ? maxLog2N - 2 : 0;
    for (auto* t : { &set->fW1, &set->fW2, &set->fW3, &set->iW1, &set->iW2, &set->iW3 })
        t->resize(families);
    for (uint32_t L = 3; L <= maxLog2N; ++L)
    {
        const size_t n = size_t(1) << L;
        const size_t i = L - 3;
        set->fW1[i].resize(n);
        set->iW1[i].resize(n);
        set->fW2[i].resize(n / 2);
        set->iW2[i].resize(n / 2);
        set->fW3[i].resize(n / 2);
        set->iW3[i].resize(n / 2);
        for (size_t k = 0; k < n / 2; ++k)
        {
            const double theta = ((double) k * -6.283185307179586) / (double) n;
            const float c = (float) std::cos(theta), s = (float) std::sin(theta);
            set->fW1[i][2 * k] = c;
            set->fW1[i][2 * k + 1] = s;
            set->iW1[i][2 * k] = c;
            set->iW1[i][2 * k + 1] = -s;
            if (k < n / 4)
            {
                const double theta2 = theta + theta;
                const double theta3 = theta2 + theta;
                const float c2 = (float) std::cos(theta2), s2 = (float) std::sin(theta2);
                const float c3 = (float) std::cos(theta3), s3 = (float) std::sin(theta3);
                set->fW2[i][2 * k] = c2;
                set->fW2[i][2 * k + 1] = s2;
                set->iW2[i][2 * k] = c2;
                set->iW2[i][2 * k + 1] = -s2;
                set->fW3[i][2 * k] = c3;
                set->fW3[i][2 * k + 1] = s3;
                set->iW3[i][2 * k] = c3;
                set->iW3[i][2 * k + 1] = -s3;
            }
        }
    }
    for (auto [src, dst] :
         { std::pair{ &set->fW1, &set->fW1x }, std::pair{ &set->fW2, &set->fW2x }, std::pair{ &set->fW3, &set->fW3x },
           std::pair{ &set->iW1, &set->iW1x }, std::pair{ &set->iW2, &set->iW2x }, std::pair{ &set->iW3, &set->iW3x } })
    {
        dst->resize(src->size());
        for (size_t i = 0; i < src->size(); ++i)
            (*dst)[i] = expandForSimd((*src)[i]);
    }
    set->realFx.resize(families);
    set->realIx.resize(families);
    for (size_t i = 0; i < families; ++i)
    {
        const size_t quarter = (size_t(1) << (i + 3)) / 4;
        set->realFx[i] = expandForSimd(
            std::vector<float>(set->fW1[i].begin() + 2, set->fW1[i].begin() + 2 * (std::ptrdiff_t) quarter));
        set->realIx[i] = expandForSimd(
            std::vector<float>(set->iW1[i].begin() + 2, set->iW1[i].begin() + 2 * (std::ptrdiff_t) quarter));
    }
    set->bitReversalPairs.resize(maxLog2N + 1);
    for (uint32_t L = 4; L <= maxLog2N; ++L)
    {
        const uint32_t bits = L - 4;
        auto& list = set->bitReversalPairs[L];
        for (uint32_t k = 0; k < (1u << bits); ++k)
        {
            uint32_t r = 0;
            for (uint32_t b = 0; b < bits; ++b)
                r |= ((k >> b) & 1u) << (bits - 1 - b);
            if (r >= k)
            {
                list.push_back((int32_t) (4 * k));
                list.push_back((int32_t) (4 * r));
                if (r > k)
                {
                    list.push_back((int32_t) (4 * r));
                    list.push_back((int32_t) (4 * k));
                }
            }
        }
    }
    return set;
}

// Two complex values per register: (re0, im0, re1, im1).
inline __m128 load2(const float* p)
{
    return _mm_loadu_ps(p);
}
inline void store2(float* p, __m128 v)
{
    _mm_storeu_ps(p, v);
}

// Sign masks of lanes 1 and 3, and of lanes 0 and 2.
inline __m128 negOdd()
{
    return _mm_castsi128_ps(_mm_set_epi32((int) 0x80000000, 0, (int) 0x80000000, 0));
}
inline __m128 negEven()
{
    return _mm_castsi128_ps(_mm_set_epi32(0, (int) 0x80000000, 0, (int) 0x80000000));
}

// a * w for the two entries whose expanded real parts start at wx.
inline __m128 cmulx(__m128 a, const float* wx)
{
    const __m128 swapped = _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_add_ps(_mm_mul_ps(a, _mm_loadu_ps(wx)), _mm_mul_ps(swapped, _mm_loadu_ps(wx + 8)));
}
// -i * v
inline __m128 mulMinusI(__m128 v)
{
    return _mm_xor_ps(_mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)), negOdd());
}
// +i * v
inline __m128 mulPlusI(__m128 v)
{
    return _mm_xor_ps(_mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)), negEven());
}
inline __m128 conj2(__m128 v)
{
    return _mm_xor_ps(v, negOdd());
}
// (a, b) -> (b, a) at complex granularity
inline __m128 swapHalves(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2));
}

inline void cplx2(float* x)
{
    const float r0 = x[0], i0 = x[1], r1 = x[2], i1 = x[3];
    x[0] = r0 + r1;
    x[1] = i0 + i1;
    x[2] = r0 - r1;
    x[3] = i0 - i1;
}

template <bool Inverse>
void transformSmall(float* x, uint32_t log2N)
{
    auto* c = reinterpret_cast<FFTComplex*>(x);
    const int32_t s = Inverse ? -1 : 1;
    if (log2N == 1)
    {
        cplx2(x);
        return;
    }
    if (log2N == 2)
    {
        fftFirstStage4(&c[0], &c[1], &c[2], &c[3], s);
        cplx2(x);
        cplx2(x + 4);
        std::swap(c[1], c[2]);
        return;
    }
    fftFirstStage8(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], s);
    fftFirstStage4(&c[0], &c[1], &c[2], &c[3], s);
    fftFirstStage4(&c[4], &c[5], &c[6], &c[7], s);
    for (int k = 0; k < 8; k += 2)
        cplx2(x + 2 * k);
    std::swap(c[1], c[4]);
    std::swap(c[3], c[6]);
}

// Passes read `in` and write `out` at the same positions: the first pass of an out-of-place transform does the
// copy, the others run in place.
template <bool Inverse>
void radix2Pass(const float* in, float* x, size_t n, size_t e, const float* w1)
{
    const size_t half = e / 2;
    for (size_t block = 0; block < n; block += e)
    {
        const float* ip = in + 2 * block;
        const float* iq = ip + 2 * half;
        float* p = x + 2 * block;
        float* q = p + 2 * half;
        for (size_t k = 0; k < half; k += 2)
        {
            const __m128 a = load2(ip + 2 * k), b = load2(iq + 2 * k);
            store2(p + 2 * k, _mm_add_ps(a, b));
            store2(q + 2 * k, cmulx(_mm_sub_ps(a, b), w1 + expandedIndex(k)));
        }
    }
}

template <bool Inverse>
void radix4Pass(const float* in, float* x, size_t n, size_t e, const float* w1, const float* w2, const float* w3)
{
    const size_t q = e / 4;
    for (size_t block = 0; block < n; block += e)
    {
        const float* i0 = in + 2 * block;
        float* p0 = x + 2 * block;
        float* p1 = p0 + 2 * q;
        float* p2 = p1 + 2 * q;
        float* p3 = p2 + 2 * q;
        for (size_t k = 0; k < q; k += 2)
        {
            const size_t o = 2 * k;
            const __m128 x0 = load2(i0 + o), x1 = load2(i0 + 2 * q + o), x2 = load2(i0 + 4 * q + o),
                         x3 = load2(i0 + 6 * q + o);
            const __m128 s02 = _mm_add_ps(x0, x2), d02 = _mm_sub_ps(x0, x2);
            const __m128 s13 = _mm_add_ps(x1, x3), d13 = _mm_sub_ps(x1, x3);
            const __m128 rot = Inverse ? mulPlusI(d13) : mulMinusI(d13);
            store2(p0 + o, _mm_add_ps(s02, s13));
            const size_t x = expandedIndex(k);
            store2(p1 + o, cmulx(_mm_sub_ps(s02, s13), w2 + x));
            store2(p2 + o, cmulx(_mm_add_ps(d02, rot), w1 + x));
            store2(p3 + o, cmulx(_mm_sub_ps(d02, rot), w3 + x));
        }
    }
}

// A radix-2 pass at block size e and the radix-4 pass at e/2 in one sweep: the values at k + j*e/8 (j = 0..7)
// only meet each other in both, so they stay in registers and the data is read and written once instead of
// twice. The operations and twiddles are those of the two passes, so the results are the same.
template <bool Inverse>
void radix2x4Pass(const float* in, float* x, size_t n, size_t e, const float* w1e, const float* w1, const float* w2,
                  const float* w3)
{
    const size_t h = e / 2, q = e / 8;
    for (size_t block = 0; block < n; block += e)
    {
        const float* i0 = in + 2 * block;
        float* p0 = x + 2 * block;
        for (size_t k = 0; k < q; k += 2)
        {
            const size_t o = 2 * k;
            __m128 v[8];
            for (size_t j = 0; j < 4; ++j)
            {
                const __m128 a = load2(i0 + o + 2 * j * q), b = load2(i0 + o + 2 * (j * q + h));
                v[j] = _mm_add_ps(a, b);
                v[4 + j] = cmulx(_mm_sub_ps(a, b), w1e + expandedIndex(k + j * q));
            }
            const size_t t = expandedIndex(k);
            for (size_t half = 0; half < 2; ++half)
            {
                const __m128* y = v + 4 * half;
                float* d = p0 + o + 2 * half * h;
                const __m128 s02 = _mm_add_ps(y[0], y[2]), d02 = _mm_sub_ps(y[0], y[2]);
                const __m128 s13 = _mm_add_ps(y[1], y[3]), d13 = _mm_sub_ps(y[1], y[3]);
                const __m128 rot = Inverse ? mulPlusI(d13) : mulMinusI(d13);
                store2(d, _mm_add_ps(s02, s13));
                store2(d + 2 * q, cmulx(_mm_sub_ps(s02, s13), w2 + t));
                store2(d + 4 * q, cmulx(_mm_add_ps(d02, rot), w1 + t));
                store2(d + 6 * q, cmulx(_mm_sub_ps(d02, rot), w3 + t));
            }
        }
    }
}

// The same passes four complex values at a time, for processors with AVX2 and FMA (the same operations, the
// complex products fused, so results differ from the 128-bit ones only in rounding).
__attribute__((target("avx2,fma"))) inline __m256 cmulxAvx(__m256 a, const float* wx)
{
    const __m256 swapped = _mm256_permute_ps(a, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm256_fmadd_ps(a, _mm256_loadu_ps(wx), _mm256_mul_ps(swapped, _mm256_loadu_ps(wx + 8)));
}

// a * w with the expanded parts of w already loaded.
__attribute__((target("avx2,fma"))) inline __m256 cmulAvx(__m256 a, __m256 wr, __m256 wi)
{
    return _mm256_fmadd_ps(a, wr, _mm256_mul_ps(_mm256_permute_ps(a, _MM_SHUFFLE(2, 3, 0, 1)), wi));
}

template <bool Inverse>
__attribute__((target("avx2,fma"))) void radix2PassAvx(const float* in, float* x, size_t n, size_t e, const float* w1)
{
    const size_t half = e / 2;
    for (size_t block = 0; block < n; block += e)
    {
        const float* ip = in + 2 * block;
        float* p = x + 2 * block;
        float* q = p + 2 * half;
        for (size_t k = 0; k < half; k += 4)
        {
            const __m256 a = _mm256_loadu_ps(ip + 2 * k), b = _mm256_loadu_ps(ip + 2 * half + 2 * k);
            _mm256_storeu_ps(p + 2 * k, _mm256_add_ps(a, b));
            _mm256_storeu_ps(q + 2 * k, cmulxAvx(_mm256_sub_ps(a, b), w1 + expandedIndex(k)));
        }
    }
}

template <bool Inverse>
__attribute__((target("avx2,fma"))) void radix4PassAvx(const float* in, float* x, size_t n, size_t e, const float* w1,
                                                  const float* w2, const float* w3)
{
    const size_t q = e / 4;
    // Sign of the imaginary lanes after a re/im swap gives -i*v; of the real lanes gives +i*v.
    const __m256 rotSign = Inverse ? _mm256_castsi256_ps(_mm256_set1_epi64x(0x0000000080000000ll))
                                   : _mm256_castsi256_ps(_mm256_set1_epi64x((long long) 0x8000000000000000ull));
    if (q == 4)
    {
        // Blocks of 16: one set of twiddles for every block, kept in registers.
        const __m256 w1r = _mm256_loadu_ps(w1), w1i = _mm256_loadu_ps(w1 + 8);
        const __m256 w2r = _mm256_loadu_ps(w2), w2i = _mm256_loadu_ps(w2 + 8);
        const __m256 w3r = _mm256_loadu_ps(w3), w3i = _mm256_loadu_ps(w3 + 8);
        for (size_t block = 0; block < n; block += 16)
        {
            const float* i0 = in + 2 * block;
            float* p0 = x + 2 * block;
            const __m256 x0 = _mm256_loadu_ps(i0), x1 = _mm256_loadu_ps(i0 + 8);
            const __m256 x2 = _mm256_loadu_ps(i0 + 16), x3 = _mm256_loadu_ps(i0 + 24);
            const __m256 s02 = _mm256_add_ps(x0, x2), d02 = _mm256_sub_ps(x0, x2);
            const __m256 s13 = _mm256_add_ps(x1, x3), d13 = _mm256_sub_ps(x1, x3);
            const __m256 rot = _mm256_xor_ps(_mm256_permute_ps(d13, _MM_SHUFFLE(2, 3, 0, 1)), rotSign);
            _mm256_storeu_ps(p0, _mm256_add_ps(s02, s13));
            _mm256_storeu_ps(p0 + 8, cmulAvx(_mm256_sub_ps(s02, s13), w2r, w2i));
            _mm256_storeu_ps(p0 + 16, cmulAvx(_mm256_add_ps(d02, rot), w1r, w1i));
            _mm256_storeu_ps(p0 + 24, cmulAvx(_mm256_sub_ps(d02, rot), w3r, w3i));
        }
        return;
    }
    for (size_t block = 0; block < n; block += e)
    {
        const float* i0 = in + 2 * block;
        float* p0 = x + 2 * block;
        float* p1 = p0 + 2 * q;
        float* p2 = p1 + 2 * q;
        float* p3 = p2 + 2 * q;
        for (size_t k = 0; k < q; k += 4)
        {
            const size_t o = 2 * k;
            const __m256 x0 = _mm256_loadu_ps(i0 + o), x1 = _mm256_loadu_ps(i0 + 2 * q + o);
            const __m256 x2 = _mm256_loadu_ps(i0 + 4 * q + o), x3 = _mm256_loadu_ps(i0 + 6 * q + o);
            const __m256 s02 = _mm256_add_ps(x0, x2), d02 = _mm256_sub_ps(x0, x2);
            const __m256 s13 = _mm256_add_ps(x1, x3), d13 = _mm256_sub_ps(x1, x3);
            const __m256 rot = _mm256_xor_ps(_mm256_permute_ps(d13, _MM_SHUFFLE(2, 3, 0, 1)), rotSign);
            const size_t t = expandedIndex(k);
            _mm256_storeu_ps(p0 + o, _mm256_add_ps(s02, s13));
            _mm256_storeu_ps(p1 + o, cmulxAvx(_mm256_sub_ps(s02, s13), w2 + t));
            _mm256_storeu_ps(p2 + o, cmulxAvx(_mm256_add_ps(d02, rot), w1 + t));
            _mm256_storeu_ps(p3 + o, cmulxAvx(_mm256_sub_ps(d02, rot), w3 + t));
        }
    }
}

template <bool Inverse>
__attribute__((target("avx2,fma"))) void radix2x4PassAvx(const float* in, float* x, size_t n, size_t e,
                                                    const float* w1e, const float* w1, const float* w2, const float* w3)
{
    const size_t h = e / 2, q = e / 8;
    const __m256 rotSign = Inverse ? _mm256_castsi256_ps(_mm256_set1_epi64x(0x0000000080000000ll))
                                   : _mm256_castsi256_ps(_mm256_set1_epi64x((long long) 0x8000000000000000ull));
    for (size_t block = 0; block < n; block += e)
    {
        const float* i0 = in + 2 * block;
        float* p0 = x + 2 * block;
        for (size_t k = 0; k < q; k += 4)
        {
            const size_t o = 2 * k;
            __m256 v[8];
            for (size_t j = 0; j < 4; ++j)
            {
                const __m256 a = _mm256_loadu_ps(i0 + o + 2 * j * q), b = _mm256_loadu_ps(i0 + o + 2 * (j * q + h));
                v[j] = _mm256_add_ps(a, b);
                v[4 + j] = cmulxAvx(_mm256_sub_ps(a, b), w1e + expandedIndex(k + j * q));
            }
            const size_t t = expandedIndex(k);
            const __m256 w1r = _mm256_loadu_ps(w1 + t), w1i = _mm256_loadu_ps(w1 + t + 8);
            const __m256 w2r = _mm256_loadu_ps(w2 + t), w2i = _mm256_loadu_ps(w2 + t + 8);
            const __m256 w3r = _mm256_loadu_ps(w3 + t), w3i = _mm256_loadu_ps(w3 + t + 8);
            for (size_t half = 0; half < 2; ++half)
            {
                const __m256* y = v + 4 * half;
                float* d = p0 + o + 2 * half * h;
                const __m256 s02 = _mm256_add_ps(y[0], y[2]), d02 = _mm256_sub_ps(y[0], y[2]);
                const __m256 s13 = _mm256_add_ps(y[1], y[3]), d13 = _mm256_sub_ps(y[1], y[3]);
                const __m256 rot = _mm256_xor_ps(_mm256_permute_ps(d13, _MM_SHUFFLE(2, 3, 0, 1)), rotSign);
                _mm256_storeu_ps(d, _mm256_add_ps(s02, s13));
                _mm256_storeu_ps(d + 2 * q, cmulAvx(_mm256_sub_ps(s02, s13), w2r, w2i));
                _mm256_storeu_ps(d + 4 * q, cmulAvx(_mm256_add_ps(d02, rot), w1r, w1i));
                _mm256_storeu_ps(d + 6 * q, cmulAvx(_mm256_sub_ps(d02, rot), w3r, w3i));
            }
        }
    }
}

// Reverses the order of four complex values.
__attribute__((target("avx2,fma"))) inline __m256 reverse4(__m256 v)
{
    return _mm256_permute_ps(_mm256_permute2f128_ps(v, v, 0x01), _MM_SHUFFLE(1, 0, 3, 2));
}

// Split step of the real transforms, four slot pairs at a time from slot k (odd) up; returns the next k.
// Forward: slot k = s(A + B - iW(A - B)), slot m = s conj(A + B + iW(A - B)), B = conj(Z[m]).
// Inverse: the signs of the iW terms swap.
template <bool Inverse>
__attribute__((target("avx2,fma"))) size_t realSplitAvx(const float* in, float* out, size_t half, size_t quarter,
                                                   const float* wx, float scale)
{
    const __m256 conjMask = _mm256_castsi256_ps(_mm256_set1_epi64x((long long) 0x8000000000000000ull));
    const __m256 realMask = _mm256_castsi256_ps(_mm256_set1_epi64x(0x0000000080000000ll));
    const __m256 s = _mm256_set1_ps(scale);
    size_t k = 1;
    for (; k + 3 < quarter; k += 4)
    {
        const size_t m = half - k;
        const __m256 A = _mm256_loadu_ps(in + 2 * k);
        const __m256 B = _mm256_xor_ps(reverse4(_mm256_loadu_ps(in + 2 * (m - 3))), conjMask);
        const __m256 sum = _mm256_add_ps(A, B);
        const __m256 wd = cmulxAvx(_mm256_sub_ps(A, B), wx + expandedIndex(k - 1));
        const __m256 iwd = _mm256_xor_ps(_mm256_permute_ps(wd, _MM_SHUFFLE(2, 3, 0, 1)), realMask);
        const __m256 sk = Inverse ? _mm256_add_ps(sum, iwd) : _mm256_sub_ps(sum, iwd);
        const __m256 sm = Inverse ? _mm256_sub_ps(sum, iwd) : _mm256_add_ps(sum, iwd);
        _mm256_storeu_ps(out + 2 * k, _mm256_mul_ps(sk, s));
        _mm256_storeu_ps(out + 2 * (m - 3), reverse4(_mm256_mul_ps(_mm256_xor_ps(sm, conjMask), s)));
    }
    return k;
}

bool processorHasAvx()
{
    __builtin_cpu_init(); // may run before the runtime's own start-up detection
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
}

std::atomic<bool> gUseAvx{ processorHasAvx() };

// The whole split step of the real transforms from slot 1 to the quarter: AVX where it may run, then pairs
// of slots with SSE, then one slot at a time. w holds the plain twiddles, wx the same expanded for SIMD.
template <bool Inverse>
void realSplit(const float* in, float* out, size_t half, size_t quarter, const float* w, const float* wx, float scale)
{
    size_t k = gUseAvx.load(std::memory_order_relaxed) ? realSplitAvx<Inverse>(in, out, half, quarter, wx, scale) : 1;
    const __m128 scaleV = _mm_set1_ps(scale);
    for (; k + 1 < quarter; k += 2)
    {
        const size_t m = half - k; // slots m and m - 1 pair with k and k + 1
        const __m128 A = load2(in + 2 * k);
        const __m128 B = conj2(swapHalves(load2(in + 2 * (m - 1))));
        const __m128 sum = _mm_add_ps(A, B);
        const __m128 iwd = mulPlusI(cmulx(_mm_sub_ps(A, B), wx + expandedIndex(k - 1)));
        const __m128 sk = Inverse ? _mm_add_ps(sum, iwd) : _mm_sub_ps(sum, iwd);
        const __m128 sm = Inverse ? _mm_sub_ps(sum, iwd) : _mm_add_ps(sum, iwd);
        store2(out + 2 * k, _mm_mul_ps(sk, scaleV));
        store2(out + 2 * (m - 1), swapHalves(_mm_mul_ps(conj2(sm), scaleV)));
    }
    for (; k < quarter; ++k)
    {
        const size_t m = half - k;
        const FFTComplex A(in[2 * k], in[2 * k + 1]);
        const FFTComplex B(in[2 * m], -in[2 * m + 1]);
        const FFTComplex W(w[2 * k], w[2 * k + 1]);
        const FFTComplex sum = A + B;
        const FFTComplex d = A - B;
        const FFTComplex wd(W.real() * d.real() - W.imag() * d.imag(), W.real() * d.imag() + W.imag() * d.real());
        const FFTComplex iwd(-wd.imag(), wd.real());
        const FFTComplex sk = Inverse ? sum + iwd : sum - iwd;
        const FFTComplex sm = Inverse ? sum - iwd : sum + iwd;
        out[2 * k] = sk.real() * scale;
        out[2 * k + 1] = sk.imag() * scale;
        out[2 * m] = sm.real() * scale;
        out[2 * m + 1] = -sm.imag() * scale;
    }
}

// 4-point transforms of the runs at src + m*d (m = 0..3), results written bit-reversed to dst.
template <bool Inverse>
inline void lastRadix4Group(const __m128 (&in)[8], float* x, size_t t, size_t d)
{
    // Per run m: (y0, y2) and (y1, y3).
    __m128 y02[4], y13[4];
    const __m128 signHigh = _mm_castsi128_ps(_mm_set_epi32((int) 0x80000000, (int) 0x80000000, 0, 0));
    for (int m = 0; m < 4; ++m)
    {
        const __m128 a = in[2 * m], b = in[2 * m + 1];
        const __m128 sum = _mm_add_ps(a, b); // (s02, s13)
        const __m128 dif = _mm_sub_ps(a, b); // (d02, d13)
        const __m128 s02 = _mm_movelh_ps(sum, sum);
        const __m128 s13 = _mm_movehl_ps(sum, sum);
        y02[m] = _mm_add_ps(s02, _mm_xor_ps(s13, signHigh));
        const __m128 d02 = _mm_movelh_ps(dif, dif);
        const __m128 d13 = _mm_movehl_ps(dif, dif);
        const __m128 rot = Inverse ? mulPlusI(d13) : mulMinusI(d13);
        y13[m] = _mm_add_ps(d02, _mm_xor_ps(rot, signHigh));
    }
    // Runs 0 and 2 land at offsets 0 and 1, runs 1 and 3 at offsets 2 and 3.
    float* o0 = x + 2 * t;
    float* o1 = o0 + 2 * d;
    float* o2 = o1 + 2 * d;
    float* o3 = o2 + 2 * d;
    store2(o0, _mm_movelh_ps(y02[0], y02[2]));
    store2(o0 + 4, _mm_movelh_ps(y02[1], y02[3]));
    store2(o2, _mm_movehl_ps(y02[2], y02[0]));
    store2(o2 + 4, _mm_movehl_ps(y02[3], y02[1]));
    store2(o1, _mm_movelh_ps(y13[0], y13[2]));
    store2(o1 + 4, _mm_movelh_ps(y13[1], y13[3]));
    store2(o3, _mm_movehl_ps(y13[2], y13[0]));
    store2(o3 + 4, _mm_movehl_ps(y13[3], y13[1]));
}

template <bool Inverse>
void lastRadix4WithBitReversal(float* x, size_t n, const std::vector<int32_t>& pairs)
{
    const size_t d = n / 4;
    const size_t count = pairs.size();
    __m128 inA[8], inB[8];
    for (size_t i = 0; i < count; i += 2)
    {
        const size_t s = (size_t) pairs[i], t = (size_t) pairs[i + 1];
        for (int m = 0; m < 4; ++m)
        {
            const float* src = x + 2 * (s + m * d);
            inA[2 * m] = load2(src);
            inA[2 * m + 1] = load2(src + 4);
        }
        if (s == t)
        {
            lastRadix4Group<Inverse>(inA, x, t, d);
            continue;
        }
        // The mirror pair follows: read both groups before writing either.
        for (int m = 0; m < 4; ++m)
        {
            const float* src = x + 2 * (t + m * d);
            inB[2 * m] = load2(src);
            inB[2 * m + 1] = load2(src + 4);
        }
        lastRadix4Group<Inverse>(inA, x, t, d);
        lastRadix4Group<Inverse>(inB, x, s, d);
        i += 2;
    }
}

// The last level with AVX: the four runs of a group are loaded in their output order (0, 2, 1, 3), transposed so
// that register n holds value n of every run, and the 4-point transforms are then done across registers, each
// result register being one output row.
template <bool Inverse>
__attribute__((target("avx2,fma"))) inline void lastRadix4GroupAvx(const __m256 (&in)[4], float* x, size_t t, size_t d)
{
    const __m256d a0 = _mm256_castps_pd(in[0]), a1 = _mm256_castps_pd(in[1]);
    const __m256d a2 = _mm256_castps_pd(in[2]), a3 = _mm256_castps_pd(in[3]);
    const __m256d t0 = _mm256_unpacklo_pd(a0, a1), t1 = _mm256_unpackhi_pd(a0, a1);
    const __m256d t2 = _mm256_unpacklo_pd(a2, a3), t3 = _mm256_unpackhi_pd(a2, a3);
    const __m256 r0 = _mm256_castpd_ps(_mm256_permute2f128_pd(t0, t2, 0x20));
    const __m256 r1 = _mm256_castpd_ps(_mm256_permute2f128_pd(t1, t3, 0x20));
    const __m256 r2 = _mm256_castpd_ps(_mm256_permute2f128_pd(t0, t2, 0x31));
    const __m256 r3 = _mm256_castpd_ps(_mm256_permute2f128_pd(t1, t3, 0x31));
    const __m256 rotSign = Inverse ? _mm256_castsi256_ps(_mm256_set1_epi64x(0x0000000080000000ll))
                                   : _mm256_castsi256_ps(_mm256_set1_epi64x((long long) 0x8000000000000000ull));
    const __m256 s02 = _mm256_add_ps(r0, r2), d02 = _mm256_sub_ps(r0, r2);
    const __m256 s13 = _mm256_add_ps(r1, r3), d13 = _mm256_sub_ps(r1, r3);
    const __m256 rot = _mm256_xor_ps(_mm256_permute_ps(d13, _MM_SHUFFLE(2, 3, 0, 1)), rotSign);
    float* o0 = x + 2 * t;
    _mm256_storeu_ps(o0, _mm256_add_ps(s02, s13));
    _mm256_storeu_ps(o0 + 2 * d, _mm256_add_ps(d02, rot));
    _mm256_storeu_ps(o0 + 4 * d, _mm256_sub_ps(s02, s13));
    _mm256_storeu_ps(o0 + 6 * d, _mm256_sub_ps(d02, rot));
}

template <bool Inverse>
__attribute__((target("avx2,fma"))) void lastRadix4WithBitReversalAvx(float* x, size_t n, const std::vector<int32_t>& pairs)
{
    const size_t d = n / 4;
    const size_t count = pairs.size();
    __m256 inA[4], inB[4];
    // Runs in output order: run m lands at offset rho(m), and rho is its own inverse.
    const size_t order[4] = { 0, 2, 1, 3 };
    for (size_t i = 0; i < count; i += 2)
    {
        const size_t s = (size_t) pairs[i], t = (size_t) pairs[i + 1];
        for (int p = 0; p < 4; ++p)
            inA[p] = _mm256_loadu_ps(x + 2 * (s + order[p] * d));
        if (s == t)
        {
            lastRadix4GroupAvx<Inverse>(inA, x, t, d);
            continue;
        }
        // The mirror pair follows: read both groups before writing either.
        for (int p = 0; p < 4; ++p)
            inB[p] = _mm256_loadu_ps(x + 2 * (t + order[p] * d));
        lastRadix4GroupAvx<Inverse>(inA, x, t, d);
        lastRadix4GroupAvx<Inverse>(inB, x, s, d);
        i += 2;
    }
}

// src may equal x; the first pass reads src.
template <bool Inverse>
void complexTransform(const TableSet& tables, const float* src, float* x, uint32_t log2N)
{
    if (log2N <= 3)
    {
        if (src != x)
            std::memcpy(x, src, sizeof(float) * 2 * (size_t(1) << log2N));
        transformSmall<Inverse>(x, log2N);
        return;
    }
    const size_t n = size_t(1) << log2N;
    const auto& W1 = Inverse ? tables.iW1x : tables.fW1x;
    const auto& W2 = Inverse ? tables.iW2x : tables.fW2x;
    const auto& W3 = Inverse ? tables.iW3x : tables.fW3x;
    const uint32_t radix2Passes = log2N <= 12 ? log2N % 2 : log2N - 12;
    uint32_t logE = log2N;
    const float* in = src;
    // Odd sizes from 2^5 to 2^11 fuse their radix-2 pass with the radix-4 pass after it. Larger sizes keep them
    // apart: there the eight streams lie 8 KB or more apart and the fused pass measured slower.
    const uint32_t lonePasses = radix2Passes == 1 && log2N >= 5 && log2N <= 12 ? 0 : radix2Passes;
    for (uint32_t j = 0; j < lonePasses; ++j, --logE, in = x)
    {
        if (gUseAvx.load(std::memory_order_relaxed))
            radix2PassAvx<Inverse>(in, x, n, size_t(1) << logE, W1[logE - 3].data());
        else
            radix2Pass<Inverse>(in, x, n, size_t(1) << logE, W1[logE - 3].data());
    }
    if (lonePasses < radix2Passes)
    {
        const float* w1e = W1[logE - 3].data();
        const float* w1 = W1[logE - 4].data();
        const float* w2 = W2[logE - 4].data();
        const float* w3 = W3[logE - 4].data();
        if (gUseAvx.load(std::memory_order_relaxed))
            radix2x4PassAvx<Inverse>(in, x, n, size_t(1) << logE, w1e, w1, w2, w3);
        else
            radix2x4Pass<Inverse>(in, x, n, size_t(1) << logE, w1e, w1, w2, w3);
        logE -= 3;
        in = x;
    }
    for (; logE > 2; logE -= 2, in = x)
    {
        const float* w1 = W1[logE - 3].data();
        const float* w2 = W2[logE - 3].data();
        const float* w3 = W3[logE - 3].data();
        if (gUseAvx.load(std::memory_order_relaxed))
            radix4PassAvx<Inverse>(in, x, n, size_t(1) << logE, w1, w2, w3);
        else
            radix4Pass<Inverse>(in, x, n, size_t(1) << logE, w1, w2, w3);
    }
    if (gUseAvx.load(std::memory_order_relaxed))
        lastRadix4WithBitReversalAvx<Inverse>(x, n, tables.bitReversalPairs[log2N]);
    else
        lastRadix4WithBitReversal<Inverse>(x, n, tables.bitReversalPairs[log2N]);
}

const TableSet* tablesFor(uint32_t log2N, const char* function)
{
    const TableSet* tables = gTables.load(std::memory_order_acquire);
    if (tables == nullptr)
    {
        // Only before the start-up set-up has run (a transform from another static initialiser).
        FFT::setup(FFT::DEFAULT_MAX_LOG2N);
        tables = gTables.load(std::memory_order_acquire);
    }
    const uint32_t maxLog2N = tables != nullptr ? tables->maxLog2N : 0;
    if (!(log2N > 0 && log2N <= maxLog2N))
    {
        ::zb::reportAssertionFailure("log2N > 0 && log2N <= maxLog2N", __FILE__, __LINE__, function, " ");
        return nullptr;
    }
    return tables;
}

// Set up at program start, before any transform.
[[maybe_unused]] const bool gDefaultSetupDone = FFT::setup(FFT::DEFAULT_MAX_LOG2N).ok;
} // namespace

zb::Result FFT::setup(uint32_t maxLog2N)
{
    const uint32_t current = gMaxLog2N.load();
    if (gTables.load() != nullptr && maxLog2N > current)
        zb::notice("AudioEngine: #### Twiddle tables previously set up for maxLog2N = %u. Will clean up now to allow\n"
                   "#### new set up to happen with %u instead. If you need to do this, ideally do it\n"
                   "#### before performing any FFTs, or just modify DEFAULT_MAX_LOG2N.\n",
                   current, maxLog2N);
    SpinLockGuard guard(gSetupLock);
    const uint32_t target = std::max(gMaxLog2N.load(), maxLog2N);
    const TableSet* installed = gTables.load();
    if (installed == nullptr || installed->maxLog2N < target)
    {
        auto set = privateSetup(target);
        gTables.store(set.get(), std::memory_order_release);
        allTableSets().push_back(std::move(set));
    }
    gMaxLog2N.store(target);
    return zb::Result::success();
}

uint32_t FFT::getMaxLog2N() noexcept
{
    return gMaxLog2N.load();
}

bool FFT::setVectorWidth(bool wide) noexcept
{
    const bool available = processorHasAvx();
    gUseAvx.store(wide && available);
    return wide == available || !wide;
}

void FFT::forwardComplex(const float* src, float* dst, uint32_t log2N)
{
    const TableSet* tables = tablesFor(log2N, "FFT::forwardComplex");
    if (tables == nullptr)
        return;
    complexTransform<false>(*tables, src, dst, log2N);
}

void FFT::inverseComplex(const float* src, float* dst, uint32_t log2N)
{
    const TableSet* tables = tablesFor(log2N, "FFT::inverseComplex");
    if (tables == nullptr)
        return;
    complexTransform<true>(*tables, src, dst, log2N);
}

void FFT::forwardReal(const float* sig, float* spec, uint32_t log2N)
{
    const TableSet* tables = tablesFor(log2N, "FFT::forwardReal");
    if (tables == nullptr)
        return;
    const size_t n = size_t(1) << log2N;
    float* z = spec;
    if (log2N <= 2 && sig != spec)
        std::memcpy(spec, sig, sizeof(float) * n);
    if (log2N == 1)
    {
        const float x0 = z[0], x1 = z[1];
        z[0] = x0 + x1;
        z[1] = x0 - x1;
        return;
    }
    if (log2N == 2)
    {
        cplx2(z);
        const float r0 = z[0], i0 = z[1];
        z[0] = r0 + i0;
        z[1] = r0 - i0;
        z[3] = -z[3];
        return;
    }
    complexTransform<false>(*tables, sig, z, log2N - 1);
    const float* w = tables->fW1[log2N - 3].data();
    const size_t half = n / 2, quarter = n / 4;
    const float r0 = z[0], i0 = z[1];
    // The halving of every slot is folded into the loop (exact, being a power of two).
    z[0] = r0 + i0;
    z[1] = r0 - i0;
    z[2 * quarter + 1] = -z[2 * quarter + 1];
    realSplit<false>(z, z, half, quarter, w, tables->realFx[log2N - 3].data(), 0.5f);
}

void FFT::inverseReal(const float* spec, float* sig, uint32_t log2N)
{
    const TableSet* tables = tablesFor(log2N, "FFT::inverseReal");
    if (tables == nullptr)
        return;
    const size_t n = size_t(1) << log2N;
    const float D = spec[0], Y = spec[1];
    if (log2N == 1)
    {
        sig[0] = (D + Y) * 0.5f;
        sig[1] = (D - Y) * 0.5f;
        return;
    }
    if (log2N == 2)
    {
        const float b = 0.25f, x1re = spec[2], x1im = spec[3];
        sig[0] = (D + Y) * b + 2 * b * x1re;
        sig[1] = (D - Y) * b - 2 * b * x1im;
        sig[2] = (D + Y) * b - 2 * b * x1re;
        sig[3] = (D - Y) * b + 2 * b * x1im;
        return;
    }
    const float* t = tables->iW1[log2N - 3].data();
    const size_t half = n / 2, quarter = n / 4;
    // The 1/N scaling is folded into this pass (exact, being a power of two).
    const float scale = 1.0f / (float) n;
    const float qre = spec[2 * quarter], qim = spec[2 * quarter + 1];
    sig[0] = (D + Y) * scale;
    sig[1] = (D - Y) * scale;
    sig[2 * quarter] = 2.0f * qre * scale;
    sig[2 * quarter + 1] = -2.0f * qim * scale;
    realSplit<true>(spec, sig, half, quarter, t, tables->realIx[log2N - 3].data(), scale);
    complexTransform<true>(*tables, sig, sig, log2N - 1);
}

void FFT::forwardReal(const std::vector<float>& sig, std::vector<FFTComplex>& spec, uint32_t log2N)
{
    const size_t n = log2N < 63 ? size_t(1) << log2N : 0;
    if (!ZB_ASSERT_AS(sig.size() >= n, "sig.size() >= n", "FFT::forwardReal", "sig buffer size is too small"))
        return;
    if (!ZB_ASSERT_AS(spec.size() >= n / 2, "spec.size() >= n/2", "FFT::forwardReal", "spec buffer size is too small"))
        return;
    forwardReal(sig.data(), spec.data(), log2N);
}

void FFT::inverseReal(const std::vector<FFTComplex>& spec, std::vector<float>& sig, uint32_t log2N)
{
    const size_t n = log2N < 63 ? size_t(1) << log2N : 0;
    if (!ZB_ASSERT_AS(spec.size() >= n / 2, "spec.size() >= n/2", "FFT::inverseReal", "spec buffer size is too small"))
        return;
    if (!ZB_ASSERT_AS(sig.size() >= n, "sig.size() >= n", "FFT::inverseReal", "sig buffer size is too small"))
        return;
    inverseReal(spec.data(), sig.data(), log2N);
}

bool FFT::checkInPlaceSize(bool ok, bool forward)
{
    if (forward)
        return ZB_ASSERT_AS(ok, "sigSpec.size()*sizeof(T) >= minSizeInBytes", "FFT::forwardReal",
                            "sigSpec buffer size is too small");
    return ZB_ASSERT_AS(ok, "specSig.size()*sizeof(T) >= minSizeInBytes", "FFT::inverseReal",
                        "specSig buffer size is too small");
}

void fftFirstStage4(FFTComplex* x0, FFTComplex* x1, FFTComplex* x2, FFTComplex* x3, int32_t s)
{
    const float sf = (float) s;
    const float a0r = x0->real(), a0i = x0->imag(), a2r = x2->real(), a2i = x2->imag();
    *x0 = FFTComplex(a0r + a2r, a0i + a2i);
    *x2 = FFTComplex(a0r - a2r, a0i - a2i);
    const float a1r = x1->real(), a1i = x1->imag(), a3r = x3->real(), a3i = x3->imag();
    const float dr = a1r - a3r, di = a1i - a3i;
    *x1 = FFTComplex(a1r + a3r, a1i + a3i);
    *x3 = FFTComplex(sf * di, -sf * dr);
}

void fftFirstStage8(FFTComplex* x0, FFTComplex* x1, FFTComplex* x2, FFTComplex* x3, FFTComplex* x4, FFTComplex* x5,
                    FFTComplex* x6, FFTComplex* x7, int32_t s)
{
    const float sf = (float) s;
    const float c = 0.70710677f;
    const float u = sf * -c;
    auto butterfly = [](FFTComplex* a, FFTComplex* b, float& dr, float& di)
    {
        const float ar = a->real(), ai = a->imag(), br = b->real(), bi = b->imag();
        dr = ar - br;
        di = ai - bi;
        *a = FFTComplex(ar + br, ai + bi);
    };
    float dr, di;
    butterfly(x0, x4, dr, di);
    *x4 = FFTComplex(dr, di);
    butterfly(x1, x5, dr, di);
    *x5 = FFTComplex(dr * c - u * di, u * dr + di * c);
    butterfly(x2, x6, dr, di);
    *x6 = FFTComplex(sf * di, -sf * dr);
    butterfly(x3, x7, dr, di);
    *x7 = FFTComplex((-c) * dr - u * di, u * dr - c * di);
}

void FastOLAConvolver::init(uint64_t maxBlockSize_)
{
    ZB_ASSERT_AS(maxBlockSize_ > 0, "maxBlockSize_ > 0", "FastOLAConvolver::init",
                 "maxBlockSize must be a positive number");
    ZB_ASSERT_AS(maxBlockSize_ <= (1 << (MAX_LOG2_FFT_SIZE_LIMIT - 1)),
                 "maxBlockSize_ <= (1 << (MAX_LOG2_FFT_SIZE_LIMIT-1))", "FastOLAConvolver::init",
                 "maxBlockSize is too big");
    maxBlockSize = maxBlockSize_;
    overlaps.resize(1);
}

void FastOLAConvolver::setConvolutionKernel(const std::vector<float>& kernel)
{
    if (!ZB_ASSERT_AS(maxBlockSize > 0, "maxBlockSize > 0", "FastOLAConvolver::setConvolutionKernel",
                      "maxBlockSize is not initialized"))
        return; // no FFT size can be derived
    if (kernel.empty())
        return; // a kernel of no taps has no tail to keep; the old kernel stays
    numKernelChannels = 1;
    kernelSize = kernel.size();
    for (auto& line : overlaps)
        line.resize(kernelSize - 1, 0.0f);

    const double span = (double) (maxBlockSize + kernelSize - 1);
    const uint64_t wanted = (uint64_t) std::ceil(std::log2(span));
    // At least 2 points: the real transform has no size-1 form.
    log2FftSize = std::max<uint64_t>(1, std::min<uint64_t>(wanted, MAX_LOG2_FFT_SIZE_LIMIT));
    const uint64_t n = uint64_t(1) << log2FftSize;
    outputBuffer.assign(std::max(maxBlockSize + kernelSize - 1, n), 0.0f);
    timeBuffer.assign(n, 0.0f);
    partitionLength = std::min(kernelSize, n - maxBlockSize + 1);
    numPartitions = (uint64_t) std::ceil((float) kernelSize / (float) partitionLength);

    kernelSpectra.assign(numKernelChannels, std::vector<std::vector<FFTComplex>>(numPartitions));
    inputSpectrum.assign(n / 2, {});
    productSpectrum.assign(n / 2, {});
    for (uint64_t c = 0; c < numKernelChannels; ++c)
    {
        uint64_t tap = c;
        for (uint64_t p = 0; p < numPartitions; ++p)
        {
            std::fill(timeBuffer.begin(), timeBuffer.end(), 0.0f);
            for (uint64_t j = 0; j < partitionLength && tap < kernelSize; ++j, tap += numKernelChannels)
                timeBuffer[j] = kernel[tap];
            kernelSpectra[c][p].assign(n / 2, {});
            FFT::forwardReal(timeBuffer.data(), kernelSpectra[c][p].data(), (uint32_t) log2FftSize);
        }
    }
}

void FastOLAConvolver::process(const float* in, float* out, uint64_t numFrames, uint64_t numCh)
{
    const bool ok =
        ZB_ASSERT_AS(kernelSize > 0, "kernelSize > 0", "FastOLAConvolver::process", "kernel size is zero") &&
        ZB_ASSERT_AS(overlaps.size() >= numCh, "overlaps.size() >= numCh", "FastOLAConvolver::process",
                     "numCh exceeds the maxNumCh") &&
        ZB_ASSERT_AS(numFrames <= maxBlockSize, "numFrames <= maxBlockSize", "FastOLAConvolver::process",
                     "numFrames (%d) exceeds the maxBlockSize (%d)", (int32_t) numFrames, (int32_t) maxBlockSize);
    if (!ok || overlaps.empty())
    {
        if (out != nullptr)
            std::fill(out, out + numFrames, 0.0f);
        return;
    }
    const uint64_t n = uint64_t(1) << log2FftSize;
    const uint32_t log2N = (uint32_t) log2FftSize;
    std::fill(outputBuffer.begin(), outputBuffer.end(), 0.0f);
    if (in != nullptr)
    {
        DSP_vcopy(in, 1, timeBuffer.data(), 1, numFrames);
        std::fill(timeBuffer.begin() + (std::ptrdiff_t) numFrames, timeBuffer.end(), 0.0f);
        FFT::forwardReal(timeBuffer.data(), inputSpectrum.data(), log2N);
        const size_t bins = n / 2;
        for (uint64_t i = 0; i < numPartitions; ++i)
        {
            const FFTComplex* h = kernelSpectra[0][i].data();
            const FFTComplex* x = inputSpectrum.data();
            FFTComplex* y = productSpectrum.data();
            // Slot 0 holds two real values: DC and Nyquist.
            y[0] = FFTComplex(x[0].real() * h[0].real(), x[0].imag() * h[0].imag());
            for (size_t k = 1; k < bins; ++k)
                y[k] = FFTComplex(x[k].real() * h[k].real() - x[k].imag() * h[k].imag(),
                                  x[k].real() * h[k].imag() + x[k].imag() * h[k].real());
            if (i == 0)
            {
                FFT::inverseReal(productSpectrum.data(), outputBuffer.data(), log2N);
                continue;
            }
            FFT::inverseReal(productSpectrum.data(), timeBuffer.data(), log2N);
            const uint64_t offset = i * partitionLength;
            const uint64_t room = outputBuffer.size() - offset;
            const uint64_t count = std::min(numFrames + partitionLength - 1, room);
            float* dst = outputBuffer.data() + offset;
            for (uint64_t j = 0; j < count; ++j)
                dst[j] += timeBuffer[j];
        }
    }
    auto& tail = overlaps[0];
    for (size_t j = 0; j < tail.size(); ++j)
        outputBuffer[j] += tail[j];
    std::copy(outputBuffer.begin() + (std::ptrdiff_t) numFrames,
              outputBuffer.begin() + (std::ptrdiff_t)(numFrames + tail.size()), tail.begin());
    if (out != nullptr)
        std::copy(outputBuffer.begin(), outputBuffer.begin() + (std::ptrdiff_t) numFrames, out);
}
