#pragma once

// Counts the live instances of T across the process. A class whose instances share process-wide
// state derives from it last: the count rises once its other bases are built and falls before
// they are destroyed, so the first instance sees 1 in its constructor and the last sees 1 in its
// destructor. Not thread-safe: for classes used on one thread.
#include <cstdint>

namespace pz::Utils
{
template <typename T>
class RefCounted
{
public:
    static int32_t GetInstanceCount() noexcept { return instances; }

protected:
    RefCounted() noexcept { ++instances; }
    RefCounted(const RefCounted&) noexcept { ++instances; }
    RefCounted& operator=(const RefCounted&) noexcept { return *this; }
    ~RefCounted() { --instances; }

private:
    inline static int32_t instances = 0;
};
} // namespace pz::Utils
