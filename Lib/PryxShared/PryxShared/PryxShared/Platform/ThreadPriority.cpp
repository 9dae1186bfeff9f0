#include "PryxShared/Platform/ThreadPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>

namespace pz::Platform::ThreadPriority
{
bool SetTimeCritical(std::thread::native_handle_type thread)
{
    const int lowest = sched_get_priority_min(SCHED_FIFO);
    const int highest = sched_get_priority_max(SCHED_FIFO);
    if (lowest < 0 || highest < 0)
        return false;

    // Stay below the kernel's own top priorities, and within what the user may ask for: a
    // request above RLIMIT_RTPRIO is refused outright.
    int priority = std::max(lowest, highest - 10);
    rlimit limit {};
    if (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur > 0
        && rlim_t(priority) > limit.rlim_cur)
        priority = std::max(lowest, int(limit.rlim_cur));

    sched_param param {};
    param.sched_priority = priority;
    // EPERM (no real-time rights) leaves the thread as it was.
    return pthread_setschedparam(thread, SCHED_FIFO, &param) == 0;
}
} // namespace pz::Platform::ThreadPriority
