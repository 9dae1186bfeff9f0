#include "dsp/FFT.h"
#include "DspTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <random>
#include <vector>

namespace
{
using cd = std::complex<double>;

using dsp_test::uniformNoise;

// Naive DFT in double precision; sign -1 forward, +1 inverse.
std::vector<cd> naiveDft(const std::vector<cd>& x, int sign)
{
    const size_t n = x.size();
    std::vector<cd> roots(n);
    for (size_t i = 0; i < n; ++i)
        roots[i] = std::polar(1.0, sign * 2.0 * M_PI * (double) i / (double) n);
    std::vector<cd> y(n);
    for (size_t k = 0; k < n; ++k)
    {
        cd sum = 0;
        for (size_t j = 0; j < n; ++j)
            sum += x[j] * roots[(k * j) & (n - 1)];
        y[k] = sum;
    }
    return y;
}

// Naive DFT up to 2^12; above that (2^17) a double-precision radix-2 split down to naive 64-point DFTs.
std::vector<cd> referenceDft(const std::vector<cd>& x, int sign, bool top = true)
{
    const size_t n = x.size();
    if (n <= (top ? 4096u : 64u))
        return naiveDft(x, sign);
    std::vector<cd> even(n / 2), odd(n / 2);
    for (size_t i = 0; i < n / 2; ++i)
    {
        even[i] = x[2 * i];
        odd[i] = x[2 * i + 1];
    }
    const auto e = referenceDft(even, sign, false), o = referenceDft(odd, sign, false);
    std::vector<cd> y(n);
    for (size_t k = 0; k < n / 2; ++k)
    {
        const cd t = std::polar(1.0, sign * 2.0 * M_PI * (double) k / (double) n) * o[k];
        y[k] = e[k] + t;
        y[k + n / 2] = e[k] - t;
    }
    return y;
}

double tolerance(uint32_t log2N, double rms)
{
    return 2e-7 * (log2N + 2) * rms * 4.0;
}

std::vector<uint32_t> testedSizes()
{
    std::vector<uint32_t> sizes;
    for (uint32_t l = 1; l <= 12; ++l)
        sizes.push_back(l);
    // Sizes that start with one and two radix-2 passes, and the largest.
    sizes.push_back(13);
    sizes.push_back(14);
    sizes.push_back(17);
    return sizes;
}
} // namespace

class FFTWidths : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (!FFT::setVectorWidth(GetParam()))
            GTEST_SKIP() << "no AVX2 and FMA on this processor";
    }
    void TearDown() override { FFT::setVectorWidth(true); }
};

INSTANTIATE_TEST_SUITE_P(VectorWidth, FFTWidths, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? std::string("Wide") : std::string("Narrow"); });

TEST_P(FFTWidths, ComplexTransformsMatchADoublePrecisionDft)
{
    for (uint32_t log2N : testedSizes())
    {
        const size_t n = size_t(1) << log2N;
        const auto raw = uniformNoise(2 * n, log2N);
        std::vector<cd> x(n);
        for (size_t i = 0; i < n; ++i)
            x[i] = cd(raw[2 * i], raw[2 * i + 1]);
        for (int sign : { -1, 1 })
        {
            // Both vector widths check against the same reference: compute it once.
            static std::map<std::pair<uint32_t, int>, std::vector<cd>> cache;
            auto& want = cache[{ log2N, sign }];
            if (want.empty())
                want = referenceDft(x, sign);
            std::vector<float> got(2 * n);
            if (sign < 0)
                FFT::forwardComplex(raw.data(), got.data(), log2N);
            else
                FFT::inverseComplex(raw.data(), got.data(), log2N);
            double maxErr = 0;
            for (size_t k = 0; k < n; ++k)
                maxErr = std::max(maxErr, std::abs(cd(got[2 * k], got[2 * k + 1]) - want[k]));
            // Bins of a random signal have rms sqrt(n * 2/3).
            EXPECT_LT(maxErr, tolerance(log2N, std::sqrt(n * 2.0 / 3.0))) << "log2N " << log2N << " sign " << sign;
        }
    }
}

TEST_P(FFTWidths, PackedRealSpectrumMatchesTheComplexTransform)
{
    for (uint32_t log2N : testedSizes())
    {
        const size_t n = size_t(1) << log2N;
        const auto sig = uniformNoise(n, 100 + log2N);
        std::vector<float> asComplex(2 * n, 0.0f);
        for (size_t i = 0; i < n; ++i)
            asComplex[2 * i] = sig[i];
        std::vector<float> full(2 * n), packed(n);
        FFT::forwardComplex(asComplex.data(), full.data(), log2N);
        FFT::forwardReal(sig.data(), packed.data(), log2N);
        const double tol = tolerance(log2N, std::sqrt(n / 3.0));
        EXPECT_NEAR(packed[0], full[0], tol) << log2N;
        EXPECT_NEAR(packed[1], full[n], tol) << log2N; // Nyquist bin, real
        double maxErr = 0;
        for (size_t k = 1; k < n / 2; ++k)
            maxErr = std::max({ maxErr, (double) std::abs(packed[2 * k] - full[2 * k]),
                                (double) std::abs(packed[2 * k + 1] - full[2 * k + 1]) });
        EXPECT_LT(maxErr, tol) << log2N;
    }
}

