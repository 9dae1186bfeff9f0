#include "graph/Connectors.h"
#include "graph/TerminalNode.h"
#include "transport/Transport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
class BenchTerminal : public TerminalNode
{
public:
    BenchTerminal() : TerminalNode(2) {}
    int32_t getSampleRate() override { return 48000; }
    bool isRealTime() override { return true; }
    bool isPlaying() override { return true; }
};

class Tone : public Node
{
public:
    Tone() { createAudioOutput(2); }
    void process(int32_t) override
    {
        for (auto& v : audioOutput->getBuffer())
            v = 0.1f;
    }
};

// A chain of connectors and meters under a playing transport, rendered in device-sized blocks.
void BM_RenderChain(benchmark::State& state)
{
    auto terminal = std::make_shared<BenchTerminal>();
    Transport transport(terminal->getClockSource());
    transport.play();
    auto source = std::make_shared<Tone>();
    std::vector<std::shared_ptr<Node>> chain;
    std::shared_ptr<Node> previous = source;
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        std::shared_ptr<Node> next = (i % 2 == 0) ? std::shared_ptr<Node>(std::make_shared<AudioConnector>(2))
                                                  : std::shared_ptr<Node>(std::make_shared<LevelMeter>(2));
        previous->connect(next);
        chain.push_back(next);
        previous = next;
    }
    previous->connect(terminal);
    std::vector<float> out(2 * 441);
    for (auto _ : state)
    {
        terminal->process(out.data(), 441);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 441);
}
BENCHMARK(BM_RenderChain)->Arg(1)->Arg(16)->Arg(64);
} // namespace
