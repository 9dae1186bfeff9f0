#pragma once

// The pieces every processor of the processing graph is made of: parameters, routing and pins.
// Only what the track model uses today; the processing itself comes with the engine core.
#include "Engine/Source/ProcessorParameter.h"
#include "Engine/Source/ProcessorPin.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace pryx
{
class Processor
{
public:
    Processor(int64_t processorId, const juce::Uuid& uniqueId, int inputPins, int outputPins);
    virtual ~Processor() = default;

    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;

    int64_t GetProcessorId() const noexcept { return processorId; }
    const juce::Uuid& GetUniqueId() const noexcept { return uniqueId; }
    void SetUniqueId(const juce::Uuid& id) { uniqueId = id; }
    const juce::String& GetName() const noexcept { return name; }
    void SetName(const juce::String& newName) { name = newName; }

    int GetNumInputPins() const noexcept { return static_cast<int>(inputPins.size()); }
    int GetNumOutputPins() const noexcept { return static_cast<int>(outputPins.size()); }
    ProcessorPin* GetInputPin(int index) const;
    ProcessorPin* GetOutputPin(int index) const;

    // Its own automatable parameters.
    virtual std::vector<std::shared_ptr<IProcessorParameter>> GetParameters() const { return {}; }
    std::shared_ptr<IProcessorParameter> FindParameter(const UPID& upid, bool ignoreDisplayText) const;
    // Applies parameter changes that are still pending; the stand-in applies them at once.
    virtual void FlushParameterChanges() {}

protected:
    // Adds an output pin with routing and answers its index.
    int AddOutputPin();

private:
    const int64_t processorId;
    juce::Uuid uniqueId;
    juce::String name;
    std::vector<std::unique_ptr<ProcessorPin>> inputPins;
    std::vector<std::unique_ptr<ProcessorPin>> outputPins;
};
} // namespace pryx
