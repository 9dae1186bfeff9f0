#pragma once

// What the audio and MIDI recorders share: a processor with one input and one output pin and the
// "Track Arm" and "Track Input Echo" parameters.
#include "Engine/Source/IRecorderSource.h"

namespace pryx
{
class RecorderSource : public Processor, public IRecorderSource
{
public:
    Processor& GetRecorderProcessor() override { return *this; }

    bool IsArmed() const override { return arm->GetValue() != 0.0; }
    void SetArmed(bool on) override { arm->SetValue(on ? 1.0 : 0.0, true); }
    std::shared_ptr<IProcessorParameter> GetArmParameter() const override { return arm; }
    int32_t GetInputEcho() const override { return static_cast<int32_t>(inputEcho->GetValue()); }
    void SetInputEcho(int32_t mode) override { inputEcho->SetValue(juce::jlimit(0, 2, mode), true); }
    std::shared_ptr<IProcessorParameter> GetInputEchoParameter() const override { return inputEcho; }

    std::vector<std::shared_ptr<IProcessorParameter>> GetParameters() const override { return { arm, inputEcho }; }

protected:
    // Kind 2 addresses a parameter of a track's recorder.
    RecorderSource(int64_t processorId, const juce::Uuid& uniqueId)
        : Processor(processorId, uniqueId, 1, 1),
          arm(std::make_shared<ProcessorParameter>(UPID(2, 0, 0, -1, "Track Arm"), "Track Arm", 0.0)),
          inputEcho(std::make_shared<ProcessorParameter>(UPID(2, 1, 0, -1, "Track Input Echo"), "Track Input Echo", 0.0))
    {
    }

    std::shared_ptr<ProcessorParameter> arm, inputEcho;
};
} // namespace pryx
