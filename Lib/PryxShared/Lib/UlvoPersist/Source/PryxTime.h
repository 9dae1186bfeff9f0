#pragma once

// A position or length: one 8-byte value and its kind. Conversions between kinds belong to the
// time manager and its tempo map; this is only the value.
#include <bit>
#include <cstdint>

namespace pryx
{
class Time
{
public:
    enum Kind : int32_t
    {
        Unset = 0,
        Samples = 1,    // double
        Seconds = 2,    // double
        MicroTicks = 3, // signed 64-bit, 960 ticks per quarter note times 1,000,000
    };

    Time() = default;
    static Time FromSamples(double samples) { return Time(Samples, std::bit_cast<uint64_t>(samples)); }
    static Time FromSeconds(double seconds) { return Time(Seconds, std::bit_cast<uint64_t>(seconds)); }
    static Time FromMicroTicks(int64_t ticks) { return Time(MicroTicks, static_cast<uint64_t>(ticks)); }
    // The kind and the 8 value bytes exactly as stored.
    static Time FromBits(int32_t kind, uint64_t bits) { return Time(kind, bits); }

    int32_t GetKind() const noexcept { return kind; }
    uint64_t GetBits() const noexcept { return bits; }
    double GetDouble() const noexcept { return std::bit_cast<double>(bits); }
    int64_t GetMicroTicks() const noexcept { return static_cast<int64_t>(bits); }

    bool operator==(const Time& other) const noexcept { return kind == other.kind && bits == other.bits; }

protected:
    Time(int32_t k, uint64_t b) : kind(k), bits(b) {}

    int32_t kind = Unset;
    uint64_t bits = 0;
};
} // namespace pryx
