#include "Engine/Source/MidiRecorderSource.h"

#include "UlvoPersistLog.h"

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Engine/Source/MidiRecorderSource";
} // namespace

MidiRecorderSource::MidiRecorderSource(IProcessorGraph& graph, int64_t processorId, const juce::Uuid& uniqueId)
    : RecorderSource(graph, processorId, uniqueId, MidiKind)
{
}

pz::Result MidiRecorderSource::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    constexpr const char* fn = "pryx::MidiRecorderSource::Persist";
    if (version != 0)
        return pz::Result_Error;

    bool armed = IsArmed();
    int32_t echo = GetInputEcho();
    bool routingFlag = inputRoutingFlag;
    int32_t routingValue = inputRoutingValue;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(armed), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(echo), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(routingFlag), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(routingValue), SourcePath, fn);
    if (ddx.IsSaving())
        return pz::Result_Success;

    if (echo < 0 || echo > 2)
        ULVO_RETURN_IF_FAILED(pz::Result_OutOfRange, SourcePath, fn);
    armParameter->SetValue(armed ? 1.0 : 0.0, false);
    inputEchoParameter->SetValue(echo, false);
    SetInputRouting(routingFlag, routingValue);
    return pz::Result_Success;
}
} // namespace pryx
