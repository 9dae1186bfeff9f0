#pragma once

// Thread priority for threads that render audio.
#include <thread>

namespace pz::Platform::ThreadPriority
{
// Moves the thread to the real-time FIFO class at a high priority (capped by RLIMIT_RTPRIO).
// When the system refuses (no permission), the thread silently keeps its normal priority and the
// answer is false.
bool SetTimeCritical(std::thread::native_handle_type thread);
} // namespace pz::Platform::ThreadPriority
