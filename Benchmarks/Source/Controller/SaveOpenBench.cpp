// Saving and opening a large project: 200 audio tracks with 50 clips each, all playing one short
// WAV in the project's media folder. The save writes the whole file beside the old one and
// replaces it; the open reads it into a fresh project and opens every clip's media.
#include "Engine/Source/EngineController.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Model/AudioClip.h"
#include "Model/AudioTrack.h"
#include "Model/Project.h"
#include "Model/PryxDocument.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
using namespace pryx;

constexpr int Tracks = 200;
constexpr int ClipsPerTrack = 50;

bool WriteWav(const juce::File& file)
{
    juce::AudioBuffer<float> samples(1, 441);
    for (int i = 0; i < samples.getNumSamples(); ++i)
        samples.setSample(0, i, 0.1f * static_cast<float>(i % 20));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(new juce::FileOutputStream(file), 44100.0, 1, 16, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer(samples, 0, samples.getNumSamples());
}

struct LargeProject
{
    juce::ScopedJuceInitialiser_GUI gui;
    EngineController engine { nullptr };
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("save-open-bench", "", false);
    juce::File file = folder.getChildFile("Large").getChildFile("Large.qop");

    std::unique_ptr<PryxDocument> MakeDocument()
    {
        auto graph = std::make_shared<ProcessorGraph>(engine);
        auto document = std::make_unique<PryxDocument>(graph, *engine.GetTimeManager(), nullptr, ".qop", "*.qop", "Open Project",
                                                        "Save Project", "Pryx", "1.0.0");
        document->NewProject({});
        return document;
    }

    // Fills a document and saves it once, so every timed save replaces an existing file.
    std::unique_ptr<PryxDocument> Build()
    {
        const juce::File audio = file.getSiblingFile("Audio");
        audio.createDirectory();
        WriteWav(audio.getChildFile("hit.wav"));
        auto document = MakeDocument();
        Project& project = *document->GetProject();
        project.SetAudioFolder(audio.getFullPathName());
        for (int t = 0; t < Tracks; ++t)
        {
            auto track = std::dynamic_pointer_cast<AudioTrack>(project.insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid()));
            for (int c = 0; c < ClipsPerTrack; ++c)
            {
                auto clip = std::make_shared<AudioClip>();
                clip->SetMediaFolder(audio.getFullPathName());
                clip->SetFilePath("hit.wav");
                clip->OpenMediaFile();
                clip->SetTimebase(true);
                clip->AddRegion(Time::FromSeconds(c * 0.5), Time::FromSeconds(0.0), Time::MakeInvalid(), Time::MakeInvalid());
                track->GetClips()->AddClip(clip);
            }
        }
        document->saveAs(file, false, false, false, false);
        return document;
    }

    ~LargeProject() { folder.deleteRecursively(); }
};

void BM_SaveLargeProject(benchmark::State& state)
{
    LargeProject large;
    auto document = large.Build();
    for (auto _ : state)
    {
        if (document->saveAs(large.file, false, false, false, false) != juce::FileBasedDocument::savedOk)
        {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(large.file.getSize());
    state.SetItemsProcessed(state.iterations() * Tracks * ClipsPerTrack);
}
BENCHMARK(BM_SaveLargeProject)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenLargeProject(benchmark::State& state)
{
    LargeProject large;
    large.Build().reset();
    for (auto _ : state)
    {
        auto document = large.MakeDocument();
        if (document->loadFrom(large.file, false, false).failed())
        {
            state.SkipWithError("open failed");
            break;
        }
        benchmark::DoNotOptimize(document->GetProject()->GetTrackCount());
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Tracks * ClipsPerTrack);
}
BENCHMARK(BM_OpenLargeProject)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
