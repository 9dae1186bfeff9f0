#pragma once

// Counts the heap allocations of the benchmark program: operator new and new[] (aligned or not,
// throwing or not) and malloc, calloc, realloc and the aligned C allocators. Counted in total and
// per thread, so a render benchmark can tell the allocations of its rendering thread from those
// of the workers.
#include <cstdint>

namespace pryx::bench
{
// Allocations by every thread since the program started.
uint64_t AllocationCount() noexcept;
// Allocations by the calling thread since it started.
uint64_t ThreadAllocationCount() noexcept;
} // namespace pryx::bench
