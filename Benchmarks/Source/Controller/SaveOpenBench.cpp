// Saving and opening a large project: 200 audio tracks with 50 clips each, all playing one WAV in
// the project's media folder. The save writes the whole file beside the old one and replaces it;
// the open reads it into a fresh project and opens every clip's media. Peak memory is the
// process's resident high-water mark, reset before each benchmark's timed loop.
#include "Engine/Source/EngineController.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Model/AudioClip.h"
#include "Model/AudioTrack.h"
#include "Model/Project.h"
#include "Model/PryxDocument.h"
#include "PryxShared/Platform/FileReplace.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
using namespace pryx;

constexpr int Tracks = 200;
constexpr int ClipsPerTrack = 50;

// A 16-bit WAV of `seconds` at 44.1 kHz, written in slices so a long file needs little memory.
bool WriteWav(const juce::File& file, double seconds, int channels)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(new juce::FileOutputStream(file), 44100.0, static_cast<unsigned int>(channels), 16, {}, 0));
    if (writer == nullptr)
        return false;
    const auto total = static_cast<int64_t>(seconds * 44100.0);
    juce::AudioBuffer<float> slice(channels, 65536);
    for (int64_t done = 0; done < total;)
    {
        const int n = static_cast<int>(std::min<int64_t>(slice.getNumSamples(), total - done));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                slice.setSample(c, i, 0.05f * static_cast<float>((done + i + c) % 20));
        if (!writer->writeFromAudioSampleBuffer(slice, 0, n))
            return false;
        done += n;
    }
    return true;
}

// Resident high-water mark in MB (VmHWM).
double PeakResidentMB()
{
    const auto status = juce::File("/proc/self/status").loadFileAsString();
    const auto kb = status.fromFirstOccurrenceOf("VmHWM:", false, false).trim().getLargeIntValue();
    return static_cast<double>(kb) / 1024.0;
}

// Starts a new high-water mark from the present resident size.
void ResetPeakResident()
{
    juce::File("/proc/self/clear_refs").replaceWithText("5");
}

struct LargeProject
{
    juce::ScopedJuceInitialiser_GUI gui;
    EngineController engine { nullptr };
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("save-open-bench", "", false);
    juce::File file = folder.getChildFile("Large").getChildFile("Large.qop");
    juce::File media = file.getSiblingFile("Audio").getChildFile("hit.wav");

    std::unique_ptr<PryxDocument> MakeDocument()
    {
        auto graph = std::make_shared<ProcessorGraph>(engine);
        auto document = std::make_unique<PryxDocument>(graph, *engine.GetTimeManager(), nullptr, ".qop", "*.qop", "Open Project",
                                                        "Save Project", "Pryx", "1.0.0");
        document->NewProject({});
        return document;
    }

    // Fills a document and saves it once, so every timed save replaces an existing file.
    std::unique_ptr<PryxDocument> Build(double mediaSeconds, int mediaChannels)
    {
        const juce::File audio = media.getParentDirectory();
        audio.createDirectory();
        WriteWav(media, mediaSeconds, mediaChannels);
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
    auto document = large.Build(0.01, 1);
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

// The floor for the save above: the same bytes written to a temporary file, flushed to disk and
// renamed over the target.
void BM_WriteSameBytesAndReplace(benchmark::State& state)
{
    LargeProject large;
    large.Build(0.01, 1).reset();
    juce::MemoryBlock bytes;
    if (!large.file.loadFileAsData(bytes))
    {
        state.SkipWithError("no saved project");
        return;
    }
    const juce::File target = large.file.getSiblingFile("Copy.qop");
    for (auto _ : state)
    {
        if (!pz::Platform::FileReplace::ReplaceFileContents(target, bytes.getData(), bytes.getSize()))
        {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes.getSize());
}
BENCHMARK(BM_WriteSameBytesAndReplace)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opens the project `iterations` times. With `keepMediaOpen` a clip outside the timed loop holds
// the media, so the figure leaves decoding out; without, every open decodes the file once.
void OpenLargeProject(benchmark::State& state, double mediaSeconds, int mediaChannels, bool keepMediaOpen)
{
    LargeProject large;
    large.Build(mediaSeconds, mediaChannels).reset();
    AudioClip holder;
    if (keepMediaOpen && !holder.OpenAudioFile(large.media))
    {
        state.SkipWithError("media did not open");
        return;
    }
    ResetPeakResident();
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
    state.counters["peak_rss_MB"] = PeakResidentMB();
    state.counters["media_MB"] = static_cast<double>(large.media.getSize()) / (1024.0 * 1024.0);
    state.SetItemsProcessed(state.iterations() * Tracks * ClipsPerTrack);
}

void BM_OpenLargeProject(benchmark::State& state)
{
    OpenLargeProject(state, 0.01, 1, true);
}
BENCHMARK(BM_OpenLargeProject)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenLargeProjectDecodingShortMedia(benchmark::State& state)
{
    OpenLargeProject(state, 3.0, 2, false);
}
BENCHMARK(BM_OpenLargeProjectDecodingShortMedia)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenLargeProjectDecodingTenMinuteMedia(benchmark::State& state)
{
    OpenLargeProject(state, 600.0, 2, false);
}
BENCHMARK(BM_OpenLargeProjectDecodingTenMinuteMedia)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace
