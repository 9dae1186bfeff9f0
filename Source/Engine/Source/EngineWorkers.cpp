#include "Engine/Source/EngineWorkers.h"

#include "Config/IAppConfig.h"
#include "PryxShared/Platform/ThreadPriority.h"

#include <algorithm>

namespace pryx
{
namespace CpuTopology = pz::Platform::CpuTopology;

WorkerProcessorLists BuildWorkerProcessorLists(const CpuTopology::Topology& topology)
{
    WorkerProcessorLists lists;
    const bool hybrid = CpuTopology::IsHybridProcessor(topology);
    for (std::size_t coreIndex = 0; coreIndex < topology.cores.size(); ++coreIndex)
    {
        const auto& core = topology.cores[coreIndex];
        for (const uint32_t processor : core.processors)
        {
            WorkerProcessor entry;
            entry.group = uint16_t(processor / 64);
            entry.number = processor % 64;
            entry.coreIndex = int32_t(coreIndex);
            if (!hybrid || core.efficiencyClass > 0)
            {
                lists.performance.push_back(entry);
            }
            else
            {
                entry.efficiency = true;
                lists.efficiency.push_back(entry);
            }
        }
    }
    return lists;
}

std::size_t CountEngineWorkers(const CpuTopology::Topology& topology)
{
    // Without a count the engine still needs a worker: a pool of none cannot exist.
    return std::clamp<std::size_t>(CpuTopology::CountProcessors(topology), 1, MaxEngineWorkers);
}

std::vector<WorkerBinding> PlanWorkerBindings(const WorkerProcessorLists& lists, std::size_t workerCount,
                                              int coreSelectionMethod, bool excludeEfficiencyCores)
{
    std::vector<WorkerBinding> plan(workerCount);
    if (coreSelectionMethod == 0)
        return plan;

    std::vector<WorkerProcessor> candidates = lists.performance;
    if (!excludeEfficiencyCores)
        candidates.insert(candidates.end(), lists.efficiency.begin(), lists.efficiency.end());
    if (candidates.empty())
        return plan;

    const auto kind = coreSelectionMethod == 2 ? WorkerBinding::Kind::Exclusive : WorkerBinding::Kind::Ideal;
    for (std::size_t i = 0; i < workerCount; ++i)
        plan[i] = { kind, candidates[i % candidates.size()] };
    return plan;
}

std::unique_ptr<thread_pool> CreateEngineWorkers(const CpuTopology::Topology& topology, int coreSelectionMethod,
                                                 bool excludeEfficiencyCores)
{
    const std::size_t workerCount = CountEngineWorkers(topology);
    auto pool = std::make_unique<thread_pool>(workerCount);
    const auto plan = PlanWorkerBindings(BuildWorkerProcessorLists(topology), workerCount, coreSelectionMethod,
                                         excludeEfficiencyCores);
    for (std::size_t i = 0; i < workerCount; ++i)
    {
        const auto thread = pool->native_handle(i);
        pz::Platform::ThreadPriority::SetTimeCritical(thread);
        switch (plan[i].kind)
        {
            case WorkerBinding::Kind::Exclusive:
                CpuTopology::BindThreadToProcessor(thread, plan[i].processor.GetProcessor());
                break;
            case WorkerBinding::Kind::Ideal:
                CpuTopology::SetIdealProcessor(thread, plan[i].processor.GetProcessor());
                break;
            case WorkerBinding::Kind::None:
                break;
        }
    }
    return pool;
}

std::unique_ptr<thread_pool> CreateEngineWorkers()
{
    auto* config = GetAppConfig();
    return CreateEngineWorkers(CpuTopology::ReadTopology(), config->GetCoreSelectionMethod(),
                               config->GetExcludeEfficiencyCores());
}
} // namespace pryx
