// The undo history at its limits (1000 actions, 50 transactions kept) and the note selection's
// change detection on a large clip.
//   BM_UndoPerformAtActionLimit: one more one-action transaction on a full history (drops the oldest).
//   BM_UndoPerformAtTransactionLimit: one more action into 50 transactions of 30 actions each.
//   BM_UndoRedoStep: an undo and a redo of one 30-action transaction.
//   BM_SelectNotesUnchanged / BM_SelectNotesChanged: SelectNotes of 10,000 notes in Replace mode,
//   once with the same notes (no change, no hint) and once alternating between two halves.
#include "Controller/Selection/SelectionServices.h"
#include "Controller/SelectionController.h"
#include "Controller/Undo/PryxUndoManager.h"
#include "Model/PryxMidiEvent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

namespace
{
using namespace pryx;

// Changes nothing; each perform and undo succeeds, as a cheap model edit would.
class Touch final : public PryxUndoable<int>
{
public:
    explicit Touch(int& counter) : count(counter) {}
    bool perform() override { return ++count != 0; }
    bool undo() override
    {
        --count;
        return true;
    }

private:
    int& count;
};

void Fill(PryxUndoManager& undo, int& counter, int transactions, int actionsEach)
{
    for (int t = 0; t < transactions; ++t)
    {
        undo.beginNewTransaction("Edit");
        for (int a = 0; a < actionsEach; ++a)
            undo.perform(new Touch(counter));
    }
}

void BM_UndoPerformAtActionLimit(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    PryxUndoManager undo;
    int counter = 0;
    Fill(undo, counter, 1000, 1);
    for (auto _ : state)
    {
        undo.beginNewTransaction("Edit");
        benchmark::DoNotOptimize(undo.perform(new Touch(counter)));
    }
    undo.clearUndoHistory();
}
BENCHMARK(BM_UndoPerformAtActionLimit);

void BM_UndoPerformAtTransactionLimit(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    PryxUndoManager undo;
    int counter = 0;
    Fill(undo, counter, 50, 30);
    int inTransaction = 0;
    for (auto _ : state)
    {
        // Every 30th action opens a new transaction, which drops the oldest of the 50.
        if (inTransaction++ % 30 == 0)
            undo.beginNewTransaction("Edit");
        benchmark::DoNotOptimize(undo.perform(new Touch(counter)));
    }
    undo.clearUndoHistory();
}
BENCHMARK(BM_UndoPerformAtTransactionLimit);

void BM_UndoRedoStep(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    PryxUndoManager undo;
    int counter = 0;
    Fill(undo, counter, 50, 30);
    std::atomic<bool> editFlag { false };
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(PerformUndoStep(undo, &editFlag, false));
        benchmark::DoNotOptimize(PerformUndoStep(undo, &editFlag, true));
    }
    undo.clearUndoHistory();
}
BENCHMARK(BM_UndoRedoStep);

class NoServices final : public ISelectionServices
{
public:
    TrackController* GetTrackController() const override { return nullptr; }
    ClipController* GetClipController() const override { return nullptr; }
    void SetCurrentTrack(const juce::Uuid&) override {}
    juce::Uuid GetProjectTrackId() const override { return juce::Uuid::null(); }
};

SelectionController::Notes MakeNotes(const juce::Uuid& clipId, int count)
{
    SelectionController::Notes notes;
    notes.reserve(static_cast<size_t>(count));
    constexpr double Sixteenth = 240.0 * 1000000.0;
    for (int i = 0; i < count; ++i)
        notes.push_back(std::make_shared<PryxMidiNote>(clipId, i * Sixteenth, (i + 1) * Sixteenth, 1, 36 + i % 60, 0.8f));
    return notes;
}

void BM_SelectNotesUnchanged(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    NoServices services;
    SelectionController selection { services };
    const juce::Uuid clipId;
    const auto notes = MakeNotes(clipId, static_cast<int>(state.range(0)));
    selection.SelectNotes(clipId, notes, ESelectionMode_Replace);
    for (auto _ : state)
        selection.SelectNotes(clipId, notes, ESelectionMode_Replace);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SelectNotesUnchanged)->Arg(10000);

void BM_SelectNotesChanged(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    NoServices services;
    SelectionController selection { services };
    const juce::Uuid clipId;
    const auto all = MakeNotes(clipId, static_cast<int>(state.range(0)));
    const SelectionController::Notes first(all.begin(), all.begin() + static_cast<long>(all.size() / 2));
    const SelectionController::Notes second(all.begin() + static_cast<long>(all.size() / 2), all.end());
    bool flip = false;
    for (auto _ : state)
    {
        selection.SelectNotes(clipId, flip ? first : second, ESelectionMode_Replace);
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) / 2);
}
BENCHMARK(BM_SelectNotesChanged)->Arg(10000);
} // namespace
