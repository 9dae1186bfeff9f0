// The piano roll's and the render's queries on a clip with many notes.
#include "Model/MidiEventCollection.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int64_t Sixteenth = 240000000;

std::shared_ptr<pryx::MidiEventCollection> MakeCollection(int notes)
{
    auto c = std::make_shared<pryx::MidiEventCollection>(nullptr);
    pryx::MidiNoteList list;
    for (int i = 0; i < notes; ++i)
    {
        const int64_t start = (i / 4) * Sixteenth;
        list.push_back(std::make_shared<pryx::PryxMidiNote>(juce::Uuid::null(), double(start), double(start + Sixteenth),
                                                            1, 36 + (i * 7) % 48, 0.8f));
    }
    c->addNoteCopies(list);
    return c;
}

void NotesStartingInABlock(benchmark::State& state)
{
    const auto c = MakeCollection(static_cast<int>(state.range(0)));
    pryx::MidiNoteList out;
    out.reserve(64);
    int64_t from = 0;
    for (auto _ : state)
    {
        out.clear();
        c->getNotesStartingIn(from, from + Sixteenth / 8, out);
        benchmark::DoNotOptimize(out.data());
        from = (from + Sixteenth / 8) % (state.range(0) / 4 * Sixteenth);
    }
}
BENCHMARK(NotesStartingInABlock)->Arg(1000)->Arg(20000);

void NotesInAPianoRollView(benchmark::State& state)
{
    const auto c = MakeCollection(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(c->getNotesInRange({ 48, 72 }, { 64 * Sixteenth, 128 * Sixteenth }));
}
BENCHMARK(NotesInAPianoRollView)->Arg(1000)->Arg(20000);
} // namespace
