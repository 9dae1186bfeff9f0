#include "dsp/ThreadPriority.h"

#include <pthread.h>
#include <sched.h>

bool readCurrentThreadPriority(ThreadPriority& priority)
{
    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(pthread_self(), &policy, &param) != 0)
        return false;
    priority.realTime = policy == SCHED_FIFO || policy == SCHED_RR;
    priority.level = priority.realTime ? param.sched_priority : 0;
    priority.policy = policy;
    return true;
}

bool applyThreadPriority(std::thread& thread, const ThreadPriority& priority)
{
    if (!priority.realTime || !thread.joinable())
        return false;
    sched_param param{};
    param.sched_priority = priority.level;
    return pthread_setschedparam(thread.native_handle(), priority.policy, &param) == 0;
}
