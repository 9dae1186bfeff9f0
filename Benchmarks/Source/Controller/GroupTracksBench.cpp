// How long grouping tracks into a folder keeps the engine mutex, during which the render outputs
// silence. A render stand-in thread try-locks the mutex once per device block (256 frames at
// 48 kHz) the way the device callback does, and counts the blocks it could not lock.
//   BM_GroupTracks/N: N top-level audio tracks into a new folder (the folder is dissolved again
//   outside the timing). Counters: silentBlocks per grouping, and the time per grouping.
//   BM_UngroupFolder/N: the folder of N tracks dissolved again (grouping outside the timing).
#include "Controller/TrackController.h"
#include "Engine/Source/EngineController.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Model/Project.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
using namespace pryx;

class FixedProject final : public ICurrentProject
{
public:
    explicit FixedProject(Project& p) : project(p) {}
    Project* GetCurrentProject() const override { return &project; }

private:
    Project& project;
};

// Try-locks the mutex once per block period and counts the blocks that would have been silent.
class RenderStandIn
{
public:
    explicit RenderStandIn(std::recursive_mutex& engineMutex) : mutex(engineMutex)
    {
        thread = std::thread(
            [this]
            {
                const auto block = std::chrono::microseconds(256 * 1000000 / 48000);
                auto next = std::chrono::steady_clock::now();
                while (!stop.load())
                {
                    if (mutex.try_lock())
                        mutex.unlock();
                    else if (counting.load())
                        silent.fetch_add(1);
                    next += block;
                    std::this_thread::sleep_until(next);
                }
            });
    }
    ~RenderStandIn()
    {
        stop.store(true);
        thread.join();
    }
    int64_t Silent() const { return silent.load(); }
    // Only blocks missed while the measured call runs count.
    std::atomic<bool> counting { false };

private:
    std::recursive_mutex& mutex;
    std::atomic<bool> stop { false };
    std::atomic<int64_t> silent { 0 };
    std::thread thread;
};

struct Fixture
{
    explicit Fixture(int count)
    {
        project->GetOrCreateMasterBus();
        for (int i = 0; i < count; ++i)
            ids.push_back(project->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null())->GetId());
        tracks.SetStructureServices(nullptr, nullptr);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    EngineController engine { nullptr };
    std::shared_ptr<ProcessorGraph> graph = std::make_shared<ProcessorGraph>(engine);
    std::unique_ptr<Project> project = std::make_unique<Project>(graph);
    FixedProject source { *project };
    TrackController tracks { source };
    std::vector<juce::Uuid> ids;
};

void BM_GroupTracks(benchmark::State& state)
{
    Fixture f(static_cast<int>(state.range(0)));
    RenderStandIn render(f.project->GetEngineMutex());
    for (auto _ : state)
    {
        std::shared_ptr<IPryxTrack> folder;
        render.counting.store(true);
        benchmark::DoNotOptimize(f.tracks.GroupTracks(f.ids, folder, std::nullopt, false));
        render.counting.store(false);
        state.PauseTiming();
        f.tracks.UngroupFolder(folder->GetId(), true);
        state.ResumeTiming();
    }
    state.counters["silentBlocks"] = benchmark::Counter(static_cast<double>(render.Silent()), benchmark::Counter::kAvgIterations);
}

void BM_UngroupFolder(benchmark::State& state)
{
    Fixture f(static_cast<int>(state.range(0)));
    RenderStandIn render(f.project->GetEngineMutex());
    for (auto _ : state)
    {
        state.PauseTiming();
        std::shared_ptr<IPryxTrack> folder;
        f.tracks.GroupTracks(f.ids, folder, std::nullopt, false);
        state.ResumeTiming();
        render.counting.store(true);
        benchmark::DoNotOptimize(f.tracks.UngroupFolder(folder->GetId(), true));
        render.counting.store(false);
    }
    state.counters["silentBlocks"] = benchmark::Counter(static_cast<double>(render.Silent()), benchmark::Counter::kAvgIterations);
}
} // namespace

BENCHMARK(BM_GroupTracks)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UngroupFolder)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
