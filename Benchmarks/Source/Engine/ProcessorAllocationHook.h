#pragma once

// Counts heap allocations of the whole benchmark program (global operator new), so a benchmark
// can report the allocations of its steady-state loop.
#include <cstdint>

namespace pryx::bench
{
uint64_t AllocationCount() noexcept;
} // namespace pryx::bench
