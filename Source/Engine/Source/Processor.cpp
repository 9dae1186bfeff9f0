#include "Engine/Source/Processor.h"

namespace pryx
{
Processor::Processor(int64_t id, const juce::Uuid& unique, int inputCount, int outputCount)
    : processorId(id), uniqueId(unique)
{
    for (int i = 0; i < inputCount; ++i)
        inputPins.push_back(std::make_unique<ProcessorPin>(true));
    for (int i = 0; i < outputCount; ++i)
        outputPins.push_back(std::make_unique<ProcessorPin>(true));
}

ProcessorPin* Processor::GetInputPin(int index) const
{
    return index >= 0 && index < GetNumInputPins() ? inputPins[static_cast<size_t>(index)].get() : nullptr;
}

ProcessorPin* Processor::GetOutputPin(int index) const
{
    return index >= 0 && index < GetNumOutputPins() ? outputPins[static_cast<size_t>(index)].get() : nullptr;
}

int Processor::AddOutputPin()
{
    outputPins.push_back(std::make_unique<ProcessorPin>(true));
    return GetNumOutputPins() - 1;
}

std::shared_ptr<IProcessorParameter> Processor::FindParameter(const UPID& upid, bool ignoreDisplayText) const
{
    for (auto& parameter : GetParameters())
        if (parameter != nullptr && parameter->GetUPID().Equals(upid, ignoreDisplayText))
            return parameter;
    return nullptr;
}
} // namespace pryx
