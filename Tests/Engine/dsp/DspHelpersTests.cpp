#include "dsp/DspHelpers.h"

#include "core/ErrorReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct ReportCount
{
    uint64_t start = getEngineErrorListener().getErrorCount();
    uint64_t count() const { return getEngineErrorListener().getErrorCount() - start; }
};
} // namespace

TEST(DspHelpers, AnalysisSynthesisWindows)
{
    struct Case
    {
        uint32_t N, S;
        uint64_t reports;
        size_t size;
    };
    const Case cases[] = {
        { 8, 4, 0, 8 }, { 16, 4, 0, 16 }, { 12, 4, 1, 12 }, { 10, 4, 1, 10 }, { 0, 0, 1, 0 }, { 0, 4, 6, 0 },
    };
    for (const auto& c : cases)
    {
        ReportCount reports;
        const auto w = createAnalysisSynthesisWindow(c.N, c.S);
        EXPECT_EQ(w.size(), c.size) << c.N << "/" << c.S;
        EXPECT_EQ(reports.count(), c.reports) << c.N << "/" << c.S;
    }
    const auto sine = createAnalysisSynthesisWindow(8, 4);
    EXPECT_FLOAT_EQ(sine[0], 0.0f);
    EXPECT_FLOAT_EQ(sine[4], 1.0f);
    const auto hann = createAnalysisSynthesisWindow(16, 4);
    EXPECT_FLOAT_EQ(hann[0], 0.0f);
    EXPECT_NEAR(hann[8], std::sqrt(2.0 / 3.0), 1e-6);
    const auto flat = createAnalysisSynthesisWindow(10, 4);
    EXPECT_NEAR(flat[3], std::sqrt(0.4), 1e-6);
}

TEST(DspHelpers, ScalarShortcutsOfVectorFunctions)
{
    std::vector<float> a { 1, 2, 3, 4 };
    std::vector<float> c { 9, 9, 9, 9 };
    ReportCount reports;
    const float one = 1.0f, zero = 0.0f, two = 2.0f;
    DSP_vsmul(a.data(), -1, &one, a.data(), 3, 4); // in place by 1: nothing, no stride check
    EXPECT_EQ(a, (std::vector<float> { 1, 2, 3, 4 }));
    DSP_vsmul(a.data(), 1, &zero, c.data(), 1, 4);
    EXPECT_EQ(c, (std::vector<float> { 0, 0, 0, 0 }));
    EXPECT_EQ(reports.count(), 0u);
    DSP_vsmul(a.data(), 0, &two, c.data(), 1, 4); // bad stride: reported, nothing written
    EXPECT_EQ(reports.count(), 1u);
    EXPECT_EQ(c, (std::vector<float> { 0, 0, 0, 0 }));
    DSP_vsmul(a.data(), 1, &two, c.data(), 1, 4);
    EXPECT_EQ(c, (std::vector<float> { 2, 4, 6, 8 }));

    std::vector<float> d { 5, 5, 5, 5 };
    DSP_vsma(a.data(), 1, &zero, c.data(), 1, d.data(), 1, 4);
    EXPECT_EQ(d, (std::vector<float> { 5, 5, 5, 5 }));
    DSP_vsadd(a.data(), 1, &zero, d.data(), 1, 4);
    EXPECT_EQ(d, a);

    std::vector<float> filled { 0, 0, 0, 0, 0 };
    const float seven = 7.0f;
    DSP_vfill(&seven, filled.data(), 1, 3);
    EXPECT_EQ(filled, (std::vector<float> { 7, 0, 7, 0, 7 }));
}

TEST(DspHelpers, ComplexMultiplyAndMatrix)
{
    float x[2] = { 1, 2 }, y[2] = { 3, 4 }, out[2] = { 0, 0 };
    SplitComplexPair A { x, x + 1 }, B { y, y + 1 }, C { out, out + 1 };
    DSP_zvmul(&A, 1, &B, 1, &C, 1, 1, 1);
    EXPECT_FLOAT_EQ(out[0], -5.0f);
    EXPECT_FLOAT_EQ(out[1], 10.0f);
    DSP_zvmul(&A, 1, &B, 1, &C, 1, 1, -1);
    EXPECT_FLOAT_EQ(out[0], 11.0f);
    EXPECT_FLOAT_EQ(out[1], -2.0f);

    const float m[6] = { 1, 2, 3, 4, 5, 6 }, v[3] = { 1, 0, 1 };
    float r[2] = { 0, 0 };
    DSP_mmul(m, 1, v, 1, r, 1, 2, 1, 3);
    EXPECT_FLOAT_EQ(r[0], 4.0f);
    EXPECT_FLOAT_EQ(r[1], 10.0f);

    float mean = 0.0f;
    DSP_measqv(m, 1, &mean, 0);
    EXPECT_TRUE(std::isnan(mean));
}

