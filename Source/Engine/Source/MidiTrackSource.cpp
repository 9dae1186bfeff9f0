#include "Engine/Source/MidiTrackSource.h"

#include "UlvoPersistLog.h"

namespace pryx
{
MidiTrackSource::MidiTrackSource(IProcessorGraph& owningGraph, int64_t processorId, const juce::Uuid& uniqueId)
    : MixerSource(owningGraph, processorId, uniqueId),
      recorder(std::make_shared<MidiRecorderSource>(owningGraph, owningGraph.CreateProcessorId(), uniqueId))
{
}

pz::Result MidiTrackSource::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    constexpr const char* sourcePath = "Source/Engine/Source/MidiTrackSource";
    constexpr const char* fn = "pryx::MidiTrackSource::Persist";
    if (version != 0)
        return pz::Result_Error;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(MixerSource::GetPersistObject()), sourcePath, fn);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(recorder.get()), sourcePath, fn);
    return pz::Result_Success;
}
} // namespace pryx
