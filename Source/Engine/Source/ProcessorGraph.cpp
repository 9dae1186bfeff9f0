#include "Engine/Source/ProcessorGraph.h"

#include "Engine/Source/Processor.h"

#include <algorithm>

namespace pryx
{
ProcessorGraph::ProcessorGraph(std::recursive_mutex& mutex) : engineMutex(mutex) {}

int64_t ProcessorGraph::CreateProcessorId()
{
    std::scoped_lock lock(engineMutex);
    return nextProcessorId++;
}

pz::Result ProcessorGraph::AddProcessor(std::shared_ptr<Processor> processor)
{
    if (processor == nullptr)
        return pz::Result_Param;
    std::scoped_lock lock(engineMutex);
    const int64_t id = processor->GetProcessorId();
    if (processors.count(id) != 0)
        return pz::Result_Duplicate;
    processors.emplace(id, std::move(processor));
    processorOrder.push_back(id);
    nextProcessorId = std::max(nextProcessorId, id + 1);
    return pz::Result_Success;
}

pz::Result ProcessorGraph::RemoveProcessor(int64_t processorId)
{
    std::scoped_lock lock(engineMutex);
    if (processors.erase(processorId) == 0)
        return pz::Result_NotFound;
    processorOrder.erase(std::remove(processorOrder.begin(), processorOrder.end(), processorId), processorOrder.end());
    std::erase_if(connections, [processorId](const Connection& c)
                  { return std::get<0>(c) == processorId || std::get<2>(c) == processorId; });
    return pz::Result_Success;
}

std::shared_ptr<Processor> ProcessorGraph::GetProcessor(int64_t processorId) const
{
    std::scoped_lock lock(engineMutex);
    const auto it = processors.find(processorId);
    return it != processors.end() ? it->second : nullptr;
}

std::vector<std::shared_ptr<Processor>> ProcessorGraph::GetProcessors() const
{
    std::scoped_lock lock(engineMutex);
    std::vector<std::shared_ptr<Processor>> result;
    result.reserve(processorOrder.size());
    for (int64_t id : processorOrder)
        result.push_back(processors.at(id));
    return result;
}

pz::Result ProcessorGraph::Connect(int64_t fromProcessor, int fromPin, int64_t toProcessor, int toPin)
{
    std::scoped_lock lock(engineMutex);
    if (processors.count(fromProcessor) == 0 || processors.count(toProcessor) == 0)
        return pz::Result_NotFound;
    if (fromProcessor == toProcessor)
        return pz::Result_Param;
    return connections.emplace(fromProcessor, fromPin, toProcessor, toPin).second ? pz::Result_Success
                                                                                   : pz::Result_Duplicate;
}

pz::Result ProcessorGraph::Disconnect(int64_t fromProcessor, int fromPin, int64_t toProcessor, int toPin)
{
    std::scoped_lock lock(engineMutex);
    return connections.erase(Connection { fromProcessor, fromPin, toProcessor, toPin }) != 0 ? pz::Result_Success
                                                                                              : pz::Result_NotFound;
}

bool ProcessorGraph::IsConnected(int64_t fromProcessor, int fromPin, int64_t toProcessor, int toPin) const
{
    std::scoped_lock lock(engineMutex);
    return connections.count(Connection { fromProcessor, fromPin, toProcessor, toPin }) != 0;
}

bool ProcessorGraph::IsOutputConnected(int64_t fromProcessor, int fromPin) const
{
    std::scoped_lock lock(engineMutex);
    return std::any_of(connections.begin(), connections.end(), [&](const Connection& c)
                       { return std::get<0>(c) == fromProcessor && std::get<1>(c) == fromPin; });
}

std::vector<int64_t> ProcessorGraph::GetDestinations(int64_t fromProcessor) const
{
    std::scoped_lock lock(engineMutex);
    std::vector<int64_t> result;
    for (const auto& c : connections)
        if (std::get<0>(c) == fromProcessor
            && std::find(result.begin(), result.end(), std::get<2>(c)) == result.end())
            result.push_back(std::get<2>(c));
    return result;
}

int64_t ProcessorGraph::GetMasterProcessorId() const
{
    std::scoped_lock lock(engineMutex);
    return masterProcessorId;
}

void ProcessorGraph::SetMasterProcessorId(int64_t processorId)
{
    std::scoped_lock lock(engineMutex);
    masterProcessorId = processorId;
}
} // namespace pryx
