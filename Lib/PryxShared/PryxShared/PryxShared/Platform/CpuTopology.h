#pragma once

// The machine's processor cores as the kernel reports them (sysfs), the processors this process
// may run on, and binding a thread to one processor.
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace pz::Platform::CpuTopology
{
// One physical core and the logical processors (CPU numbers) it holds, lowest first.
struct Core
{
    std::vector<uint32_t> processors;
    // 0 is the least performant class: on a hybrid machine the efficiency cores have class 0 and
    // the performance cores a higher one. Every core has class 0 on a uniform machine.
    int efficiencyClass = 0;
};

struct Topology
{
    // In the order of their lowest logical processor.
    std::vector<Core> cores;
};

// The CPU numbers this process may run on (sched_getaffinity), ascending; empty when the query fails.
std::vector<uint32_t> GetAllowedProcessors();

// Groups the given processors into cores by "topology/physical_package_id" and
// "topology/core_id" under <sysfsRoot>/devices/system/cpu/cpuN. A processor whose topology cannot
// be read is a core of its own. Efficiency classes come from <sysfsRoot>/devices/cpu_core/cpus
// and devices/cpu_atom/cpus when both exist, else from "cpu_capacity" (the cores of the lowest
// capacity get class 0, each higher capacity the next class).
Topology ReadTopology(const std::string& sysfsRoot, const std::vector<uint32_t>& processors);
// The running machine: "/sys" and the allowed processors.
Topology ReadTopology();

// True when some core with at least one processor has an efficiency class above 0.
bool IsHybridProcessor(const Topology& topology);
// Logical processors over all cores.
std::size_t CountProcessors(const Topology& topology);

// Parses a kernel CPU list such as "0-3,8,10-11"; false on malformed text.
bool ParseCpuList(const std::string& text, std::vector<uint32_t>& out);

// Lets the thread run only on the given CPU (pthread_setaffinity_np). False when refused.
bool BindThreadToProcessor(std::thread::native_handle_type thread, uint32_t processor);
// The scheduler's preferred processor for a thread. Linux has no such hint: does nothing and
// answers false.
bool SetIdealProcessor(std::thread::native_handle_type thread, uint32_t processor);
} // namespace pz::Platform::CpuTopology
