#include <gtest/gtest.h>

#include <cmath>

#include "core/StaticTables.h"

namespace
{
TEST(StaticTables, NameLookupsNeverAddRows)
{
    EXPECT_EQ(midiStatusName(0x90), "NOTE_ON");
    EXPECT_EQ(midiStatusName(0xF9), "");
    EXPECT_EQ(midiMetaEventName(0x7F), "META_SEQUENCER_SPECIFIC");
    EXPECT_EQ(midiMetaEventName(0x10), "");
    EXPECT_EQ(midiStatusNames.size(), 22u);
    EXPECT_EQ(midiMetaEventNames.size(), 24u);
    EXPECT_EQ(fmFilterTypeOptions[3].first, 7);
    EXPECT_EQ(modPedalModelDefaults.size(), 5u);
}

TEST(StaticTables, TruePeakCoefficients)
{
    const float small = truePeakFilterCoefficients[0][11];
    float expected = 0.001708984375f;
    for (int i = 0; i < 3; ++i)
        expected = std::nextafter(expected, 0.0f);
    EXPECT_EQ(small, expected);
    EXPECT_EQ(truePeakFilterCoefficients[3][0], expected);
    // Each phase of the interpolation filter sums to about unity gain.
    for (const auto& phase : truePeakFilterCoefficients)
    {
        float sum = 0.0f;
        for (float c : phase)
            sum += c;
        EXPECT_NEAR(sum, 1.0f, 0.05f);
    }
    EXPECT_NEAR(looperLog10Of11951, 4.0774f, 1e-4f);
    EXPECT_NEAR(looperMinus3dB, -3.0103f, 1e-4f);
}
} // namespace
