// Replaces the global allocation functions of this test program so a test can see how much one
// read asked for at once.
#include "AllocationProbe.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{
thread_local int probeDepth = 0;
thread_local size_t largest = 0;

void* Allocate(size_t size)
{
    if (probeDepth > 0)
        largest = std::max(largest, size);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace UlvoTest
{
AllocationProbe::AllocationProbe()
{
    if (probeDepth++ == 0)
        largest = 0;
}

AllocationProbe::~AllocationProbe() { --probeDepth; }

size_t AllocationProbe::GetLargest() const { return largest; }
} // namespace UlvoTest
