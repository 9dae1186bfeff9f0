#include <benchmark/benchmark.h>

#include <vector>

#include "resources/LZDecoder.h"
#include "resources/ResourceManager.h"

namespace
{
// Decodes every compressed built-in resource; bytes/s counts the decoded output.
void BM_LZDecodeBuiltInResources(benchmark::State& state)
{
    std::vector<const ResourceEntry*> entries;
    size_t largest = 0;
    for (const auto& [name, entry] : getResourceMap())
    {
        if (entry.encoding == 1)
        {
            entries.push_back(&entry);
            largest = std::max(largest, static_cast<size_t>(entry.originalSize));
        }
    }
    std::vector<uint8_t> out(largest);
    int64_t produced = 0;
    for (auto _ : state)
    {
        for (const ResourceEntry* e : entries)
        {
            const auto r = zb::lzDecompress(e->data, static_cast<size_t>(e->encodedSize), out.data(),
                                            static_cast<size_t>(e->originalSize));
            benchmark::DoNotOptimize(r);
            produced += static_cast<int64_t>(r.outSize);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(produced);
}
BENCHMARK(BM_LZDecodeBuiltInResources);

// The whole lookup path for the largest document, including the output allocation.
void BM_GetEffectsJson(benchmark::State& state)
{
    int64_t produced = 0;
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes;
        ResourceManager::getResourceData("effects.json", bytes);
        produced += static_cast<int64_t>(bytes.size());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(produced);
}
BENCHMARK(BM_GetEffectsJson);
} // namespace
