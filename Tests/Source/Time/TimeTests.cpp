// Time values: factories, the clamp of sample counts, arithmetic by the left operand's kind and
// raw comparisons.
#include "Time/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace time_tests
{
using pryx::PryxRange;
using pryx::Time;

TEST(Time, FactoriesAndQueries)
{
    const Time zero;
    EXPECT_EQ(zero.GetKind(), Time::Samples);
    EXPECT_TRUE(zero.IsZero());
    EXPECT_FALSE(zero.IsInvalid());

    const Time invalid = Time::MakeInvalid();
    EXPECT_TRUE(invalid.IsInvalid());
    EXPECT_EQ(invalid.GetValue(), -1.0);
    EXPECT_TRUE(invalid < zero); // compares as -1.0

    EXPECT_EQ(Time::MakeZero(Time::Seconds).GetKind(), Time::Seconds);
    EXPECT_EQ(Time::MakeZero(Time::UTicks).GetKind(), Time::UTicks);
    EXPECT_EQ(Time::MakeZero(Time::Invalid).GetKind(), Time::Samples);
    EXPECT_EQ(Time::MakeZero(77).GetKind(), Time::Samples);

    EXPECT_EQ(Time::FromSamples(int64_t(1) << 53).GetValue(), 4503599627370495.0);
    EXPECT_EQ(Time::FromSamples(int64_t(-5)).GetValue(), -5.0);
    EXPECT_EQ(Time::FromSamples(int32_t(7)).GetValue(), 7.0);
    EXPECT_EQ(Time::FromSamples(uint64_t(1) << 63).GetValue(), 4503599627370495.0);
    EXPECT_EQ(Time::FromSamples(1LL << 60).GetValue(), 4503599627370495.0);
    EXPECT_EQ(Time::FromSeconds(1.5f).GetValue(), 1.5);
    EXPECT_EQ(Time::FromSeconds(int64_t(3)).GetKind(), Time::Seconds);
    EXPECT_EQ(Time::FromUTicks(-1).GetUTicks(), -1);

    // Reading samples as an integer truncates toward zero and caps at 2^52 - 1.
    EXPECT_EQ(Time::FromSeconds(0.0).GetSamples(), 0);
    EXPECT_EQ(Time::FromBits(Time::Samples, std::bit_cast<uint64_t>(-2.7)).GetSamples(), -2);
    EXPECT_EQ(Time::FromBits(Time::Samples, std::bit_cast<uint64_t>(1e300)).GetSamples(), Time::MaxSamples);

    EXPECT_TRUE(Time::FromSeconds(-0.0).IsZero());
    EXPECT_TRUE(Time::FromUTicks(5).IsPositive());
    EXPECT_TRUE(Time::FromSamples(int32_t(-1)).IsNegative());
    EXPECT_FALSE(Time::MakeInvalid().IsNegative()); // -1.0, but invalid is neither
    EXPECT_FALSE(Time::FromBits(9, std::bit_cast<uint64_t>(3.0)).IsPositive());
}

TEST(Time, ArithmeticFollowsTheLeftOperand)
{
    struct Case
    {
        const char* name;
        Time result;
        Time expected;
    };
    const Time maxSamples = Time::FromSamples(Time::MaxSamples);
    const std::vector<Case> cases = {
        { "samples sum", Time::FromSamples(int32_t(10)) + Time::FromSamples(int32_t(5)), Time::FromSamples(int32_t(15)) },
        { "samples sum is not clamped", maxSamples + Time::FromSamples(int32_t(2)), Time::FromBits(Time::Samples, std::bit_cast<uint64_t>(4503599627370497.0)) },
        { "ticks difference", Time::FromUTicks(3) - Time::FromUTicks(5), Time::FromUTicks(-2) },
        { "seconds times", Time::FromSeconds(1.5) * 2.0, Time::FromSeconds(3.0) },
        { "samples product clamps", maxSamples * 2.0, maxSamples },
        { "samples product truncates", Time::FromSamples(int32_t(10)) * 0.55, Time::FromSamples(int32_t(5)) },
        { "ticks quotient truncates", Time::FromUTicks(1000000000) / 3.0, Time::FromUTicks(333333333) },
        { "ticks times ticks", Time::FromUTicks(6) * Time::FromUTicks(7), Time::FromUTicks(42) },
        { "samples over samples", Time::FromSamples(int32_t(9)) / Time::FromSamples(int32_t(2)), Time::FromSamples(int32_t(4)) },
        { "mixed kinds keep the left operand", Time::FromUTicks(2) * Time::FromSeconds(3.0), Time::FromUTicks(2) },
        { "invalid is unchanged", Time::MakeInvalid() + Time::FromSamples(int32_t(4)), Time::MakeInvalid() },
        { "unknown kind is unchanged", Time::FromBits(9, 5) * 4.0, Time::FromBits(9, 5) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.GetKind(), c.expected.GetKind());
        EXPECT_EQ(c.result.GetBits(), c.expected.GetBits());
    }

    // The right operand's bytes are read in the left operand's representation.
    const Time sum = Time::FromUTicks(1) + Time::FromSeconds(1.0);
    EXPECT_EQ(sum.GetUTicks(), 1 + static_cast<int64_t>(std::bit_cast<uint64_t>(1.0)));
}

TEST(Time, RawComparisons)
{
    EXPECT_TRUE(Time::FromUTicks(-1) < Time::FromUTicks(0));
    EXPECT_TRUE(Time::FromUTicks(int64_t(1) << 60) > Time::FromUTicks((int64_t(1) << 60) - 1)); // beyond double precision
    EXPECT_TRUE(Time::FromSamples(int32_t(3)) <= Time::FromSamples(int32_t(3)));
    EXPECT_TRUE(Time::FromSeconds(1.0) != Time::FromSeconds(2.0));

    const Time nan = Time::FromSeconds(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);
    EXPECT_TRUE(nan <= Time::FromSeconds(0.0)); // computed as "not greater"
    EXPECT_TRUE(nan >= Time::FromSeconds(0.0));
}

TEST(Time, RangeUnion)
{
    const PryxRange<Time> a { Time::FromUTicks(10), Time::FromUTicks(20) };
    const PryxRange<Time> b { Time::FromUTicks(-5), Time::FromUTicks(15) };
    const auto u = pryx::Union(a, b);
    EXPECT_EQ(u.start.GetUTicks(), -5);
    EXPECT_EQ(u.end.GetUTicks(), 20);

    const auto seconds = pryx::Union({ Time::FromSeconds(2.0), Time::FromSeconds(3.0) },
                                     { Time::FromSeconds(5.0), Time::FromSeconds(4.0) });
    EXPECT_EQ(seconds.start.GetValue(), 2.0);
    EXPECT_EQ(seconds.end.GetValue(), 5.0);
}
} // namespace time_tests
