// The processor sink's per-block walk over the armed tracks: CollectArmedTrackSources over a
// project of N tracks (a quarter of them inside folders, every second one armed, half of them
// instrument tracks), into a set reserved once. Counter allocsPerBlock must stay 0: the walk runs
// on the audio thread.
#include "Controller/TrackController.h"
#include "../Engine/ProcessorAllocationHook.h"
#include "Engine/Source/EngineController.h"
#include "Engine/Source/IRecorderSource.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Model/Project.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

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

struct Fixture
{
    explicit Fixture(int count)
    {
        project->GetOrCreateMasterBus();
        juce::Uuid folder = juce::Uuid::null();
        for (int i = 0; i < count; ++i)
        {
            if (i % 8 == 0)
                folder = project->insertTrack(TrackType_Folder, juce::Uuid::null(), juce::Uuid::null())->GetId();
            const int32_t kind = i % 2 == 0 ? TrackType_Instrument : TrackType_Audio;
            const juce::Uuid parent = i % 4 == 0 ? folder : juce::Uuid::null();
            auto track = project->insertTrack(kind, parent, juce::Uuid::null());
            if (i % 4 < 2)
                if (auto recorder = track->GetRecorder())
                    recorder->SetArmed(true);
        }
    }

    juce::ScopedJuceInitialiser_GUI gui;
    EngineController engine { nullptr };
    std::shared_ptr<ProcessorGraph> graph = std::make_shared<ProcessorGraph>(engine);
    std::unique_ptr<Project> project = std::make_unique<Project>(graph);
    FixedProject source { *project };
    TrackController tracks { source };
};

void BM_CollectArmedTrackSources(benchmark::State& state)
{
    Fixture f(static_cast<int>(state.range(0)));
    TrackController::ArmedTrackSources sources;
    sources.reserve(static_cast<size_t>(state.range(0)));
    int64_t blocks = 0;
    int32_t found = 0;
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state)
    {
        // As the sink does per block: under the engine mutex, into the set it reserved.
        const std::lock_guard<std::recursive_mutex> lock(f.engine.GetEngineMutex());
        sources.clear();
        found = f.tracks.CollectArmedTrackSources(sources);
        benchmark::DoNotOptimize(sources.data());
        ++blocks;
    }
    state.counters["sources"] = found;
    state.counters["allocsPerBlock"] =
        blocks > 0 ? static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(blocks) : 0.0;
}
} // namespace

BENCHMARK(BM_CollectArmedTrackSources)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
