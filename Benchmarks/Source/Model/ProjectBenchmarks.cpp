// Lookups by id and renumbering in a project with many tracks.
#include "Engine/Source/EngineController.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Model/Project.h"
#include "Model/TrackGroup.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class IndexedServices final : public pryx::DefaultProjectServices
{
public:
    bool IsTrackNumberingIndexed() override { return true; }
};

struct BigProject
{
    juce::ScopedJuceInitialiser_GUI gui;
    pryx::EngineController engine { nullptr };
    std::shared_ptr<pryx::ProcessorGraph> graph = std::make_shared<pryx::ProcessorGraph>(engine);
    pryx::Project project { graph, std::make_shared<IndexedServices>() };
    std::vector<juce::Uuid> ids;

    explicit BigProject(int folders)
    {
        for (int i = 0; i < folders; ++i)
        {
            auto folder = project.insertTrack(pryx::TrackType_Folder, juce::Uuid::null(), juce::Uuid::null());
            ids.push_back(folder->GetId());
            ids.push_back(project.insertTrack(pryx::TrackType_Folder, folder->GetId(), juce::Uuid::null())->GetId());
        }
    }
};

void BM_GetTrackById(benchmark::State& state)
{
    BigProject p(static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.project.GetTrack(p.ids[i++ % p.ids.size()]));
}
BENCHMARK(BM_GetTrackById)->Arg(100)->Arg(1000);

void BM_NumberTracksIndexed(benchmark::State& state)
{
    BigProject p(static_cast<int>(state.range(0)));
    for (auto _ : state)
        p.project.NumberTracks();
}
BENCHMARK(BM_NumberTracksIndexed)->Arg(100)->Arg(1000);
} // namespace
