#pragma once

#include <cstdint>
#include <thread>

// Scheduling priority of the library's worker threads. A priority is one number: 1..99 under a real-time
// policy, 0 under the normal policy.
struct ThreadPriority
{
    int32_t level = 0;
    bool realTime = false;
    int32_t policy = 0; // the system's policy number, for real-time levels
};

// The calling thread's priority; false when it cannot be read.
bool readCurrentThreadPriority(ThreadPriority& priority);
// Gives a thread a real-time level under the same policy as the caller's; threads of a normal-priority caller
// stay normal. False when the system refuses (no permission): the thread then keeps normal priority.
bool applyThreadPriority(std::thread& thread, const ThreadPriority& priority);
