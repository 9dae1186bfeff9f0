#include "Model/TrackGroup.h"

#include "Engine/Source/MixerSource.h"
#include "Model/TrackImageCache.h"
#include "Model/TrackKindSupport.h"
#include "UlvoPersistDDX.h"
#include "UlvoPersistLog.h"

#include <mutex>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Model/TrackGroup";
constexpr const char* PersistFunction = "pryx::TrackGroup::Persist";
} // namespace

TrackGroup::TrackGroup(std::shared_ptr<IProcessorGraph> graph, std::shared_ptr<ITrackServices> services)
    : Track(std::move(graph), std::move(services))
{
    SetName("Folder");
    if (auto* cache = TrackImageCache::getInstance())
        SetImage(cache->GetDefaultIcon(TrackType_Folder));
    if (GetCurrentHeight() != FolderHeight)
        SetHeight(FolderHeight, true);
    if (GetProcessorGraph() != nullptr)
    {
        CreateMixer(nullptr);
        SetSelectedAutomationParameter(mixerSource->GetVolumeParameter()->GetUPID());
    }
}

TrackGroup::TrackGroup(const TrackGroup& source, std::shared_ptr<IProcessorGraph> graph, bool copyFlag)
    : Track(source, graph),
      ITrackGroup(),
      children(source.children, this, graph != nullptr ? graph : source.GetProcessorGraph(), copyFlag),
      open(source.open)
{
    if (GetProcessorGraph() != nullptr)
    {
        CreateMixer(source.mixerSource.get());
        CopySelectedAutomationParameter(source);
        CopySends(source);
    }
}

TrackGroup::~TrackGroup()
{
    if (mixerSource != nullptr)
        if (auto graph = GetProcessorGraph())
        {
            std::scoped_lock lock(graph->GetEngineMutex());
            graph->RemoveProcessor(mixerSource->GetProcessorId());
        }
    mixerSource.reset();
}

void TrackGroup::CreateMixer(const MixerSource* templateMixer)
{
    auto graph = GetProcessorGraph();
    std::scoped_lock lock(graph->GetEngineMutex());
    mixerSource = std::make_shared<MixerSource>(*graph, graph->CreateProcessorId(), GetId());
    if (templateMixer != nullptr)
    {
        CopyMixerValues(*templateMixer, *mixerSource);
        auto from = templateMixer->GetOutputPin(0);
        auto to = mixerSource->GetOutputPin(0);
        if (from != nullptr && to != nullptr)
            *to->GetRoutingInfo() = *from->GetRoutingInfo();
    }
    mixerSource->SetName(GetName());
    graph->AddProcessor(mixerSource);
}

void TrackGroup::SetOpen(bool value)
{
    if (value == open)
        return;
    open = value;
    Broadcast(value ? static_cast<ETrackChangeHint>(5) : static_cast<ETrackChangeHint>(6));
}

std::shared_ptr<IMixerSource> TrackGroup::GetProcessor() const { return mixerSource; }
std::shared_ptr<IMixerSource> TrackGroup::GetMixerSource() const { return mixerSource; }

void TrackGroup::SetName(const juce::String& newName)
{
    Track::SetName(newName);
    if (mixerSource != nullptr)
        mixerSource->SetName(newName);
}

void TrackGroup::SetAudioFolder(const juce::String& folder)
{
    for (const auto& child : children)
        child->SetAudioFolder(folder);
}

std::shared_ptr<IProcessorParameter> TrackGroup::FindParameter(const UPID& upid, bool ignoreDisplayText) const
{
    return mixerSource != nullptr ? mixerSource->FindParameter(upid, ignoreDisplayText) : nullptr;
}

bool TrackGroup::AreAllClipsReady() const
{
    for (const auto& child : children)
        if (!child->AreAllClipsReady())
            return false;
    return true;
}

pz::Result TrackGroup::PersistGroup(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
        return pz::Result_Error;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(GetTrackPersistObject()), SourcePath, PersistFunction);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(open), SourcePath, PersistFunction);
    // A folder made without a graph has no mixer chunk to write or read.
    if (mixerSource == nullptr)
    {
        pz::Error::LogResult(pz::Result_Error, SourcePath, PersistFunction, __LINE__);
        return pz::Result_Error;
    }
    ULVO_RETURN_IF_FAILED(ddx.Xfer(mixerSource->GetPersistObject()), SourcePath, PersistFunction);
    // Also when the folder is loaded as a top-level chunk, where no exchange hooks run.
    return GroupPersistEnd(ddx);
}

pz::Result TrackGroup::GroupPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (!ddx.IsSaving() && mixerSource != nullptr)
        mixerSource->SetName(GetName());
    return pz::Result_Success;
}
} // namespace pryx