TEST(DspHelpers, ChannelLayouts)
{
    const float stereo[2] = { 1.0f, 0.0f };
    float mono = 0.0f;
    mixToMono(stereo, &mono, 2, 1);
    EXPECT_FLOAT_EQ(mono, 0.5f);
    const float three[3] = { 1, 1, 1 };
    mixToMono(three, &mono, 3, 1);
    EXPECT_FLOAT_EQ(mono, 1.0f);

    std::vector<float> buffer { 1, 2, 3, 0, 0, 0 };
    monoToStereoInplace(buffer.data(), 3);
    EXPECT_EQ(buffer, (std::vector<float> { 1, 1, 2, 2, 3, 3 }));
    ReportCount reports;
    monoMixInplace(buffer.data(), 1, 3);
    EXPECT_EQ(reports.count(), 0u);
    monoMixInplace(buffer.data(), 2, 3);
    EXPECT_FLOAT_EQ(buffer[2], 3.0f);

    float ramp[10];
    fillLinearRamp(0.0f, 1.0f, ramp, 5, 2);
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_FLOAT_EQ(ramp[2 * k], 0.25f * k);
        EXPECT_FLOAT_EQ(ramp[2 * k + 1], 0.25f * k);
    }

    const int16_t interleaved[6] = { 1, 2, 3, 4, 5, 6 };
    int16_t right[3] = { 0, 0, 0 };
    copyChannel(interleaved, 2, right, 1, 3);
    EXPECT_EQ(right[2], 6);
    copyChannel(interleaved, 2, right, 2, 3); // out of range: reported, nothing read or written
    EXPECT_EQ(reports.count(), 1u);
    EXPECT_EQ(right[0], 2);
}

TEST(DspHelpers, SampleFormatEdges)
{
    const float in[] = { 1.0f, -1.0f, 0.5f, 1.0f / 65536.0f, 0.0f };
    int16_t s16[5];
    convertFloatToInt16(in, s16, 5);
    EXPECT_EQ(std::vector<int16_t>(s16, s16 + 5), (std::vector<int16_t> { 32767, -32768, 16384, 1, 0 }));

    const float u8in[] = { 0.0f, 0.5f, 1.0f, -1.0f };
    uint8_t u8[4];
    convertFloatToUInt8(u8in, u8, 4);
    EXPECT_EQ(std::vector<uint8_t>(u8, u8 + 4), (std::vector<uint8_t> { 128, 192, 255, 0 }));
    const uint8_t u8back[] = { 0, 128, 255 };
    float f[3];
    convertUInt8ToFloat(u8back, f, 3);
    EXPECT_FLOAT_EQ(f[0], -1.0f);
    EXPECT_FLOAT_EQ(f[1], 0.0f);
    EXPECT_FLOAT_EQ(f[2], 0.9921875f);

    const float i24in[] = { 1.0f, -1.0f, 0.0f, -0.000000001f };
    uint8_t b24[12];
    convertFloatToInt24(i24in, b24, 4);
    EXPECT_EQ(std::vector<uint8_t>(b24, b24 + 12),
              (std::vector<uint8_t> { 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0, 0, 0, 0xFF, 0xFF, 0xFF }));
    float back24[2];
    convertInt24ToFloat(b24, back24, 2);
    EXPECT_FLOAT_EQ(back24[0], static_cast<float>((2147483648.0 - 256.0) / 2147483648.0));
    EXPECT_FLOAT_EQ(back24[1], -1.0f);

    const float i32in[] = { 1.0f, -1.0f, 0.0f };
    int32_t i32[3];
    convertFloatToInt32(i32in, i32, 3);
    EXPECT_EQ(i32[0], std::numeric_limits<int32_t>::max());
    EXPECT_EQ(i32[1], std::numeric_limits<int32_t>::min());
    EXPECT_EQ(i32[2], 0);
}

TEST(DspHelpers, TestsAndUtilities)
{
    const float ascending[] = { 1, 2, 4 };
    struct Case
    {
        float x;
        float expected;
    };
    for (const Case& c : { Case { 3.0f, 2.0f }, Case { 3.5f, 4.0f }, Case { 0.0f, 1.0f }, Case { 10.0f, 4.0f } })
        EXPECT_EQ(*findNearestValue(ascending, ascending + 3, c.x), c.expected) << c.x;
    const float unsorted[] = { 3, 1, 2 };
    EXPECT_EQ(*findNearestValue(unsorted, unsorted + 3, 1.9f), 2.0f);
    EXPECT_EQ(findNearestValue(ascending, ascending, 1.0f), ascending);

    float block[256] = {};
    EXPECT_EQ(countTrailingQuietFrames(block, 0.1f), 128);
    block[255] = 1.0f;
    EXPECT_EQ(countTrailingQuietFrames(block, 0.1f), 0);
    block[255] = 0.0f;
    block[252] = 1.0f;
    EXPECT_EQ(countTrailingQuietFrames(block, 0.1f), 1);

    for (auto [n, e] : { std::pair<uint64_t, uint32_t> { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 2 }, { 1024, 10 }, { 1025, 11 } })
        EXPECT_EQ(ceilLog2(n), e) << n;

    const float zeros[] = { 0.0f, -0.0f };
    const float nan[] = { std::nanf("") };
    const float inf[] = { 1.0f, std::numeric_limits<float>::infinity() };
    EXPECT_TRUE(isAllZero(zeros, 2));
    EXPECT_FALSE(isAllZero(nan, 1));
    EXPECT_TRUE(hasNonFinite(inf, 2));
    EXPECT_FALSE(hasNaN(inf + 1, 1));

    const double first = getElapsedSeconds();
    EXPECT_GE(getElapsedSeconds(), first);
}
