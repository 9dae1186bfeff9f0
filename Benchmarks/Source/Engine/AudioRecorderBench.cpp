// The audio recorder's block step while recording into a WAV file: time per block and heap
// allocations per steady-state block (the writer thread does the file I/O).
#include "Engine/Source/AudioRecorderSource.h"
#include "Engine/Source/EngineController.h"
#include "ProcessorAllocationHook.h"

#include <benchmark/benchmark.h>

#include <cmath>

#include <juce_events/juce_events.h>

namespace pryx
{
namespace
{
// The program's engine with the device input replaced by a buffer of the benchmark's own.
class InputEngine final : public IEngineController
{
public:
    explicit InputEngine(int samples) : input(2, samples)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < samples; ++i)
                input.setSample(c, i, 0.25f * std::sin(0.01f * static_cast<float>(i * (c + 1))));
    }

    TimeManager* GetTimeManager() override { return inner.GetTimeManager(); }
    IPryxTimer* GetTimer() override { return inner.GetTimer(); }
    ITransport* GetTransport() override { return inner.GetTransport(); }
    std::shared_ptr<ProcessorGraph> GetProcessorGraph() override { return inner.GetProcessorGraph(); }
    EngineScheduler& GetScheduler() override { return inner.GetScheduler(); }
    const AudioSetup& GetAudioSetup() const override { return inner.GetAudioSetup(); }
    bool IsOfflineRendering() const override { return false; }
    bool IsRecordingEngaged() const override { return true; }
    int64_t GetRecordingLatency() const override { return 0; }
    pz::Result ProvideRenderBuffer(juce::AudioBuffer<float>& buffer, bool, int firstChannel, int channelCount) override
    {
        const int first = juce::jlimit(0, 1, firstChannel);
        buffer.setDataToReferTo(input.getArrayOfWritePointers() + first, juce::jlimit(1, 2 - first, channelCount),
                                input.getNumSamples());
        return pz::Result_Success;
    }
    void SetRenderSegment(int64_t, int64_t) override {}
    juce::AudioFormat* FindFormatForFileExtension(const juce::String& extension) override
    {
        return inner.FindFormatForFileExtension(extension);
    }
    std::recursive_mutex& GetEngineMutex() override { return inner.GetEngineMutex(); }
    int32_t GetPanLaw() const override { return inner.GetPanLaw(); }
    void SetPanLaw(int32_t kind) override { inner.SetPanLaw(kind); }
    bool ShouldStopTransportOnDropout() const override { return false; }

    EngineController inner { nullptr };
    juce::AudioBuffer<float> input;
};

void BM_AudioRecorderBlock(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const int samples = static_cast<int>(state.range(0));
    InputEngine engine(samples);
    AudioSetup setup;
    setup.sampleRate = 48000.0;
    setup.blockSize = samples;
    setup.inputChannels.setRange(0, 2, true);
    setup.outputChannels.setRange(0, 2, true);

    AudioRecorderSource recorder(engine);
    recorder.SetAudioSetup(setup);
    recorder.GetInputRouting()->SetMono(false);
    const auto file = juce::File::createTempFile(".wav");
    if (recorder.OpenRecordingFile(file) != 0)
    {
        state.SkipWithError("no WAV writer");
        return;
    }
    recorder.SetArmed(true);
    recorder.DispatchParameterChanges(true);
    recorder.StartRecording(juce::Uuid());

    juce::AudioBuffer<float> block(2, samples);
    BufferTimes times;
    const auto render = [&]
    {
        for (RenderFlags stage : { RenderFlag::Prepare, RenderFlag::Render, RenderFlag::Finish })
        {
            RenderFlags flags = stage;
            recorder.Process(times, flags, block);
        }
        times.samplePosition += samples;
    };
    for (int i = 0; i < 16; ++i)
        render();

    const uint64_t before = bench::AllocationCount();
    int64_t blocks = 0;
    for (auto _ : state)
    {
        render();
        ++blocks;
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }
    state.counters["allocations/block"] = blocks > 0 ? static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(blocks) : 0.0;
    // Faster than real time the writer thread falls behind: refused blocks are expected here.
    state.counters["refused"] = static_cast<double>(recorder.GetRefusedBlockCount());
    recorder.CloseRecordingFile();
    file.deleteFile();
}
BENCHMARK(BM_AudioRecorderBlock)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
} // namespace
} // namespace pryx
