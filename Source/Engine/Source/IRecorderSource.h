#pragma once

// The recorder of a track as the model reaches it: arm, input echo and the input route.
#include "Engine/Source/Processor.h"

namespace pryx
{
class IRecorderSource
{
public:
    virtual ~IRecorderSource() = default;

    virtual Processor& GetRecorderProcessor() = 0;

    // The "Track Arm" parameter: armed while its value is not 0.
    virtual bool IsArmed() const = 0;
    virtual void SetArmed(bool on) = 0;
    virtual std::shared_ptr<IProcessorParameter> GetArmParameter() const = 0;
    // The "Track Input Echo" parameter: mode 0 to 2.
    virtual int32_t GetInputEcho() const = 0;
    virtual void SetInputEcho(int32_t mode) = 0;
    virtual std::shared_ptr<IProcessorParameter> GetInputEchoParameter() const = 0;
    // Samples written in the current take; reset when a take starts.
    virtual int64_t GetRecordedSampleCount() const = 0;
};
} // namespace pryx
