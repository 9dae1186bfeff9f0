#include "PryxShared/Platform/CpuTopology.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace pz::Platform::CpuTopology
{
namespace
{
std::optional<std::string> ReadFirstLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    if (!file || !std::getline(file, line))
        return std::nullopt;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

std::optional<long long> ReadNumber(const std::string& path)
{
    const auto line = ReadFirstLine(path);
    if (!line.has_value() || line->empty())
        return std::nullopt;
    long long value = 0;
    const auto* end = line->data() + line->size();
    const auto [ptr, error] = std::from_chars(line->data(), end, value);
    if (error != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<std::set<uint32_t>> ReadCpuSet(const std::string& path)
{
    const auto line = ReadFirstLine(path);
    std::vector<uint32_t> list;
    if (!line.has_value() || !ParseCpuList(*line, list))
        return std::nullopt;
    return std::set<uint32_t>(list.begin(), list.end());
}

std::string CpuFolder(const std::string& root, uint32_t cpu)
{
    return root + "/devices/system/cpu/cpu" + std::to_string(cpu);
}

// Intel hybrid parts list their performance and efficiency processors as two PMU devices.
bool ClassifyByCoreType(const std::string& root, Topology& topology)
{
    const auto performance = ReadCpuSet(root + "/devices/cpu_core/cpus");
    const auto efficiency = ReadCpuSet(root + "/devices/cpu_atom/cpus");
    if (!performance.has_value() || !efficiency.has_value())
        return false;
    bool anyEfficient = false;
    bool anyPerformance = false;
    for (auto& core : topology.cores)
    {
        const bool allEfficient = std::all_of(core.processors.begin(), core.processors.end(), [&](uint32_t cpu) {
            return efficiency->count(cpu) != 0 && performance->count(cpu) == 0;
        });
        core.efficiencyClass = allEfficient ? 0 : 1;
        (allEfficient ? anyEfficient : anyPerformance) = true;
    }
    // Only one kind among the processors we may use: a uniform machine for our purposes.
    if (!anyEfficient || !anyPerformance)
        for (auto& core : topology.cores)
            core.efficiencyClass = 0;
    return true;
}

// Big.LITTLE parts give each processor a relative capacity instead.
void ClassifyByCapacity(const std::string& root, Topology& topology)
{
    std::vector<long long> coreCapacity;
    for (const auto& core : topology.cores)
    {
        long long capacity = -1;
        for (const uint32_t cpu : core.processors)
        {
            const auto value = ReadNumber(CpuFolder(root, cpu) + "/cpu_capacity");
            if (!value.has_value())
                return; // one unknown capacity makes the whole comparison meaningless
            capacity = std::max(capacity, *value);
        }
        coreCapacity.push_back(capacity);
    }
    std::vector<long long> distinct = coreCapacity;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (std::size_t i = 0; i < topology.cores.size(); ++i)
        topology.cores[i].efficiencyClass =
            int(std::lower_bound(distinct.begin(), distinct.end(), coreCapacity[i]) - distinct.begin());
}
} // namespace

std::vector<uint32_t> GetAllowedProcessors()
{
    std::vector<uint32_t> processors;
    for (int size = 1024; size <= 1 << 16; size *= 2)
    {
        cpu_set_t* set = CPU_ALLOC(size);
        if (set == nullptr)
            return processors;
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        if (sched_getaffinity(0, bytes, set) == 0)
        {
            for (int cpu = 0; cpu < size; ++cpu)
                if (CPU_ISSET_S(cpu, bytes, set))
                    processors.push_back(uint32_t(cpu));
            CPU_FREE(set);
            return processors;
        }
        const int error = errno;
        CPU_FREE(set);
        if (error != EINVAL) // EINVAL: the kernel's mask is larger than ours
            return processors;
    }
    return processors;
}

Topology ReadTopology(const std::string& sysfsRoot, const std::vector<uint32_t>& processors)
{
    std::vector<uint32_t> sorted = processors;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    Topology topology;
    std::map<std::pair<long long, long long>, std::size_t> coreByIds;
    for (const uint32_t cpu : sorted)
    {
        const std::string folder = CpuFolder(sysfsRoot, cpu) + "/topology/";
        const auto package = ReadNumber(folder + "physical_package_id");
        const auto coreId = ReadNumber(folder + "core_id");
        if (package.has_value() && coreId.has_value())
        {
            const auto [it, added] = coreByIds.emplace(std::make_pair(*package, *coreId), topology.cores.size());
            if (!added)
            {
                topology.cores[it->second].processors.push_back(cpu);
                continue;
            }
        }
        topology.cores.push_back({ { cpu }, 0 });
    }

    if (!ClassifyByCoreType(sysfsRoot, topology))
        ClassifyByCapacity(sysfsRoot, topology);
    return topology;
}

Topology ReadTopology()
{
    return ReadTopology("/sys", GetAllowedProcessors());
}

bool IsHybridProcessor(const Topology& topology)
{
    return std::any_of(topology.cores.begin(), topology.cores.end(),
                       [](const Core& core) { return core.efficiencyClass > 0 && !core.processors.empty(); });
}

std::size_t CountProcessors(const Topology& topology)
{
    std::size_t count = 0;
    for (const auto& core : topology.cores)
        count += core.processors.size();
    return count;
}

bool ParseCpuList(const std::string& text, std::vector<uint32_t>& out)
{
    out.clear();
    if (text.empty())
        return true;

    const char* p = text.data();
    const char* const end = p + text.size();
    for (;;)
    {
        uint32_t first = 0;
        auto parsed = std::from_chars(p, end, first);
        if (parsed.ec != std::errc())
            return false;
        p = parsed.ptr;
        uint32_t last = first;
        if (p != end && *p == '-')
        {
            parsed = std::from_chars(p + 1, end, last);
            if (parsed.ec != std::errc() || last < first || last - first > 1u << 16)
                return false;
            p = parsed.ptr;
        }
        for (uint32_t cpu = first;; ++cpu)
        {
            out.push_back(cpu);
            if (cpu == last)
                break;
        }
        if (p == end)
            return true;
        if (*p != ',')
            return false;
        ++p;
    }
}

bool BindThreadToProcessor(std::thread::native_handle_type thread, uint32_t processor)
{
    const int size = int(processor) + 1;
    cpu_set_t* set = CPU_ALLOC(size);
    if (set == nullptr)
        return false;
    const std::size_t bytes = CPU_ALLOC_SIZE(size);
    CPU_ZERO_S(bytes, set);
    CPU_SET_S(processor, bytes, set);
    const bool bound = pthread_setaffinity_np(thread, bytes, set) == 0;
    CPU_FREE(set);
    return bound;
}

bool SetIdealProcessor(std::thread::native_handle_type, uint32_t)
{
    return false;
}
} // namespace pz::Platform::CpuTopology
