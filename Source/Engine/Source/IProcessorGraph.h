#pragma once

// The processing graph a project's processors live in, as the model sees it.
#include "PryxShared/Utils/Result.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace pryx
{
class Processor;

class IProcessorGraph
{
public:
    virtual ~IProcessorGraph() = default;

    // The engine's recursive lock; hold it for every change of processors or connections.
    virtual std::recursive_mutex& GetEngineMutex() = 0;

    virtual int64_t CreateProcessorId() = 0;
    virtual pz::Result AddProcessor(std::shared_ptr<Processor> processor) = 0;
    virtual pz::Result RemoveProcessor(int64_t processorId) = 0;
    virtual std::shared_ptr<Processor> GetProcessor(int64_t processorId) const = 0;
    // In the order they were added.
    virtual std::vector<std::shared_ptr<Processor>> GetProcessors() const = 0;

    virtual pz::Result Connect(int64_t fromProcessor, int fromPin, int64_t toProcessor, int toPin) = 0;
    virtual pz::Result Disconnect(int64_t fromProcessor, int fromPin, int64_t toProcessor, int toPin) = 0;
    virtual bool IsConnected(int64_t fromProcessor, int fromPin, int64_t toProcessor, int toPin) const = 0;
    // Whether output pin fromPin of fromProcessor has at least one connection.
    virtual bool IsOutputConnected(int64_t fromProcessor, int fromPin) const = 0;
    // Processors that the outputs of fromProcessor feed directly.
    virtual std::vector<int64_t> GetDestinations(int64_t fromProcessor) const = 0;

    virtual int64_t GetMasterProcessorId() const = 0;
    virtual void SetMasterProcessorId(int64_t processorId) = 0;
};
} // namespace pryx