TEST_P(FFTWidths, RoundTripsReturnTheSignal)
{
    for (uint32_t log2N = 1; log2N <= 17; ++log2N)
    {
        const size_t n = size_t(1) << log2N;
        const auto sig = uniformNoise(2 * n, 200 + log2N);
        // Real: in place, back to the signal.
        std::vector<float> buf(sig.begin(), sig.begin() + (std::ptrdiff_t) n);
        FFT::forwardReal(buf.data(), buf.data(), log2N);
        FFT::inverseReal(buf.data(), buf.data(), log2N);
        double maxErr = 0;
        for (size_t i = 0; i < n; ++i)
            maxErr = std::max(maxErr, (double) std::abs(buf[i] - sig[i]));
        EXPECT_LT(maxErr, 1e-6 * (log2N + 1)) << "real " << log2N;
        // Complex: N times the input.
        std::vector<float> c(sig);
        FFT::forwardComplex(c.data(), c.data(), log2N);
        FFT::inverseComplex(c.data(), c.data(), log2N);
        maxErr = 0;
        for (size_t i = 0; i < 2 * n; ++i)
            maxErr = std::max(maxErr, (double) std::abs(c[i] / (float) n - sig[i]));
        EXPECT_LT(maxErr, 1e-6 * (log2N + 1)) << "complex " << log2N;
    }
}

TEST(FFT, KnownSpectra)
{
    std::vector<float> four{ 1, 2, 3, 4 }, spec(4);
    FFT::forwardReal(four.data(), spec.data(), 2);
    EXPECT_EQ(spec, (std::vector<float>{ 10, -2, -2, 2 }));
    std::vector<float> back(4);
    FFT::inverseReal(spec.data(), back.data(), 2);
    EXPECT_EQ(back, four);

    const uint32_t log2N = 10;
    const size_t n = size_t(1) << log2N;
    std::vector<float> impulse(n, 0.0f), out(n);
    impulse[0] = 1.0f;
    FFT::forwardReal(impulse.data(), out.data(), log2N);
    for (size_t i = 0; i < n; ++i)
        EXPECT_FLOAT_EQ(out[i], (i < 2 || i % 2 == 0) ? 1.0f : 0.0f) << i;

    const size_t k0 = 37;
    std::vector<float> cosine(n);
    for (size_t i = 0; i < n; ++i)
        cosine[i] = (float) std::cos(2.0 * M_PI * (double) (k0 * i) / (double) n);
    FFT::forwardReal(cosine.data(), out.data(), log2N);
    for (size_t i = 0; i < n; ++i)
        EXPECT_NEAR(out[i], i == 2 * k0 ? n / 2.0 : 0.0, 2e-3) << i;
}

TEST(FFT, FirstStageButterflies)
{
    using C = FFTComplex;
    const float c = 0.70710677f;
    for (int s : { 1, -1 })
    {
        C x[4] = { {}, { 1, 0 }, {}, {} };
        fftFirstStage4(&x[0], &x[1], &x[2], &x[3], s);
        EXPECT_EQ(x[0], C());
        EXPECT_EQ(x[1], C(1, 0));
        EXPECT_EQ(x[2], C());
        EXPECT_EQ(x[3], C(0, (float) -s));

        C y[8] = { {}, { 1, 0 }, {}, {}, {}, {}, {}, {} };
        fftFirstStage8(&y[0], &y[1], &y[2], &y[3], &y[4], &y[5], &y[6], &y[7], s);
        EXPECT_EQ(y[1], C(1, 0));
        EXPECT_EQ(y[5], C(c, -s * c));
    }
    C z[8] = { {}, {}, {}, { 1, 0 }, {}, {}, {}, {} };
    fftFirstStage8(&z[0], &z[1], &z[2], &z[3], &z[4], &z[5], &z[6], &z[7], 1);
    EXPECT_EQ(z[7], C(-c, -c));
    C w[8] = { {}, {}, {}, {}, {}, { 1, 0 }, {}, {} };
    fftFirstStage8(&w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7], 1);
    EXPECT_EQ(w[1], C(1, 0));
    EXPECT_EQ(w[5], C(-c, c));
}

