#include "Engine/Source/AudioTrackSource.h"

#include "Engine/Source/IProcessorGraph.h"
#include "UlvoPersistLog.h"

namespace pryx
{
AudioTrackSource::AudioTrackSource(IEngineController& engineController, int64_t processorId)
    : MixerSource(1, 1, engineController), clipSource(engineController)
{
    SetTrackSource(true);
    SetId(processorId);
    WireClipSource();
}

AudioTrackSource::AudioTrackSource(const AudioTrackSource& source, bool shareChainMembers)
    : MixerSource(source, shareChainMembers),
      pz::UlvoPersist::UlvoPersistObject<AudioTrackSource>(),
      clipSource(*source.GetEngineController())
{
    clipSource.SetName(source.clipSource.GetName());
    SetTrackSource(true);
    WireClipSource();
}

AudioTrackSource::AudioTrackSource(IProcessorGraph& graph, int64_t processorId, const juce::Uuid& uniqueId)
    : MixerSource(graph, processorId, uniqueId), clipSource(*graph.GetEngineController())
{
    SetTrackSource(true);
    WireClipSource();
}

AudioTrackSource::~AudioTrackSource()
{
    clipSource.Disconnect(this, 0, false, 0);
    if (auto input = GetInputPin(0))
        input->Disconnect(&clipSource, 0);
}

void AudioTrackSource::WireClipSource()
{
    // Not through the graph: the clip source is the track source's own and never rewired.
    clipSource.Connect(this, 0, false, 0);
    if (auto input = GetInputPin(0))
        input->Connect(&clipSource, 0);
}

pz::Result AudioTrackSource::Initialize()
{
    MixerSource::Initialize();
    clipSource.Initialize();
    return pz::Result_Success;
}

pz::Result AudioTrackSource::Uninitialize()
{
    MixerSource::Uninitialize();
    clipSource.Uninitialize();
    return pz::Result_Success;
}

pz::Result AudioTrackSource::SetAudioSetup(const AudioSetup& setup)
{
    if (setup != GetAudioSetup())
        if (const pz::Result r = Processor::SetAudioSetup(setup); r != pz::Result_Success)
            return r;
    clipSource.SetAudioSetup(setup);
    return pz::Result_Success;
}

pz::Result AudioTrackSource::ResetMixerParameters()
{
    auto main = GetOutputPin(0);
    if (GetChain() == nullptr || main == nullptr)
        return pz::Result_Error;
    main->GetMixerParameters().ResetToDefaults();
    return pz::Result_Success;
}

pz::Result AudioTrackSource::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
        return pz::Result_Error;
    return ddx.Xfer(MixerSource::GetPersistObject());
}
} // namespace pryx
