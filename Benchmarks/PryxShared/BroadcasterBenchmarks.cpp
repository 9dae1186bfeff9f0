// Cost of a broadcast to direct listeners, and throughput of deliveries posted to the message thread.
#include "PryxShared/Utils/Broadcaster.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace
{
enum class EBenchHint : int32_t { Changed = 0 };

class Source : public pz::Utils::Broadcaster<EBenchHint>
{
};

class Counter : public pz::Utils::Listener<EBenchHint>
{
public:
    explicit Counter(int kind) : pz::Utils::Listener<EBenchHint>(kind) {}
    int64_t count = 0;

private:
    void onNotification(const pz::Utils::Notification<EBenchHint>& n) override
    {
        benchmark::DoNotOptimize(n.data.has_value());
        ++count;
    }
};

void BM_BroadcastToDirectListeners(benchmark::State& state)
{
    Source source;
    std::vector<std::unique_ptr<Counter>> listeners;
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        listeners.push_back(std::make_unique<Counter>(pz::Utils::ListenerBase::DeliveryDirect));
        listeners.back()->StartListening(&source);
    }
    const std::any payload = 7;
    for (auto _ : state)
        source.Broadcast(EBenchHint::Changed, payload);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BroadcastToDirectListeners)->Arg(1)->Arg(10)->Arg(100);

// Posts a batch of detached broadcasts to one message-thread listener and runs the message loop
// until every one has arrived.
void BM_PostedDeliveryThroughput(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui; // this thread becomes the message thread
    auto* messages = juce::MessageManager::getInstance();
    Source source;
    Counter listener(pz::Utils::ListenerBase::DeliveryMessageThread);
    listener.StartListening(&source);
    const int64_t batch = state.range(0);
    const std::any payload = 7;

    for (auto _ : state)
    {
        const auto target = listener.count + batch;
        for (int64_t i = 0; i < batch; ++i)
            source.BroadcastDetached(EBenchHint::Changed, payload);
        while (listener.count < target)
            messages->runDispatchLoopUntil(1);
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PostedDeliveryThroughput)->Arg(1000)->Unit(benchmark::kMillisecond);
} // namespace
