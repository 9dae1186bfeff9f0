#include "Engine/Source/AudioRecorderSource.h"

#include "Includes/UlvoPersistTools.h"
#include "UlvoPersistLog.h"

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Engine/Source/AudioRecorderSource";
} // namespace

AudioRecorderSource::AudioRecorderSource(int64_t processorId, const juce::Uuid& uniqueId) : RecorderSource(processorId, uniqueId)
{
}

pz::Result AudioRecorderSource::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    constexpr const char* fn = "pryx::AudioRecorderSource::Persist";
    if (version != 0)
        return pz::Result_Error;

    bool armed = IsArmed();
    int32_t echo = GetInputEcho();
    ULVO_RETURN_IF_FAILED(ddx.Xfer(armed), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(echo), SourcePath, fn);
    if (!ddx.IsSaving())
    {
        if (echo < 0 || echo > 2)
        {
            pz::Error::LogResult(pz::Result_OutOfRange, SourcePath, fn, __LINE__);
            return pz::Result_OutOfRange;
        }
        arm->SetValue(armed ? 1.0 : 0.0, false);
        inputEcho->SetValue(echo, false);
    }

    // The input route of pin 0.
    auto routing = GetInputPin(0)->GetRoutingInfo();
    juce::Uuid targetId = routing->GetTargetId();
    int64_t targetProcessor = routing->GetTargetProcessorId();
    int32_t channel = routing->GetChannel();
    bool mono = routing->IsMono();
    ULVO_RETURN_IF_FAILED(PersistUuid(targetId, ddx), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(targetProcessor), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(channel), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(mono), SourcePath, fn);
    if (!ddx.IsSaving())
    {
        routing->SetTargetId(targetId);
        routing->SetTargetProcessorId(targetProcessor);
        routing->SetChannel(channel);
        routing->SetMono(mono);
    }
    return pz::Result_Success;
}
} // namespace pryx
