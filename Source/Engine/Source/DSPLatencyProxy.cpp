#include "Engine/Source/DSPLatencyProxy.h"

namespace pryx
{
DSPLatencyProxy::DSPLatencyProxy(const std::shared_ptr<DSPProcessor>& removed, const juce::Uuid& standsForId)
    : DSPProcessor(*removed->GetEngineController()), standsFor(standsForId)
{
    // What the removed processor's FIFO held was already due; what it still owes is its latency.
    if (removed->HasSampleFifo())
        removed->GetSampleFifo().Clear();
    removed->FlushLatency();
    removed->FlushTail();
    const auto& pending = removed->DrainSampleFifo();
    if (pending.getNumChannels() > 0)
        WriteToSampleFifo(pending);
}

int32_t DSPLatencyProxy::GetLatency() const
{
    const auto* fifo = FindSampleFifo();
    return fifo != nullptr ? int32_t(fifo->GetNumAvailable()) : 0;
}

pz::Result DSPLatencyProxy::Process(const BufferTimes&, RenderFlags& flags, juce::AudioBuffer<float>& buffer)
{
    if ((flags & RenderFlag::Render) == 0)
        return pz::Result_Success;
    WriteToSampleFifo(buffer);
    // Always enough after the write; a failure leaves the block as it came.
    ReadFromSampleFifo(buffer, buffer.getNumSamples());
    return pz::Result_Success;
}
} // namespace pryx
