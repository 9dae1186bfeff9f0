#include "Commands/MainCommandTarget.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace pryx::Commands;

// Controller answers as cheap as possible: the figure is the table's own cost.
class IdleHost : public IMainCommandHost
{
public:
    bool IsRecording() const override { return false; }
    bool IsRunning() const override { return false; }
    bool IsOfflineRendering() const override { return false; }
    bool IsDocumentBusy() const override { return false; }
    bool HasSelection(int32_t) const override { return true; }
    bool IsSingleTrackOnlySelected() const override { return false; }
    bool IsOn(juce::CommandID) const override { return true; }
    bool Allows(juce::CommandID) const override { return true; }
    bool CanPerform(juce::CommandID) const override { return true; }
    bool Perform(juce::CommandID, const juce::ApplicationCommandTarget::InvocationInfo&, const juce::Uuid&) override { return true; }
    int GetAccountState() const override { return 1; }
    juce::String GetUserName() const override { return "user"; }
    pryx::PryxCommandManager* GetCommandManager() override { return nullptr; }
    juce::UndoManager* GetUndoManager() override { return &undo; }
    pryx::TrackController* GetTrackController() override { return nullptr; }
    pryx::SelectionController* GetSelectionController() override { return nullptr; }
    std::atomic<bool>* GetStopOnDropoutPermission() override { return nullptr; }
    std::optional<TransportPositions> GetTransportPositions() const override { return TransportPositions {}; }
    void Locate(int64_t) override {}
    void StorePlayStartAsLastSet() override {}

    juce::UndoManager undo;
};

// What a menu bar refresh or a key press lookup pays: the information of every listed command.
void MainCommandInfoForAll(benchmark::State& state)
{
    IdleHost host;
    MainCommandTarget target(host, nullptr, {}, juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("no-themes"));
    for (auto _ : state)
    {
        for (const auto id : MainCommandList())
        {
            juce::ApplicationCommandInfo info(id);
            target.getCommandInfo(id, info);
            benchmark::DoNotOptimize(info.flags);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(MainCommandList().size()));
}
BENCHMARK(MainCommandInfoForAll)->Unit(benchmark::kMicrosecond);
} // namespace
