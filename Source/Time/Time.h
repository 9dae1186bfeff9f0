#pragma once

// A position or length of the model with its unit. Arithmetic and plain comparisons work on the
// raw number in the left operand's unit; converting between units is the tempo map's business.
#include <bit>
#include <concepts>
#include <type_traits>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace pryx
{
class Time
{
public:
    enum Kind : int32_t
    {
        Invalid = 0,
        Samples = 1, // whole samples held as a double
        Seconds = 2, // double
        UTicks = 3,  // signed 64-bit: 960 ticks per quarter note, 1,000,000 micro-ticks per tick
    };

    // Sample counts pass through a double, so they stay within its exact integer range.
    static constexpr int64_t MaxSamples = 4503599627370495; // 2^52 - 1
    static constexpr int64_t UTicksPerTick = 1000000;
    static constexpr int64_t UTicksPerQuarter = 960 * UTicksPerTick;

    constexpr Time() noexcept = default; // zero samples

    // 64-bit counts are capped at MaxSamples from above; 32-bit counts are stored as they are.
    template <std::integral I>
    static Time FromSamples(I samples) noexcept
    {
        if constexpr (sizeof(I) <= 4)
            return FromDouble(Samples, static_cast<double>(samples));
        else if constexpr (std::is_unsigned_v<I>)
            return FromDouble(Samples, static_cast<double>(samples > static_cast<uint64_t>(MaxSamples) ? static_cast<uint64_t>(MaxSamples) : samples));
        else
            return FromDouble(Samples, static_cast<double>(samples > MaxSamples ? MaxSamples : static_cast<int64_t>(samples)));
    }
    template <typename N>
        requires std::is_arithmetic_v<N>
    static Time FromSeconds(N seconds) noexcept
    {
        return FromDouble(Seconds, static_cast<double>(seconds));
    }
    static Time FromUTicks(int64_t uticks) noexcept { return FromBits(UTicks, static_cast<uint64_t>(uticks)); }
    static Time MakeZero(int32_t kind) noexcept
    {
        if (kind == Seconds)
            return FromDouble(Seconds, 0.0);
        if (kind == UTicks)
            return FromUTicks(0);
        return {};
    }
    static Time MakeInvalid() noexcept { return FromDouble(Invalid, -1.0); }
    // The kind and the 8 value bytes exactly as stored; the kind is kept even when unknown.
    static Time FromBits(int32_t kind, uint64_t bits) noexcept
    {
        Time t;
        t.bits = bits;
        t.kind = kind;
        return t;
    }

    int32_t GetKind() const noexcept { return kind; }
    uint64_t GetBits() const noexcept { return bits; }
    // The value as a double: meaningful for Samples, Seconds and Invalid.
    double GetValue() const noexcept { return std::bit_cast<double>(bits); }
    int64_t GetUTicks() const noexcept { return static_cast<int64_t>(bits); }
    // The value as a whole sample count: truncated toward zero, capped at MaxSamples.
    int64_t GetSamples() const noexcept { return ClampedCount(GetValue()); }

    bool IsInvalid() const noexcept { return kind == Invalid; }
    bool IsSamples() const noexcept { return kind == Samples; }
    bool IsSeconds() const noexcept { return kind == Seconds; }
    bool IsUTicks() const noexcept { return kind == UTicks; }
    bool IsPositive() const noexcept
    {
        if (kind == UTicks)
            return GetUTicks() > 0;
        return IsFloatKind() && GetValue() > 0.0;
    }
    bool IsNegative() const noexcept
    {
        if (kind == UTicks)
            return GetUTicks() < 0;
        return IsFloatKind() && GetValue() < 0.0;
    }
    bool IsZero() const noexcept { return kind == UTicks ? GetUTicks() == 0 : GetValue() == 0.0; }

    // The left operand decides: the right operand's bytes are read in this value's representation.
    Time& operator+=(const Time& b) noexcept
    {
        if (kind == UTicks)
            bits = static_cast<uint64_t>(GetUTicks() + b.GetUTicks());
        else if (IsFloatKind())
            SetDouble(GetValue() + b.GetValue());
        return *this;
    }
    Time& operator-=(const Time& b) noexcept
    {
        if (kind == UTicks)
            bits = static_cast<uint64_t>(GetUTicks() - b.GetUTicks());
        else if (IsFloatKind())
            SetDouble(GetValue() - b.GetValue());
        return *this;
    }
    Time operator+(const Time& b) const noexcept { return Time(*this) += b; }
    Time operator-(const Time& b) const noexcept { return Time(*this) -= b; }

    Time operator*(double f) const noexcept { return Scaled(f, false); }
    Time operator/(double f) const noexcept { return Scaled(f, true); }
    // Scale factors between two times of one kind; mixed kinds leave the left operand unchanged.
    Time operator*(const Time& b) const noexcept { return Combined(b, false); }
    Time operator/(const Time& b) const noexcept { return Combined(b, true); }

    // Raw comparisons: integers when the left operand is UTicks, doubles otherwise.
    bool operator<(const Time& b) const noexcept
    {
        return kind == UTicks ? GetUTicks() < b.GetUTicks() : GetValue() < b.GetValue();
    }
    bool operator>(const Time& b) const noexcept
    {
        return kind == UTicks ? GetUTicks() > b.GetUTicks() : GetValue() > b.GetValue();
    }
    bool operator<=(const Time& b) const noexcept { return !(*this > b); }
    bool operator>=(const Time& b) const noexcept { return !(*this < b); }
    bool operator==(const Time& b) const noexcept
    {
        return kind == UTicks ? GetUTicks() == b.GetUTicks() : GetValue() == b.GetValue();
    }
    bool operator!=(const Time& b) const noexcept { return !(*this == b); }

    // Truncates toward zero and saturates into the sample range; NaN reads as 0.
    static int64_t ClampedCount(double value) noexcept
    {
        if (!(value == value))
            return 0;
        if (value >= static_cast<double>(MaxSamples))
            return MaxSamples;
        if (value <= -9.2233720368547758e18)
            return INT64_MIN;
        return static_cast<int64_t>(value);
    }
    // Truncates toward zero into a signed 64-bit integer, saturating at its ends.
    static int64_t TruncatedInt64(double value) noexcept
    {
        if (!(value == value))
            return 0;
        if (value >= 9.2233720368547758e18)
            return INT64_MAX;
        if (value <= -9.2233720368547758e18)
            return INT64_MIN;
        return static_cast<int64_t>(value);
    }

private:
    static Time FromDouble(int32_t kind, double value) noexcept { return FromBits(kind, std::bit_cast<uint64_t>(value)); }
    void SetDouble(double value) noexcept { bits = std::bit_cast<uint64_t>(value); }
    bool IsFloatKind() const noexcept { return kind == Samples || kind == Seconds; }

    Time Scaled(double f, bool divide) const noexcept
    {
        switch (kind)
        {
        case Samples:
        {
            const double count = static_cast<double>(GetSamples());
            return FromSamples(ClampedCount(divide ? count / f : count * f));
        }
        case Seconds:
            return FromSeconds(divide ? GetValue() / f : GetValue() * f);
        case UTicks:
        {
            const double t = static_cast<double>(GetUTicks());
            return FromUTicks(TruncatedInt64(divide ? t / f : t * f));
        }
        default:
            return *this;
        }
    }
    Time Combined(const Time& b, bool divide) const noexcept
    {
        if (kind != b.kind)
            return *this;
        switch (kind)
        {
        case Samples:
            return Scaled(static_cast<double>(b.GetSamples()), divide);
        case Seconds:
            return Scaled(b.GetValue(), divide);
        case UTicks:
            return Scaled(static_cast<double>(b.GetUTicks()), divide);
        default:
            return *this;
        }
    }

    uint64_t bits = 0; // 0.0 as a double
    int32_t kind = Samples;
};

// A start and an end of one type.
template <typename T>
struct PryxRange
{
    T start {};
    T end {};
};

// The range from the smallest to the largest of the four ends.
inline PryxRange<Time> Union(const PryxRange<Time>& a, const PryxRange<Time>& b) noexcept
{
    PryxRange<Time> result { a.start, a.start };
    for (const Time& t : { a.start, a.end, b.start, b.end })
    {
        if (t < result.start)
            result.start = t;
        if (t > result.end)
            result.end = t;
    }
    return result;
}
} // namespace pryx
