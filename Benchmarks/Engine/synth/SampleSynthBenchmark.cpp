#include "synth/ADSR.h"
#include "synth/MIDISampleSynth.h"
#include "wav/WavWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace
{
// A looped one-sample bank covering every note, in a temporary folder.
class LoopedBank
{
public:
    LoopedBank()
    {
        dir = std::filesystem::temp_directory_path() / ("zbsynth-bench-" + std::to_string(::getpid())) / "loop";
        std::filesystem::create_directories(dir);
        std::vector<float> samples(2 * 44100);
        for (size_t k = 0; k < samples.size() / 2; ++k)
            samples[2 * k] = samples[2 * k + 1] = 0.5f * std::sin(0.0628f * static_cast<float>(k));
        WavWriter writer;
        writer.open((dir / "060_loop.wav").string(), 44100, 2);
        writer.write(samples);
        writer.close();
        std::ofstream((dir / "loop.json").string())
            << R"({"slug": "loop", "samples": [{"fileName": "060_loop", "midiNumber": 60, "minRange": 0,
                   "maxRange": 127, "loopStart": 0.1, "loopEnd": 0.9}]})";
    }
    ~LoopedBank()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir.parent_path(), ec);
    }
    std::string path() const { return dir.string() + "/"; }

private:
    std::filesystem::path dir;
};

// Voice-frames rendered per second with the given number of sounding voices.
void BM_SampleSynthVoices(benchmark::State& state)
{
    LoopedBank folder;
    auto bank = std::make_shared<Soundbank>();
    bank->load(folder.path(), 44100);
    MIDISampleSynth synth;
    synth.init(44100, 2);
    synth.setSoundbank(bank);
    bank->loadAllSamples();
    const auto voices = static_cast<int>(state.range(0));
    for (int v = 0; v < voices; ++v)
        synth.scheduleMIDIEvent(MIDIEvent::makeNoteOnEvent(static_cast<uint8_t>(30 + v % 90), 100), 0);
    constexpr int32_t kBlock = 256;
    std::vector<float> buffer(2 * kBlock);
    for (auto _ : state)
    {
        synth.generate(buffer.data(), kBlock);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock * voices);
}
BENCHMARK(BM_SampleSynthVoices)->Arg(1)->Arg(16)->Arg(100);

void BM_ADSRProcess(benchmark::State& state)
{
    ADSR env;
    env.setSampleRate(48000.0f);
    env.setAttackTimeSec(0.5f);
    env.setAttackCurve(0.5f);
    env.gate(true);
    std::vector<float> out(256);
    for (auto _ : state)
    {
        env.process(out.data(), 256);
        if (!env.isActive() || env.getState() == ADSR::Sustain)
        {
            env.fastRelease(0.0f);
            env.gate(true);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_ADSRProcess);
} // namespace
