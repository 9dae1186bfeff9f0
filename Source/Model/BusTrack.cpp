#include "Model/BusTrack.h"

#include "Engine/Source/DSPProcessor.h"
#include "Engine/Source/ProcessorChain.h"
#include "Model/IBuiltInPresetServices.h"
#include "Model/TrackImageCache.h"
#include "Model/TrackKindSupport.h"
#include "UlvoPersistLog.h"

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Model/BusTrack";
} // namespace

BusTrack::BusTrack(std::shared_ptr<IProcessorGraph> graph, std::shared_ptr<ITrackServices> services)
    : Track(graph, std::move(services))
{
    SetName("Bus");
    SetDefaultImage(*this, TrackType_Bus);
    if (graph != nullptr)
    {
        {
            std::scoped_lock lock(graph->GetEngineMutex());
            mixerSource = std::make_shared<MixerSource>(*graph, graph->CreateProcessorId(), GetId());
            graph->AddProcessor(mixerSource);
        }
        NameMixer();
        SetSelectedAutomationParameter(mixerSource->GetVolumeParameter()->GetUPID());
    }
}

BusTrack::BusTrack(std::shared_ptr<IProcessorGraph> graph, std::shared_ptr<MixerSource> mixer, std::shared_ptr<ITrackServices> services)
    : Track(graph, std::move(services)), mixerSource(std::move(mixer))
{
    SetDefaultImage(*this, TrackType_Bus);
    if (mixerSource != nullptr)
    {
        SetSelectedAutomationParameter(mixerSource->GetVolumeParameter()->GetUPID());
        NameMixer();
        master = graph != nullptr && graph->GetMasterProcessorId() == mixerSource->GetProcessorId();
    }
}

BusTrack::BusTrack(const BusTrack& other, std::shared_ptr<IProcessorGraph> graph, bool shareProcessors)
    : Track(other, graph), pz::UlvoPersist::UlvoPersistObject<BusTrack>(), master(other.master)
{
    if (shareProcessors)
    {
        mixerSource = other.mixerSource;
        processorListeners = other.processorListeners;
        return;
    }
    auto processorGraph = GetProcessorGraph();
    if (processorGraph == nullptr || other.mixerSource == nullptr)
        return;
    {
        std::scoped_lock lock(processorGraph->GetEngineMutex());
        mixerSource = std::make_shared<MixerSource>(*processorGraph, processorGraph->CreateProcessorId(), GetId());
        processorGraph->AddProcessor(mixerSource);
    }
    NameMixer();
    CopyMixerValues(*other.mixerSource, *mixerSource);
    CopySelectedAutomationParameter(other);
    CopySends(other);
}

BusTrack::~BusTrack() = default;

bool BusTrack::IsMasterBus() const
{
    auto graph = GetProcessorGraph();
    return graph != nullptr && mixerSource != nullptr && graph->GetMasterProcessorId() == mixerSource->GetProcessorId();
}

void BusTrack::SetName(const juce::String& newName)
{
    Track::SetName(newName);
    NameMixer();
}

void BusTrack::NameMixer()
{
    if (mixerSource != nullptr)
        mixerSource->SetName("Bus: " + GetName());
}

void BusTrack::AddProcessorListener(IProcessor::Listener* listener)
{
    if (mixerSource != nullptr)
        processorListeners->Add(listener);
}

void BusTrack::RemoveProcessorListener(IProcessor::Listener* listener)
{
    processorListeners->Remove(listener);
}

bool BusTrack::CanTransferWithoutMixdown(bool, bool ignoreEffects) const
{
    if (ignoreEffects)
        return true;
    if (mixerSource == nullptr)
        return false;
    const double volume = mixerSource->GetVolume();
    const double pan = mixerSource->GetPan();
    if (volume < 0.99999 || volume > 1.00001 || pan < -0.00001 || pan > 0.00001)
        return false;
    const auto chain = mixerSource->GetChain();
    if (chain == nullptr)
        return false;
    std::vector<juce::PluginDescription> presetEffects;
    if (GetBuiltInPresetServices()->GetPresetEffects(SharedReverbPreset, presetEffects) != pz::Result_Success)
        return false;
    // Latency proxies stand in for removed effects only until the transport stops: not counted.
    const auto effects = chain->GetEffects();
    if (effects.size() != presetEffects.size())
        return false;
    for (size_t i = 0; i < effects.size(); ++i)
    {
        // The catalog's identity of a plug-in: the same identifier text and the same two ids.
        const auto* effect = dynamic_cast<const DSPProcessor*>(effects[i].get());
        if (effect == nullptr || !effect->GetDescription().isDuplicateOf(presetEffects[i]))
            return false;
    }
    return true;
}

pz::Result BusTrack::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    constexpr const char* fn = "pryx::BusTrack::Persist";
    if (version != 0)
        return pz::Result_Error;

    ULVO_RETURN_IF_FAILED(ddx.Xfer(Track::GetPersistObject()), SourcePath, fn);
    // A copy made without graph and without sharing has no mixer and cannot be saved.
    ULVO_RETURN_IF_FAILED(mixerSource != nullptr ? ddx.Xfer(mixerSource->GetPersistObject()) : pz::Result_Param, SourcePath, fn);
    if (!ddx.IsSaving())
        NameMixer();
    return pz::Result_Success;
}
} // namespace pryx
