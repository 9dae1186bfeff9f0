#include "wav/WavReader.h"
#include "wav/WavWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace
{
// Reads a looped stretch of a stereo file that the cache holds whole (no file access per read).
void BM_CachedLoopedRead(benchmark::State& state)
{
    const auto path = (std::filesystem::temp_directory_path() / "zbwav-bench.wav").string();
    {
        WavWriter writer;
        writer.open(path, 44100, 2);
        writer.write(std::vector<float>(2 * 30000, 0.25f));
        writer.close();
    }
    WavReader reader;
    reader.openFile(path);
    std::vector<float> out(2 * static_cast<size_t>(state.range(0)));
    int32_t position = 0;
    for (auto _ : state)
    {
        reader.getAudio(position, static_cast<int32_t>(state.range(0)), out.data(), 20000, 5000, true);
        position = reader.getLastReadPosition();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    reader.close();
    std::remove(path.c_str());
}
BENCHMARK(BM_CachedLoopedRead)->Arg(256)->Arg(4096);
} // namespace
