#include "Model/Project.h"

#include "Engine/Source/IProcessorGraph.h"
#include "Engine/Source/MixerSource.h"
#include "Engine/Source/ProcessorSink.h"
#include "Engine/Source/VirtualMidiControllerProcessor.h"
#include "Model/ColourPalette.h"
#include "Model/IProjectFileParts.h"
#include "Model/TrackGroup.h"
#include "Model/TrackImageCache.h"

#include <algorithm>

namespace pryx
{
namespace
{
void SetRouteToSink(RoutingInfo& route, const Processor& sinkNode)
{
    route.SetTargetId(sinkNode.GetUniqueId());
    route.SetTargetProcessorId(sinkNode.GetProcessorId());
    route.SetChannel(0);
    route.SetTargetInputPin(0);
}
} // namespace

Project::Project(std::shared_ptr<IProcessorGraph> processorGraph, std::shared_ptr<IProjectServices> projectServices)
    : graph(std::move(processorGraph)),
      services(projectServices != nullptr ? std::move(projectServices) : GetProjectServices()),
      arrangerController(std::make_shared<Arranger::PryxArrangerController>()),
      lyricsController(std::make_shared<pz::Lyrics::PryxLyricsController>())
{
    arrangerController->Start();
    lyricsController->Start();
    if (graph == nullptr)
        return;
    std::scoped_lock lock(graph->GetEngineMutex());
    // The render root that feeds the device; its mixer part is what the project file keeps of it.
    sinkProcessorId = graph->CreateProcessorId();
    sink = graph->CreateProcessorSink(sinkProcessorId);
    sink->SetUniqueId(GetSinkUniqueId());
    sink->SetName("Sink");
    // The preview bus's mixer part, routed to the sink.
    previewProcessorId = graph->CreateProcessorId();
    previewMixer = std::make_shared<MixerSource>(*graph, previewProcessorId, juce::Uuid());
    previewMixer->SetName("Preview");
    graph->AddProcessor(previewMixer);
    SetRouteToSink(*previewMixer->GetOutputPin(0)->GetRoutingInfo(), *sink);
    ConnectPreviewBus();
    // The on-screen MIDI controller, pulled by the sink once per block.
    controllerProcessorId = graph->CreateProcessorId();
    virtualMidiController = graph->CreateVirtualMidiControllerProcessor(controllerProcessorId);
    if (virtualMidiController != nullptr && virtualMidiController->GetNumOutputPins() > 0)
    {
        SetRouteToSink(*virtualMidiController->GetOutputPin(0)->GetRoutingInfo(), *sink);
        graph->Connect(controllerProcessorId, 0, sinkProcessorId, 0, false);
    }
    ConnectMetronome();
}

void Project::ConnectMetronome()
{
    auto* parts = services->GetFileParts();
    if (graph == nullptr || sink == nullptr || parts == nullptr)
        return;
    const int64_t id = parts->GetMetronomeProcessorId();
    auto metronome = id >= 0 ? graph->GetProcessor(id) : nullptr;
    auto pin = metronome != nullptr ? metronome->GetOutputPin(0) : nullptr;
    if (pin == nullptr)
        return;
    auto route = pin->GetRoutingInfo();
    if (route->GetTargetId().isNull())
        SetRouteToSink(*route, *sink);
    ResolveRouteTarget(*route);
    const int64_t target = route->GetTargetProcessorId();
    if (target < 0 || graph->GetProcessor(target) == nullptr)
        return;
    if (target == sinkProcessorId && route->GetTargetInputPin() >= sink->GetNumInputPins())
        route->SetTargetInputPin(0);
    if (!graph->IsConnected(id, 0, target, route->GetTargetInputPin()))
        graph->Connect(id, 0, target, route->GetTargetInputPin());
}

Project::~Project()
{
    arrangerController->Stop();
    lyricsController->Stop();
    // Tracks go first, so none of them reaches a half-destroyed project through a hint.
    for (const auto& track : flatList)
        StopListening(track.get());
    StopListeningToProcessors();
    itemOwners.clear();
    idMap.clear();
    containingMap.clear();
    flatList.clear();
    if (graph != nullptr)
    {
        std::scoped_lock lock(graph->GetEngineMutex());
        if (masterSource != nullptr)
            graph->RemoveProcessor(masterProcessorId);
        if (previewMixer != nullptr)
            graph->RemoveProcessor(previewProcessorId);
        if (virtualMidiController != nullptr)
            graph->RemoveProcessor(controllerProcessorId);
        if (sink != nullptr)
            graph->RemoveProcessor(sinkProcessorId);
    }
}

std::recursive_mutex& Project::GetEngineMutex() const
{
    return graph != nullptr ? graph->GetEngineMutex() : ownMutex;
}

void Project::onNotification(const pz::Utils::Notification<ETrackChangeHint>& notification)
{
    const auto hint = static_cast<int32_t>(notification.hint);
    if (hint != 4 && hint != 30)
        Broadcast(EProjectChangeHint::TracksChanged, juce::Uuid::null());
}

void Project::ProcessorNotification(Processor&, const std::any& payload)
{
    Broadcast(EProjectChangeHint::ProcessorNotification, payload);
}

void Project::ProcessorStateChanged(Processor&)
{
    services->SetDocumentChanged(true);
}

std::shared_ptr<IPryxTrack> Project::GetOrCreateMasterBus()
{
    if (!masterBusId.isNull())
        return GetTrack(masterBusId);
    if (graph == nullptr)
        return nullptr;

    std::shared_ptr<IPryxTrack> master;
    {
        std::scoped_lock lock(graph->GetEngineMutex());
        masterProcessorId = graph->CreateProcessorId();
        graph->SetMasterProcessorId(masterProcessorId);
        masterSource = std::make_shared<MixerSource>(*graph, masterProcessorId, juce::Uuid());
        graph->AddProcessor(masterSource);
        auto route = masterSource->GetOutputPin(0)->GetRoutingInfo();
        if (sink != nullptr)
        {
            SetRouteToSink(*route, *sink);
            graph->Connect(masterProcessorId, 0, sinkProcessorId, route->GetTargetInputPin());
        }
        master = services->CreateMasterBus(graph, masterSource);
    }
    if (master == nullptr)
        return nullptr;
    master->SetName("Master");
    auto* cache = TrackImageCache::getInstance();
    master->SetImage(cache != nullptr ? cache->GetIcon(MasterIconId) : nullptr);
    masterBusId = master->GetId();
    masterSource->SetUniqueId(masterBusId);
    master->SetColours(GreyColour, GreyColour, GreyColour);
    insertTrack(master, juce::Uuid::null(), 0u, false);
    return master;
}

bool Project::IsOutputTrack(const std::shared_ptr<IPryxTrack>& track) const
{
    if (track == nullptr || masterProcessorId < 0)
        return false;
    auto mixer = track->GetMixerSource();
    return mixer != nullptr && mixer->GetMixerProcessor().GetProcessorId() == masterProcessorId;
}

void Project::SetAudioFolder(const juce::String& path)
{
    audioFolder = path;
    for (const auto& track : flatList)
        track->SetAudioFolder(path);
}

void Project::SetCurrentTrackId(const juce::Uuid& id)
{
    if (id.isNull() || HasTrack(id))
        currentTrackId = id;
}

juce::Uuid Project::GetCurrentTrackId()
{
    if (!currentTrackId.isNull() && !HasTrack(currentTrackId))
        currentTrackId = juce::Uuid::null();
    return currentTrackId;
}

pz::Result Project::AddItemOwner(const juce::Uuid& itemId, const juce::Uuid& trackId)
{
    return itemOwners.try_emplace(itemId, trackId).second ? pz::Result_Success : pz::Result_Duplicate;
}

pz::Result Project::RemoveItemOwner(const juce::Uuid& itemId)
{
    return itemOwners.erase(itemId) != 0 ? pz::Result_Success : pz::Result_NotFound;
}

juce::Uuid Project::GetTrackIdOfItem(const juce::Uuid& itemId) const
{
    const auto it = itemOwners.find(itemId);
    return it != itemOwners.end() ? it->second : juce::Uuid::null();
}

pz::Result Project::CollectItemIds(std::set<juce::Uuid>& ids) const
{
    for (const auto& [item, track] : itemOwners)
        ids.insert(item);
    return pz::Result_Success;
}

void Project::ApplyAttributesRecord(ProjectAttributes* target, std::unique_ptr<ProjectAttributesRecord> record)
{
    if (target == nullptr || record == nullptr)
        return;
    target->SetName(record->name.toStdString());
    target->SetAuthorName(record->authorName.toStdString());
    target->SetGenre(record->genre.toStdString());
    target->SetIconPath(record->iconPath.getFullPathName().toStdString());
    target->SetImageChoice(record->imageChoice);
    target->SetAlbum(record->album.toStdString());
    target->SetDescription(record->description.toStdString());
    target->SetStatus(record->status.toStdString());
    std::set<std::string> tags;
    for (const auto& tag : record->tags)
        tags.insert(tag.toStdString());
    target->SetTags(tags);
    if (target == &attributes)
        services->AttributesChanged();
}

void Project::SetLaneViewMode(int32_t mode)
{
    attributes.SetLaneViewMode(mode);
    Broadcast(EProjectChangeHint::LaneViewModeChanged, mode);
}

int32_t Project::GetLaneViewMode() const { return attributes.GetLaneViewMode(); }

void Project::SetViewMode2(int32_t mode)
{
    attributes.SetViewMode2(mode);
    Broadcast(EProjectChangeHint::ViewMode2Changed, mode);
}

int32_t Project::GetViewMode2() const { return attributes.GetViewMode2(); }

void Project::SetDuration(const Time& duration)
{
    const Time& stored = attributes.GetDuration();
    // A micro-tick value compares its raw bits whatever the stored kind; others compare as doubles.
    const bool same = duration.GetKind() == Time::UTicks ? duration.GetBits() == stored.GetBits()
                                                         : duration.GetValue() == stored.GetValue();
    if (same)
        return;
    attributes.SetDurationValue(duration);
    BroadcastBlocking(EProjectChangeHint::DurationChanged, duration);
}

Time Project::GetDuration() const { return attributes.GetDuration(); }

GridMode Project::GetGridMode(int32_t key) const { return attributes.GetGridMode(key); }

void Project::SetGridMode(int32_t key, const GridMode& mode)
{
    attributes.SetGridMode(key, mode);
    Broadcast(EProjectChangeHint::GridModeChanged, std::pair<int32_t, GridMode> { key, mode });
}
} // namespace pryx
