#include "Engine/Source/EngineWorkers.h"

#include "PryxShared/TestFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace pryx
{
namespace
{
namespace CpuTopology = pz::Platform::CpuTopology;

struct FakeCpu
{
    uint32_t cpu;
    int package;
    int core;
    int capacity; // 0: no "cpu_capacity" file
};

// A sysfs tree holding only what the topology reader looks at.
std::string MakeFakeSysfs(const char* name, const std::vector<FakeCpu>& cpus, const char* coreCpus = nullptr,
                          const char* atomCpus = nullptr)
{
    const auto root = pryx_test::FreshFolder(name);
    for (const auto& cpu : cpus)
    {
        const auto folder = root.getChildFile("devices/system/cpu/cpu" + juce::String(cpu.cpu));
        folder.getChildFile("topology").createDirectory();
        folder.getChildFile("topology/physical_package_id").replaceWithText(juce::String(cpu.package) + "\n");
        folder.getChildFile("topology/core_id").replaceWithText(juce::String(cpu.core) + "\n");
        if (cpu.capacity != 0)
            folder.getChildFile("cpu_capacity").replaceWithText(juce::String(cpu.capacity) + "\n");
    }
    if (coreCpus != nullptr)
    {
        root.getChildFile("devices/cpu_core").createDirectory();
        root.getChildFile("devices/cpu_core/cpus").replaceWithText(juce::String(coreCpus) + "\n");
    }
    if (atomCpus != nullptr)
    {
        root.getChildFile("devices/cpu_atom").createDirectory();
        root.getChildFile("devices/cpu_atom/cpus").replaceWithText(juce::String(atomCpus) + "\n");
    }
    return root.getFullPathName().toStdString();
}

std::vector<uint32_t> Processors(const std::vector<WorkerProcessor>& list)
{
    std::vector<uint32_t> out;
    for (const auto& entry : list)
        out.push_back(entry.GetProcessor());
    return out;
}

std::vector<uint32_t> Range(uint32_t first, uint32_t last)
{
    std::vector<uint32_t> out;
    for (uint32_t i = first; i <= last; ++i)
        out.push_back(i);
    return out;
}

// Eight processors, two per core, numbered the way x86 machines number SMT siblings (i and i + 4).
std::vector<FakeCpu> UniformSmt()
{
    std::vector<FakeCpu> cpus;
    for (uint32_t i = 0; i < 8; ++i)
        cpus.push_back({ i, 0, int(i % 4), 0 });
    return cpus;
}

// Performance cores 0-3 with two processors each (0-7), efficiency cores of one processor (8-11).
std::vector<FakeCpu> IntelHybrid()
{
    std::vector<FakeCpu> cpus;
    for (uint32_t i = 0; i < 8; ++i)
        cpus.push_back({ i, 0, int(i / 2) * 4, 0 });
    for (uint32_t i = 8; i < 12; ++i)
        cpus.push_back({ i, 0, 16 + int(i), 0 });
    return cpus;
}

// Big.LITTLE: four little processors, then four big ones, one per core.
std::vector<FakeCpu> ArmCapacities()
{
    std::vector<FakeCpu> cpus;
    for (uint32_t i = 0; i < 8; ++i)
        cpus.push_back({ i, 0, int(i), i < 4 ? 446 : 1024 });
    return cpus;
}
} // namespace

TEST(EngineWorkers, ProcessorListsFromTheMachinesCores)
{
    struct Case
    {
        const char* name;
        std::vector<FakeCpu> cpus;
        const char* coreCpus;
        const char* atomCpus;
        std::vector<uint32_t> performance;
        std::vector<uint32_t> efficiency;
        std::vector<int32_t> performanceCores; // core index of each performance entry
    };
    const std::vector<Case> cases {
        { "uniform, listed core by core", UniformSmt(), nullptr, nullptr, { 0, 4, 1, 5, 2, 6, 3, 7 }, {},
          { 0, 0, 1, 1, 2, 2, 3, 3 } },
        { "hybrid by core type", IntelHybrid(), "0-7", "8-11", Range(0, 7), Range(8, 11), { 0, 0, 1, 1, 2, 2, 3, 3 } },
        { "hybrid by capacity", ArmCapacities(), nullptr, nullptr, Range(4, 7), Range(0, 3), { 4, 5, 6, 7 } },
        // Only one of the two core-type lists: the capacities (absent here) decide, so uniform.
        { "core-type list incomplete", IntelHybrid(), "0-7", nullptr, Range(0, 11), {},
          { 0, 0, 1, 1, 2, 2, 3, 3, 4, 5, 6, 7 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto root = MakeFakeSysfs("fake-sysfs", c.cpus, c.coreCpus, c.atomCpus);
        std::vector<uint32_t> all;
        for (const auto& cpu : c.cpus)
            all.push_back(cpu.cpu);
        const auto topology = CpuTopology::ReadTopology(root, all);
        const auto lists = BuildWorkerProcessorLists(topology);

        EXPECT_EQ(Processors(lists.performance), c.performance);
        EXPECT_EQ(Processors(lists.efficiency), c.efficiency);
        std::vector<int32_t> cores;
        for (const auto& entry : lists.performance)
        {
            cores.push_back(entry.coreIndex);
            EXPECT_FALSE(entry.efficiency);
        }
        EXPECT_EQ(cores, c.performanceCores);
        for (const auto& entry : lists.efficiency)
            EXPECT_TRUE(entry.efficiency);
        EXPECT_EQ(CountEngineWorkers(topology), all.size());
    }
}

TEST(EngineWorkers, BindingPlanDealsWorkersOverTheCandidates)
{
    const auto hybrid = BuildWorkerProcessorLists(
        CpuTopology::ReadTopology(MakeFakeSysfs("fake-sysfs-hybrid", IntelHybrid(), "0-7", "8-11"), Range(0, 11)));

    struct Case
    {
        const char* name;
        int method;
        bool excludeEfficiency;
        WorkerBinding::Kind kind;
        std::vector<uint32_t> processors; // per worker
    };
    const std::vector<Case> cases {
        { "ideal processor by default", 1, false, WorkerBinding::Kind::Ideal, Range(0, 11) },
        { "any other method is an ideal processor", 7, false, WorkerBinding::Kind::Ideal, Range(0, 11) },
        { "hard assignment", 2, false, WorkerBinding::Kind::Exclusive, Range(0, 11) },
        { "efficiency cores left out", 2, true, WorkerBinding::Kind::Exclusive,
          { 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3 } },
        { "no assignment", 0, false, WorkerBinding::Kind::None, {} },
        { "no assignment, efficiency cores left out", 0, true, WorkerBinding::Kind::None, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto plan = PlanWorkerBindings(hybrid, 12, c.method, c.excludeEfficiency);
        ASSERT_EQ(plan.size(), 12u);
        std::vector<uint32_t> processors;
        for (const auto& binding : plan)
        {
            EXPECT_EQ(binding.kind, c.kind);
            if (binding.kind != WorkerBinding::Kind::None)
                processors.push_back(binding.processor.GetProcessor());
        }
        EXPECT_EQ(processors, c.processors);
    }
}

TEST(EngineWorkers, PoolSizeIsCappedAndNeverZero)
{
    // 256 processors without topology files: every processor is a core of its own.
    const auto large = CpuTopology::ReadTopology(MakeFakeSysfs("fake-sysfs-empty", {}), Range(0, 255));
    EXPECT_EQ(CountEngineWorkers(large), MaxEngineWorkers);
    const auto plan = PlanWorkerBindings(BuildWorkerProcessorLists(large), MaxEngineWorkers, 2, false);
    EXPECT_EQ(plan.back().processor.GetProcessor(), 127u);
    EXPECT_EQ(plan.back().processor.group, 1);
    EXPECT_EQ(plan.back().processor.number, 63u);

    // A machine whose processors could not be counted still gets one worker, bound to nothing.
    const CpuTopology::Topology none;
    EXPECT_EQ(CountEngineWorkers(none), 1u);
    const auto unbound = PlanWorkerBindings(BuildWorkerProcessorLists(none), 1, 2, false);
    EXPECT_EQ(unbound.at(0).kind, WorkerBinding::Kind::None);
}

TEST(EngineWorkers, CreatedPoolRunsWork)
{
    // Bound to a processor this process may use, so the workers can run at all.
    const auto allowed = CpuTopology::GetAllowedProcessors();
    ASSERT_FALSE(allowed.empty());
    CpuTopology::Topology topology;
    topology.cores.push_back({ { allowed.front() }, 0 });
    topology.cores.push_back({ { allowed.back() }, 0 });

    auto pool = CreateEngineWorkers(topology, 2, false);
    ASSERT_EQ(pool->size(), 2u);
    std::atomic<int> ran { 0 };
    for (int i = 0; i < 50; ++i)
        pool->enqueue_work([&ran] { ++ran; });
    pool.reset();
    EXPECT_EQ(ran.load(), 50);
}
} // namespace pryx
