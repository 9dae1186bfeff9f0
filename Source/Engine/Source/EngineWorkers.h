#pragma once

// Sizing the engine's worker pool from the machine's cores, raising its workers to time-critical
// priority and dealing them out over the logical processors, performance cores first.
#include "Engine/Source/ThreadPool.h"
#include "PryxShared/Platform/CpuTopology.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace pryx
{
// One logical processor a worker may be bound to.
struct WorkerProcessor
{
    uint16_t group = 0;  // processors are grouped by 64
    uint32_t number = 0; // index within the group
    int32_t coreIndex = 0;
    bool efficiency = false;

    uint32_t GetProcessor() const noexcept { return uint32_t(group) * 64u + number; }
};

struct WorkerProcessorLists
{
    std::vector<WorkerProcessor> performance;
    std::vector<WorkerProcessor> efficiency;
};

// Core by core, each core's processors in order. On a hybrid machine the processors of cores of
// class 0 make the efficiency list; otherwise everything is a performance processor.
WorkerProcessorLists BuildWorkerProcessorLists(const pz::Platform::CpuTopology::Topology& topology);

constexpr std::size_t MaxEngineWorkers = 128;
// One worker per logical processor, at most MaxEngineWorkers; one when none could be counted.
std::size_t CountEngineWorkers(const pz::Platform::CpuTopology::Topology& topology);

struct WorkerBinding
{
    enum class Kind
    {
        None,      // runs wherever the system puts it
        Ideal,     // a preference only
        Exclusive, // may run only on `processor`
    };
    Kind kind = Kind::None;
    WorkerProcessor processor;
};

// Worker i gets candidate i mod m of the performance list followed by the efficiency list (that
// one left out with excludeEfficiencyCores). coreSelectionMethod 0 binds nothing, 2 binds
// exclusively, any other value sets an ideal processor.
std::vector<WorkerBinding> PlanWorkerBindings(const WorkerProcessorLists& lists, std::size_t workerCount,
                                              int coreSelectionMethod, bool excludeEfficiencyCores);

// Creates the pool for the topology, raises every worker to time-critical priority (silently
// normal when refused) and applies the plan. Failures to prioritise or bind are ignored.
std::unique_ptr<thread_pool> CreateEngineWorkers(const pz::Platform::CpuTopology::Topology& topology,
                                                 int coreSelectionMethod, bool excludeEfficiencyCores);
// The same for this machine with the settings "CoreSelectionMethod" and "ExcludeEfficiencyCores".
std::unique_ptr<thread_pool> CreateEngineWorkers();
} // namespace pryx
