// Field throughput of the persistence exchange on memory and file streams, and a whole document
// save (table, flush and replace) and open.
#include "UlvoPersistObject.h"
#include "UlvoPersistTOC.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
using namespace pz::UlvoPersist;

// One small chunk per row: the shape of regions, notes and automation nodes.
class Row final : public UlvoPersistObject<Row>
{
public:
    uint32_t GetChunkId() override { return MakeChunkId("brow"); }
    pz::Result Persist(uint16_t, UlvoPersistDDX& ddx) override
    {
        for (auto r : { ddx.Xfer(id), ddx.Xfer(position), ddx.Xfer(gain), ddx.Xfer(muted), ddx.Xfer(name) })
            if (r != pz::Result_Success)
                return r;
        return pz::Result_Success;
    }

    int64_t id = 0;
    double position = 0;
    float gain = 1.0f;
    bool muted = false;
    juce::String name = "Row name";
};

class Table final : public UlvoPersistObject<Table>
{
public:
    explicit Table(size_t count) : rows(count) {}
    uint32_t GetChunkId() override { return MakeChunkId("btab"); }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t, UlvoPersistDDX& ddx) override
    {
        uint32_t count = static_cast<uint32_t>(rows.size());
        if (auto r = ddx.Xfer(count); r != pz::Result_Success || count != rows.size())
            return pz::Result_Error;
        for (auto& row : rows)
            if (auto r = ddx.Xfer(row); r != pz::Result_Success)
                return r;
        return pz::Result_Success;
    }

    std::vector<Row> rows;
};

constexpr size_t RowCount = 10000;

void BM_SaveToMemory(benchmark::State& state)
{
    Table table(RowCount);
    uint64_t bytes = 0;
    for (auto _ : state)
    {
        UlvoMemoryStream stream;
        table.SaveObject(&stream, true);
        bytes = stream.GetBuffer().size();
        benchmark::DoNotOptimize(stream.GetBuffer().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
    state.SetItemsProcessed(static_cast<int64_t>(RowCount * 5 * state.iterations()));
}
BENCHMARK(BM_SaveToMemory);

void BM_LoadFromMemory(benchmark::State& state)
{
    Table table(RowCount);
    UlvoMemoryStream saved;
    table.SaveObject(&saved, true);
    for (auto _ : state)
    {
        saved.Seek(0);
        if (table.Load(&saved) != pz::Result_Success)
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(saved.GetBuffer().size() * state.iterations()));
    state.SetItemsProcessed(static_cast<int64_t>(RowCount * 5 * state.iterations()));
}
BENCHMARK(BM_LoadFromMemory);

juce::File BenchFile()
{
    return juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("pryx-persist-bench.bin");
}

void BM_SaveToFileStream(benchmark::State& state)
{
    Table table(RowCount);
    const auto file = BenchFile();
    uint64_t bytes = 0;
    for (auto _ : state)
    {
        UlvoFileStream stream(file, IFileStream::OpenWrite);
        table.SaveObject(&stream, true);
        stream.Tell(&bytes);
    }
    file.deleteFile();
    state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_SaveToFileStream);

void BM_DocumentSaveAndReplace(benchmark::State& state)
{
    Table table(RowCount);
    const auto file = BenchFile();
    for (auto _ : state)
    {
        pz::Result open = pz::Result_Error;
        UlvoFileStreamTOC stream(file, true, MakeChunkId("btab"), &open);
        if (open != pz::Result_Success || table.SaveObject(&stream, true) != pz::Result_Success
            || stream.Flush() != pz::Result_Success)
            state.SkipWithError("save failed");
    }
    file.deleteFile();
}
BENCHMARK(BM_DocumentSaveAndReplace)->Unit(benchmark::kMillisecond);

void BM_DocumentOpenAndLoad(benchmark::State& state)
{
    Table table(RowCount);
    const auto file = BenchFile();
    {
        pz::Result open = pz::Result_Error;
        UlvoFileStreamTOC stream(file, true, MakeChunkId("btab"), &open);
        table.SaveObject(&stream, true);
        stream.Flush();
    }
    for (auto _ : state)
    {
        pz::Result open = pz::Result_Error;
        UlvoFileStreamTOC stream(file, false, MakeChunkId("btab"), &open);
        if (open != pz::Result_Success || table.Load(&stream) != pz::Result_Success)
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(file.getSize() * state.iterations()));
    file.deleteFile();
}
BENCHMARK(BM_DocumentOpenAndLoad)->Unit(benchmark::kMillisecond);
} // namespace
