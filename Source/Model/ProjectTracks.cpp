// Creating, inserting, removing and moving tracks of a project.
#include "Model/Project.h"

#include "Engine/Source/IProcessorGraph.h"
#include "Engine/Source/MixerSource.h"
#include "Model/AudioTrack.h"
#include "Model/BusTrack.h"
#include "Model/ColourPalette.h"
#include "Model/MidiTrack.h"
#include "Model/TrackGroup.h"

#include <stdexcept>

namespace pryx
{
namespace
{
float Saturation(uint32_t argb)
{
    const uint8_t r = static_cast<uint8_t>(argb >> 16), g = static_cast<uint8_t>(argb >> 8), b = static_cast<uint8_t>(argb);
    const uint8_t hi = std::max({ r, g, b }), lo = std::min({ r, g, b });
    return hi == 0 ? 0.0f : static_cast<float>(hi - lo) / static_cast<float>(hi);
}
} // namespace

const std::vector<uint32_t>& Project::GetTrackColourOrder()
{
    static const std::vector<uint32_t> order = []
    {
        std::vector<uint32_t> palette;
        FillDefaultColourPalette(palette);
        std::vector<uint32_t> result;
        const size_t size = palette.size();
        // Runs of stride 12, each starting 4 further on, until the order is as long as the palette.
        for (size_t start = 0; result.size() < size; start += 4)
            for (size_t position = start; position < size && result.size() < size; position += 12)
                result.push_back(palette[position % size]);
        return result;
    }();
    return order;
}

void Project::AssignTrackColour(const std::shared_ptr<IPryxTrack>& track)
{
    const auto& order = GetTrackColourOrder();
    if (track == nullptr || order.empty())
        return;
    uint32_t colour = GreyColour;
    // Greys are never handed out; the order holds colours, so the walk ends within one round.
    for (size_t tries = 0; tries < order.size(); ++tries)
    {
        colour = order[static_cast<size_t>(colourCursor)];
        colourCursor = (colourCursor + 1) % static_cast<int32_t>(order.size());
        if (Saturation(colour) != 0.0f)
            break;
    }
    track->SetColours(colour, GreyColour, colour);
}

void Project::CollectTrackForTemplate(TemplateRequest& request) const
{
    auto track = GetTrack(request.trackId);
    if (track == nullptr)
        return;
    std::shared_ptr<IPryxTrack> copy;
    if (auto* audio = dynamic_cast<const AudioTrack*>(track.get()))
        copy = std::make_shared<AudioTrack>(*audio, request.graph, request.shareProcessors, request.copyClips);
    else if (auto* midi = dynamic_cast<const MidiTrack*>(track.get()))
        copy = std::make_shared<MidiTrack>(*midi, request.graph, request.shareProcessors, request.copyClips);
    else if (auto* bus = dynamic_cast<const BusTrack*>(track.get()))
        copy = std::make_shared<BusTrack>(*bus, request.graph, request.shareProcessors);
    else if (auto* folder = dynamic_cast<const TrackGroup*>(track.get()))
        copy = std::make_shared<TrackGroup>(*folder, request.graph, request.shareProcessors);
    if (copy != nullptr)
        request.tracks.push_back(std::move(copy));
}

std::shared_ptr<IPryxTrack> Project::CreateTrack(int32_t kind, const juce::Uuid& parentId, const juce::Uuid& trackId)
{
    std::shared_ptr<IPryxTrack> track;
    switch (kind)
    {
        case TrackType_Folder:
            track = std::make_shared<TrackGroup>(graph);
            break;
        case TrackType_Audio:
        case TrackType_Instrument:
        case TrackType_Bus:
            track = services->CreateTrack(kind, graph);
            break;
        default:
            return nullptr;
    }
    if (track == nullptr)
        return nullptr;
    if (kind == TrackType_Audio)
        track->SetAudioFolder(audioFolder);
    if (!trackId.isNull())
    {
        track->SetId(trackId);
        if (auto mixer = track->GetMixerSource())
            mixer->GetMixerProcessor().SetUniqueId(trackId);
    }
    if (auto route = track->GetOutputRoutingInfo())
    {
        route->SetTargetInputPin(kind == TrackType_Bus ? 1 : 0);
        route->SetTargetId(!parentId.isNull() ? parentId : masterBusId);
    }
    if (!parentId.isNull())
    {
        if (auto parent = GetTrack(parentId); parent != nullptr && parent->IsFolder())
        {
            const uint32_t colour = parent->GetColour(0);
            track->SetColours(colour, GreyColour, colour);
        }
    }
    else
    {
        AssignTrackColour(track);
    }
    return track;
}

std::shared_ptr<IPryxTrack> Project::insertTrack(int32_t kind, const juce::Uuid& parentId, const juce::Uuid& trackId, std::optional<uint32_t> position)
{
    auto track = CreateTrack(kind, parentId, trackId);
    if (track == nullptr)
        throw std::runtime_error("pryx::Project::insertTrack: Failed to create a new track object.");
    // A parent that is not a folder of the project takes nothing; the caller gets no track.
    if (insertTrack(track, parentId, position, true) != pz::Result_Success)
        return nullptr;
    return track;
}

std::shared_ptr<IPryxTrack> Project::insertTrack(int32_t kind, const juce::Uuid& parentId, const juce::Uuid& trackId)
{
    return insertTrack(kind, parentId, trackId, std::nullopt);
}

std::shared_ptr<IPryxTrack> Project::insertTrack(int32_t kind, uint32_t position, const juce::Uuid& parentId)
{
    return insertTrack(kind, parentId, juce::Uuid::null(), position);
}

pz::Result Project::insertTrack(std::shared_ptr<IPryxTrack> track)
{
    if (track == nullptr)
        return pz::Result_Error;
    const juce::Uuid parentId = track->GetParentId();
    return insertTrack(std::move(track), parentId, std::nullopt, true);
}

pz::Result Project::insertTrack(std::shared_ptr<IPryxTrack> track, uint32_t position, bool connectOutput)
{
    if (track == nullptr)
        return pz::Result_Error;
    const juce::Uuid parentId = track->GetParentId();
    return insertTrack(std::move(track), parentId, position, connectOutput);
}

TrackCollection* Project::GetCollectionOf(const juce::Uuid& parentId)
{
    if (parentId.isNull())
        return &rootCollection;
    auto folder = GetTrackGroup(parentId);
    return folder != nullptr ? &folder->GetChildren() : nullptr;
}

void Project::RouteToParent(IPryxTrack& track, const juce::Uuid& parentId)
{
    auto route = track.GetOutputRoutingInfo();
    auto parent = GetTrack(parentId);
    if (route == nullptr || parent == nullptr)
        return;
    if (auto parentRoute = parent->GetOutputRoutingInfo())
        route->SetTargetProcessorId(parentRoute->GetTargetProcessorId());
    route->SetTargetId(parentId);
    if (track.IsBusTrack() && !track.IsMasterBus())
        route->SetTargetInputPin(0);
}

void Project::RegisterSubtree(TrackGroup& folder)
{
    const auto& children = folder.GetChildren();
    for (uint32_t i = 0; i < children.size(); ++i)
    {
        const auto& child = children[i];
        const uint32_t position = GetFlatInsertIndex(folder.GetId(), i);
        if (auto route = child->GetOutputRoutingInfo())
        {
            route->SetTargetId(folder.GetId());
            route->SetTargetProcessorId(GetTrackProcessorId(folder));
        }
        AddToIndex(child, &folder.GetChildren(), position);
        if (auto* inner = dynamic_cast<TrackGroup*>(child.get()))
            RegisterSubtree(*inner);
    }
}

pz::Result Project::insertTrack(std::shared_ptr<IPryxTrack> track, const juce::Uuid& parentId, std::optional<uint32_t> position, bool connectOutput)
{
    if (track == nullptr)
        return pz::Result_Error;
    auto* collection = GetCollectionOf(parentId);
    if (collection == nullptr)
        return pz::Result_Error;
    const uint32_t size = static_cast<uint32_t>(collection->size());
    const uint32_t insertAt = position.has_value() && *position <= size ? *position : size;
    const uint32_t flatPosition = GetFlatInsertIndex(parentId, insertAt);

    std::scoped_lock lock(GetEngineMutex());
    AddToIndex(track, collection, flatPosition);
    auto* folder = dynamic_cast<TrackGroup*>(track.get());
    if (folder != nullptr && !folder->GetChildren().empty())
        RegisterSubtree(*folder);
    collection->Insert(track, insertAt);
    if (connectOutput)
    {
        if (!parentId.isNull())
            RouteToParent(*track, parentId);
        attachToGraph(track);
    }
    NumberTracks();
    if (folder != nullptr)
        for (const auto& child : folder->GetChildren())
        {
            StartListening(child.get());
            BroadcastBlocking(EProjectChangeHint::TrackAdded, child->GetId());
        }
    StartListening(track.get());
    BroadcastBlocking(EProjectChangeHint::TrackAdded, track->GetId());
    return pz::Result_Success;
}

std::vector<juce::Uuid> Project::CollectAnnouncedIds(const IPryxTrack& track) const
{
    std::vector<juce::Uuid> ids;
    if (auto* folder = dynamic_cast<const TrackGroup*>(&track))
        for (const auto& child : folder->GetChildren())
            ids.push_back(child->GetId());
    ids.push_back(track.GetId());
    return ids;
}

pz::Result Project::RemoveTrack(const juce::Uuid& trackId)
{
    auto track = GetTrack(trackId);
    if (track == nullptr)
        return pz::Result_Error;
    const auto ids = CollectAnnouncedIds(*track);
    for (const auto& id : ids)
        if (auto announced = GetTrack(id))
            StopListening(announced.get());

    std::scoped_lock lock(GetEngineMutex());
    for (const auto& other : flatList)
    {
        if (auto route = other->GetOutputRoutingInfo(); route != nullptr && route->GetTargetId() == trackId)
            route->SetTargetId(juce::Uuid::null());
        if (other->IsAudioTrack())
            if (auto input = other->GetInputRoutingInfo(); input != nullptr && input->GetTargetId() == trackId)
                input->SetTargetId(juce::Uuid::null());
    }
    for (const auto& id : ids)
        BroadcastBlocking(EProjectChangeHint::TrackRemoving, id);
    detachFromGraph(track);
    // All-notes-off for a MIDI track's instrument waits for the instrument processors.
    if (auto* collection = GetCollectionOf(track->GetParentId()))
        collection->Remove(trackId);
    RemoveFromIndex(track);
    NumberTracks();
    for (const auto& id : ids)
        BroadcastBlocking(EProjectChangeHint::TrackRemoved, id);
    return pz::Result_Success;
}

pz::Result Project::DetachTrackFromTree(const juce::Uuid& trackId)
{
    auto track = GetTrack(trackId);
    if (track == nullptr)
        return pz::Result_Error;
    std::scoped_lock lock(GetEngineMutex());
    detachFromGraph(track);
    if (auto it = containingMap.find(trackId); it != containingMap.end())
        it->second->Remove(trackId);
    RemoveFromIndex(track);
    return pz::Result_Success;
}

pz::Result Project::AttachTrackToTree(std::shared_ptr<IPryxTrack> track, const juce::Uuid& parentId, std::optional<uint32_t> position)
{
    auto* collection = GetCollectionOf(parentId);
    if (track == nullptr || collection == nullptr)
        return pz::Result_Error;
    const uint32_t size = static_cast<uint32_t>(collection->size());
    const uint32_t insertAt = position.has_value() ? std::min(*position, size) : size;
    uint32_t flatPosition = GetFlatInsertIndex(parentId, insertAt);
    std::scoped_lock lock(GetEngineMutex());
    AddTreeToIndex(track, collection, flatPosition);
    collection->Insert(track, insertAt);
    attachToGraph(track);
    return pz::Result_Success;
}

pz::Result Project::MoveTrack(const juce::Uuid& trackId, const juce::Uuid& newParentId, std::optional<uint32_t> position, bool reroute)
{
    auto track = GetTrack(trackId);
    if (track == nullptr)
        return pz::Result_Error;
    // Moving into itself or below itself would cut the subtree off the tree.
    for (juce::Uuid ancestor = newParentId; !ancestor.isNull(); ancestor = GetParentId(ancestor))
        if (ancestor == trackId)
            return pz::Result_Error;
    if (!newParentId.isNull() && GetTrackGroup(newParentId) == nullptr)
        return pz::Result_Error;

    if (track->GetParentId() == newParentId)
    {
        const uint32_t current = IndexOfTrack(trackId, TrackScope_List, AllTracksFilter());
        if ((!position.has_value() || *position == current) && current >= CountTracks(newParentId, TrackScope_List))
            return pz::Result_OutOfRange;
    }

    const auto ids = CollectAnnouncedIds(*track);
    for (const auto& id : ids)
        BroadcastBlocking(EProjectChangeHint::TrackRemoving, id);
    DetachTrackFromTree(trackId);
    for (const auto& id : ids)
        BroadcastBlocking(EProjectChangeHint::TrackRemoved, id);

    if (reroute)
    {
        if (newParentId.isNull())
        {
            if (!IsOutputTrack(track))
                if (auto route = track->GetOutputRoutingInfo())
                {
                    route->SetTargetProcessorId(masterProcessorId);
                    route->SetTargetId(masterBusId);
                }
        }
        else
        {
            RouteToParent(*track, newParentId);
        }
    }
    AttachTrackToTree(track, newParentId, position);
    NumberTracks();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        BroadcastBlocking(EProjectChangeHint::TrackAdded, *it);
    return pz::Result_Success;
}
} // namespace pryx
