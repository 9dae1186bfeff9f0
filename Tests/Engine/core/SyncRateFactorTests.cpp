#include "core/MusicUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(SyncRateFactors, SixteenNoteValuesSlowestFirst)
{
    const auto& rates = MusicUtils::syncRateFactors();
    ASSERT_EQ(rates.size(), 16u);
    // One cycle per note: the factor is 1 / (60 x the note's length in beats).
    const double beats[16] = { 4, 3, 8.0 / 3, 2, 1.5, 4.0 / 3, 1, 0.75, 2.0 / 3, 0.5, 0.375, 1.0 / 3, 0.25, 0.1875, 1.0 / 6, 0.125 };
    for (size_t i = 0; i < rates.size(); ++i)
    {
        EXPECT_NEAR(rates[i].factor, 1.0 / (60.0 * beats[i]), 1e-15) << rates[i].name;
        if (i > 0)
        {
            EXPECT_GT(rates[i].factor, rates[i - 1].factor) << rates[i].name;
        }
    }
    EXPECT_EQ(std::string(rates[0].name), "1/1");
    EXPECT_EQ(std::string(rates[6].name), "1/4");
    EXPECT_DOUBLE_EQ(120.0 * rates[6].factor, 2.0); // a quarter note at 120 bpm is 2 Hz
}

TEST(SyncRateFactors, ControlValueSelectsARow)
{
    struct Case
    {
        double control;
        size_t index;
    };
    for (const auto& c : { Case { -1.0, 0 }, Case { 0.0, 0 }, Case { 0.0624, 0 }, Case { 0.0625, 1 }, Case { 0.5, 8 },
                           Case { 0.999, 15 }, Case { 1.0, 15 }, Case { 7.0, 15 }, Case { std::nan(""), 0 } })
        EXPECT_EQ(MusicUtils::syncRateIndex(c.control), c.index) << c.control;
    EXPECT_EQ(std::string(MusicUtils::syncRateFactors()[MusicUtils::syncRateIndex(0.5)].name), "1/4T");
}