TEST(FFT, BadSizesAreRefusedAndLeaveTheOutputAlone)
{
    std::vector<float> sig(8, 1.0f), spec(8, 5.0f);
    FFT::forwardReal(sig.data(), spec.data(), 0);
    FFT::forwardComplex(sig.data(), spec.data(), FFT::getMaxLog2N() + 1);
    EXPECT_EQ(spec, std::vector<float>(8, 5.0f));

    std::vector<float> vsig(16, 1.0f);
    std::vector<FFTComplex> vspec(7, FFTComplex(5, 5));
    FFT::forwardReal(vsig, vspec, 4); // needs 8 complex
    EXPECT_EQ(vspec, std::vector<FFTComplex>(7, FFTComplex(5, 5)));
    std::vector<double> inPlace(3, 2.0); // 24 bytes, 16 floats need 64
    FFT::forwardReal(inPlace, 4);
    EXPECT_EQ(inPlace, std::vector<double>(3, 2.0));
}

TEST(FFT, SmallerSetupChangesNothing)
{
    const uint32_t before = FFT::getMaxLog2N();
    EXPECT_TRUE(FFT::setup(10).ok);
    EXPECT_EQ(FFT::getMaxLog2N(), before);
}

namespace
{
std::vector<double> directConvolution(const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<double> y(x.size() + h.size() - 1, 0.0);
    for (size_t j = 0; j < h.size(); ++j)
    {
        if (h[j] == 0.0f)
            continue;
        for (size_t i = 0; i < x.size(); ++i)
            y[i + j] += (double) x[i] * h[j];
    }
    return y;
}
} // namespace

// Dense over the first 1000 taps, sparse after (so long kernels stay cheap to check directly).
std::vector<float> makeKernel(size_t taps, uint32_t seed)
{
    auto h = uniformNoise(taps, seed);
    for (size_t i = 1000; i + 1 < taps; ++i)
        if (i % 397 != 0)
            h[i] = 0.0f;
    return h;
}

TEST(FastOLAConvolver, BlocksOfAnySizeMatchDirectConvolution)
{
    struct Case
    {
        uint64_t maxBlock;
        size_t taps;
        std::vector<uint64_t> blocks;
    };
    std::vector<Case> cases{
        { 1, 1, { 1 } },
        { 8192, 10000, { 8192, 1000, 20 } }, // two partitions of 8193
        { 16, 5000, { 16, 5, 11 } },         // many partitions
    };
    for (size_t taps : { 1u, 63u, 64u, 100u, 1000u, 70000u })
        cases.push_back({ 1024, taps, { 20, 1, 1024, 7, 513, 64 } });
    for (const auto& c : cases)
    {
        const auto h = makeKernel(c.taps, 7 + (uint32_t) c.taps);
        const auto x = uniformNoise(9500, 9);
        FastOLAConvolver conv;
        conv.init(c.maxBlock);
        conv.setConvolutionKernel(h);
        std::vector<float> y;
        size_t pos = 0, b = 0;
        while (pos < x.size())
        {
            const uint64_t n = std::min<uint64_t>(c.blocks[b++ % c.blocks.size()], x.size() - pos);
            std::vector<float> out(n);
            conv.process(x.data() + pos, out.data(), n, 1);
            y.insert(y.end(), out.begin(), out.end());
            pos += n;
        }
        // Flush the tail with null input.
        while (y.size() < x.size() + h.size() - 1)
        {
            const uint64_t n = std::min<uint64_t>(c.maxBlock, x.size() + h.size() - 1 - y.size());
            std::vector<float> out(n);
            conv.process(nullptr, out.data(), n, 1);
            y.insert(y.end(), out.begin(), out.end());
        }
        const auto want = directConvolution(x, h);
        double maxErr = 0;
        for (size_t i = 0; i < want.size(); ++i)
            maxErr = std::max(maxErr, std::abs(y[i] - want[i]));
        EXPECT_LT(maxErr, 2e-4 * std::sqrt((double) std::min<size_t>(c.taps, 2000)))
            << "taps " << c.taps << " block " << c.maxBlock;
    }
}

TEST(FastOLAConvolver, DerivesFftSizeAndPartitions)
{
    FastOLAConvolver conv;
    conv.init(8192);
    conv.setConvolutionKernel(std::vector<float>(8193, 0.1f));
    EXPECT_EQ(conv.getFftSize(), 16384u);
    EXPECT_EQ(conv.getNumPartitions(), 1u);
    conv.setConvolutionKernel(std::vector<float>(10000, 0.1f));
    EXPECT_EQ(conv.getFftSize(), 16384u);
    EXPECT_EQ(conv.getPartitionLength(), 8193u);
    EXPECT_EQ(conv.getNumPartitions(), 2u);
}

TEST(FastOLAConvolver, NullOutputStillAdvancesTheTail)
{
    FastOLAConvolver conv;
    conv.init(4);
    conv.setConvolutionKernel({ 1.0f, 0.5f, 0.25f });
    const float x[4] = { 1, 0, 0, 0 };
    conv.process(x, nullptr, 4, 1);
    float out[4] = { 9, 9, 9, 9 };
    conv.process(nullptr, out, 4, 1);
    EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(4, 0.0f));
    conv.process(x, nullptr, 2, 1); // impulse at the start of a short block
    conv.process(nullptr, out, 4, 1);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{ 0.25f, 0, 0, 0 }));
}
