#include "Commands/GlobalCommandDelegator.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
class BenchTarget : public juce::Component, public pryx::PryxCommandTargetBase
{
public:
    explicit BenchTarget(std::vector<juce::CommandID> ids) : commandIds(std::move(ids)) {}
    void getAllCommands(juce::Array<juce::CommandID>& commands) override
    {
        for (auto id : commandIds)
            commands.add(id);
    }
    void getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo&) override {}
    bool perform(const InvocationInfo&) override { return true; }

private:
    std::vector<juce::CommandID> commandIds;
};

// Several focus-scoped targets sharing the edit ids, and a focused component deep below the last one.
void FindTargetForCommand(benchmark::State& state)
{
    // Per run, not static: JUCE must shut down before the program's static tables are destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    const auto targetCount = static_cast<int>(state.range(0));
    const auto depth = static_cast<int>(state.range(1));
    const std::vector<juce::CommandID> editIds { 16, 17, 18, 20, 25, 135 };

    juce::Component root;
    std::vector<std::unique_ptr<BenchTarget>> targets;
    pryx::GlobalCommandDelegator delegator;
    for (int i = 0; i < targetCount; ++i)
    {
        targets.push_back(std::make_unique<BenchTarget>(editIds));
        root.addChildComponent(*targets.back());
        delegator.RegisterTarget(targets.back()->GetWeakReference());
    }

    std::vector<std::unique_ptr<juce::Component>> chain;
    juce::Component* parent = targets.back().get();
    for (int i = 0; i < depth; ++i)
    {
        chain.push_back(std::make_unique<juce::Component>());
        parent->addChildComponent(*chain.back());
        parent = chain.back().get();
    }
    juce::Component* focused = parent;

    for (auto _ : state)
        benchmark::DoNotOptimize(delegator.FindTargetForCommand(17, focused).get());
}
BENCHMARK(FindTargetForCommand)->Args({ 2, 4 })->Args({ 8, 16 })->Args({ 32, 32 })->Args({ 64, 64 });

// A single target answers without any focus walk.
void FindSingleTarget(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    BenchTarget target({ 7 });
    pryx::GlobalCommandDelegator delegator;
    delegator.RegisterTarget(target.GetWeakReference());
    for (auto _ : state)
        benchmark::DoNotOptimize(delegator.FindTargetForCommand(7, nullptr).get());
}
BENCHMARK(FindSingleTarget);
} // namespace
