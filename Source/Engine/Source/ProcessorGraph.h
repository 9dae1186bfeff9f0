#pragma once

// The processor graph as far as the track model needs it today: processor ids, the processors by
// id, their connections and the master bus id. It renders nothing; the engine core replaces it.
#include "Engine/Source/IProcessorGraph.h"

#include <map>
#include <set>
#include <tuple>

namespace pryx
{
class ProcessorGraph final : public IProcessorGraph
{
public:
    // The graph uses the engine controller's lock; it must outlive the graph.
    explicit ProcessorGraph(std::recursive_mutex& engineMutex);

    std::recursive_mutex& GetEngineMutex() override { return engineMutex; }

    int64_t CreateProcessorId() override;
    pz::Result AddProcessor(std::shared_ptr<Processor> processor) override;
    pz::Result RemoveProcessor(int64_t processorId) override;
    std::shared_ptr<Processor> GetProcessor(int64_t processorId) const override;
    std::vector<std::shared_ptr<Processor>> GetProcessors() const override;

    pz::Result Connect(int64_t fromProcessor, int fromPin, int64_t toProcessor, int toPin) override;
    pz::Result Disconnect(int64_t fromProcessor, int fromPin, int64_t toProcessor, int toPin) override;
    bool IsConnected(int64_t fromProcessor, int fromPin, int64_t toProcessor, int toPin) const override;
    bool IsOutputConnected(int64_t fromProcessor, int fromPin) const override;
    std::vector<int64_t> GetDestinations(int64_t fromProcessor) const override;

    int64_t GetMasterProcessorId() const override;
    void SetMasterProcessorId(int64_t processorId) override;

private:
    using Connection = std::tuple<int64_t, int, int64_t, int>;

    std::recursive_mutex& engineMutex;
    int64_t nextProcessorId = 1;
    std::map<int64_t, std::shared_ptr<Processor>> processors;
    std::vector<int64_t> processorOrder;
    std::set<Connection> connections;
    int64_t masterProcessorId = -1;
};
} // namespace pryx
