#include "PryxShared/Platform/CpuTopology.h"
#include "PryxShared/Platform/ThreadPriority.h"

#include "PryxShared/TestFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace CpuTopology = pz::Platform::CpuTopology;

void WriteText(const juce::File& root, const juce::String& path, const juce::String& text)
{
    const auto file = root.getChildFile(path);
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE(file.replaceWithText(text));
}

std::vector<std::vector<uint32_t>> CoreProcessors(const CpuTopology::Topology& topology)
{
    std::vector<std::vector<uint32_t>> out;
    for (const auto& core : topology.cores)
        out.push_back(core.processors);
    return out;
}

std::vector<int> Classes(const CpuTopology::Topology& topology)
{
    std::vector<int> out;
    for (const auto& core : topology.cores)
        out.push_back(core.efficiencyClass);
    return out;
}
} // namespace

TEST(CpuTopology, ParsesKernelCpuLists)
{
    struct Case
    {
        const char* text;
        bool valid;
        std::vector<uint32_t> cpus;
    };
    const std::vector<Case> cases {
        { "", true, {} },
        { "5", true, { 5 } },
        { "0-3,8,10-11", true, { 0, 1, 2, 3, 8, 10, 11 } },
        { "2-2", true, { 2 } },
        { "3-1", false, {} },
        { "1,,2", false, {} },
        { "1-", false, {} },
        { "-1", false, {} },
        { "a", false, {} },
        { "1 2", false, {} },
        { "0-4294967295", false, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<uint32_t> cpus;
        EXPECT_EQ(CpuTopology::ParseCpuList(c.text, cpus), c.valid);
        if (c.valid)
        {
            EXPECT_EQ(cpus, c.cpus);
        }
    }
}

TEST(CpuTopology, GroupsProcessorsIntoCoresInOrder)
{
    const auto root = pryx_test::FreshFolder("cpu-topology");
    // Two packages that reuse core ids; cpu5 has no topology files; cpu6 holds garbage.
    const struct
    {
        int cpu, package, core;
    } cpus[] = { { 0, 0, 0 }, { 1, 0, 1 }, { 2, 1, 0 }, { 3, 0, 0 }, { 4, 1, 0 } };
    for (const auto& cpu : cpus)
    {
        const juce::String folder = "devices/system/cpu/cpu" + juce::String(cpu.cpu) + "/topology/";
        WriteText(root, folder + "physical_package_id", juce::String(cpu.package) + "\n");
        WriteText(root, folder + "core_id", juce::String(cpu.core) + "\n");
    }
    WriteText(root, "devices/system/cpu/cpu6/topology/physical_package_id", "x\n");
    WriteText(root, "devices/system/cpu/cpu6/topology/core_id", "0\n");

    // Given out of order, with a duplicate, and without cpu1: only the processors asked about count.
    const auto topology = CpuTopology::ReadTopology(root.getFullPathName().toStdString(), { 6, 4, 0, 3, 2, 5, 0 });
    EXPECT_EQ(CoreProcessors(topology), (std::vector<std::vector<uint32_t>> { { 0, 3 }, { 2, 4 }, { 5 }, { 6 } }));
    EXPECT_EQ(CpuTopology::CountProcessors(topology), 6u);
    EXPECT_FALSE(CpuTopology::IsHybridProcessor(topology));
}

TEST(CpuTopology, EfficiencyClasses)
{
    struct Case
    {
        const char* name;
        const char* coreCpus;
        const char* atomCpus;
        std::vector<int> capacities; // per processor; empty: no files
        std::vector<int> classes;    // per core
        bool hybrid;
    };
    const std::vector<Case> cases {
        { "performance and efficiency lists", "0-1", "2-3", {}, { 1, 1, 0, 0 }, true },
        { "lists win over capacities", "0-3", "", { 100, 200, 300, 400 }, { 0, 0, 0, 0 }, false },
        { "only efficiency processors allowed", "4-7", "0-3", {}, { 0, 0, 0, 0 }, false },
        { "capacities ranked", nullptr, nullptr, { 1024, 446, 800, 446 }, { 2, 0, 1, 0 }, true },
        { "equal capacities", nullptr, nullptr, { 1024, 1024, 1024, 1024 }, { 0, 0, 0, 0 }, false },
        { "one capacity missing", nullptr, nullptr, { 1024, 446, 0, 446 }, { 0, 0, 0, 0 }, false },
        { "nothing known", nullptr, nullptr, {}, { 0, 0, 0, 0 }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto root = pryx_test::FreshFolder("cpu-classes");
        if (c.coreCpus != nullptr)
            WriteText(root, "devices/cpu_core/cpus", juce::String(c.coreCpus) + "\n");
        if (c.atomCpus != nullptr)
            WriteText(root, "devices/cpu_atom/cpus", juce::String(c.atomCpus) + "\n");
        for (std::size_t cpu = 0; cpu < c.capacities.size(); ++cpu)
            if (c.capacities[cpu] != 0)
                WriteText(root, "devices/system/cpu/cpu" + juce::String(int(cpu)) + "/cpu_capacity",
                          juce::String(c.capacities[cpu]) + "\n");

        const auto topology = CpuTopology::ReadTopology(root.getFullPathName().toStdString(), { 0, 1, 2, 3 });
        EXPECT_EQ(Classes(topology), c.classes);
        EXPECT_EQ(CpuTopology::IsHybridProcessor(topology), c.hybrid);
    }
}

TEST(CpuTopology, RunningMachine)
{
    const auto allowed = CpuTopology::GetAllowedProcessors();
    ASSERT_FALSE(allowed.empty());
    const auto topology = CpuTopology::ReadTopology();
    EXPECT_EQ(CpuTopology::CountProcessors(topology), allowed.size());
}

TEST(CpuTopology, ThreadsCanBeBoundAndPrioritised)
{
    const auto allowed = CpuTopology::GetAllowedProcessors();
    ASSERT_FALSE(allowed.empty());
    // The thread sleeps (not spins) until released: at real-time priority a spinning thread could
    // keep this one off its processor.
    std::promise<void> release;
    std::atomic<bool> ran { false };
    std::thread thread([&ran, released = release.get_future()] {
        released.wait();
        ran = true;
    });
    EXPECT_TRUE(CpuTopology::BindThreadToProcessor(thread.native_handle(), allowed.back()));
    // Real-time priority needs rights a test machine may not grant; refusal must be quiet.
    pz::Platform::ThreadPriority::SetTimeCritical(thread.native_handle());
    release.set_value();
    thread.join();
    EXPECT_TRUE(ran);
}
