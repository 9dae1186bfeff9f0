#include "dsp/CircularInputBuffer.h"

#include <gtest/gtest.h>

#include <vector>

TEST (CircularInputBuffer, ReadsFramesByAbsolutePositionAcrossTheWrap)
{
    CircularInputBuffer ring;
    ring.init (5, 2); // not a power of two
    std::vector<float> frames;
    for (int f = 0; f < 7; ++f)
    {
        frames.push_back ((float) f);
        frames.push_back ((float) -f);
    }
    ring.writeAdvance (frames.data(), 4);
    ring.writeAdvance (frames.data() + 8, 3); // frames 4..6 wrap round
    EXPECT_EQ (ring.getWritePos(), 7);

    std::vector<float> out (6);
    ring.readFromPos (out.data(), 3, 4);
    EXPECT_EQ (out, (std::vector<float> { 4, -4, 5, -5, 6, -6 }));

    ring.init (4, 1);
    const float ones[] = { 1, 2, 3 };
    ring.writeAdvance (ones, 3);
    std::vector<float> early (4, 9.0f);
    ring.readFromPos (early.data(), 4, -2); // before position 0: zeros
    EXPECT_EQ (early, (std::vector<float> { 0, 0, 1, 2 }));
}

TEST (CircularInputBuffer, EmptyReadIsReportedAndCopiesNothing)
{
    CircularInputBuffer ring;
    ring.init (4, 1);
    float out = 7.0f;
    testing::internal::CaptureStderr();
    ring.readFromPos (&out, 0, 0);
    const auto err = testing::internal::GetCapturedStderr();
    EXPECT_NE (err.find ("n: 0"), std::string::npos);
    EXPECT_EQ (out, 7.0f);
}
