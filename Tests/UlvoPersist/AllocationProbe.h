#pragma once

#include <cstddef>

namespace UlvoTest
{
// Records the largest single allocation made through operator new on this thread while alive.
class AllocationProbe
{
public:
    AllocationProbe();
    ~AllocationProbe();
    size_t GetLargest() const;
};
} // namespace UlvoTest
