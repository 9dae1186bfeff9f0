// Where the audio of a track and of the metronome goes, and the lists of choices the routing
// menus offer. The record on a processor's first output pin is the state; the project connects
// the graph as the record says.
#include "Controller/RoutingOption.h"
#include "Controller/TrackController.h"

#include "Engine/Source/IMixerSource.h"
#include "Engine/Source/IProcessorGraph.h"
#include "Engine/Source/MixerSource.h"
#include "Engine/Source/Processor.h"
#include "Engine/Source/ProcessorPin.h"
#include "Engine/Source/RoutingInfo.h"
#include "Model/IPryxTrack.h"
#include "Model/Track.h"
#include "Model/Project.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace pryx
{
namespace
{
struct DecodedChoice
{
    int32_t firstChannel = 0;
    int32_t pairIndex = 0;
    bool mono = false;
};

// Pairs first, then single channels; nullopt when the choice names no active channel.
std::optional<DecodedChoice> DecodeChoice(int32_t choice, int32_t channelCount)
{
    const int32_t pairs = channelCount / 2;
    DecodedChoice decoded;
    if (choice < pairs)
    {
        decoded.firstChannel = 2 * choice;
        decoded.pairIndex = choice;
    }
    else
    {
        decoded.firstChannel = choice - pairs;
        decoded.mono = true;
        decoded.pairIndex = decoded.firstChannel / 2;
    }
    if (decoded.firstChannel < 0 || decoded.firstChannel >= channelCount)
        return std::nullopt;
    return decoded;
}

std::map<int, std::string> ChannelChoiceNames(const std::map<int, juce::String>& channels)
{
    const int count = static_cast<int>(channels.size());
    const auto nameOf = [&channels](int channel)
    {
        const auto found = channels.find(channel);
        return found != channels.end() ? found->second.toStdString() : std::to_string(channel);
    };
    std::map<int, std::string> names;
    for (int pair = 0; pair < count / 2; ++pair)
        names[pair] = nameOf(2 * pair) + " + " + nameOf(2 * pair + 1);
    for (int channel = 0; channel < count; ++channel)
        names[count / 2 + channel] = nameOf(channel);
    return names;
}

int64_t ProcessorIdOf(const IPryxTrack& track)
{
    auto mixer = track.GetMixerSource();
    return mixer != nullptr ? mixer->GetMixerProcessor().GetProcessorId() : -1;
}

std::string BusDisplayName(const Project& project, const IPryxTrack& bus)
{
    const bool master = bus.GetId() == project.GetMasterBusId();
    return bus.GetDisplayName(!master).toStdString();
}

RoutingOption BusOption(const Project& project, const IPryxTrack& bus)
{
    RoutingOption option;
    option.id = bus.GetId();
    option.name = BusDisplayName(project, bus);
    option.displayName = option.name;
    return option;
}

// The metronome is filed in the graph under its id; its own id stays unset.
std::pair<int64_t, std::shared_ptr<Processor>> FindMetronome(const Project& project)
{
    const auto graph = project.GetProcessorGraph();
    if (graph == nullptr)
        return { -1, nullptr };
    for (const auto& [id, processor] : graph->GetProcessors())
        if (processor != nullptr && processor->IsMetronome())
            return { id, processor };
    return { -1, nullptr };
}

std::shared_ptr<RoutingInfo> FirstOutputRoute(const Processor& processor)
{
    auto pin = processor.GetOutputPin(0);
    return pin != nullptr ? pin->GetRoutingInfo() : nullptr;
}

// Disconnects what the first output pin of source feeds by its record, under the engine lock.
void DisconnectFirstOutput(Project& project, int64_t source, const RoutingInfo& route)
{
    const auto graph = project.GetProcessorGraph();
    if (graph == nullptr || source < 0 || route.GetTargetProcessorId() < 0)
        return;
    std::scoped_lock lock(project.GetEngineMutex());
    if (graph->IsConnected(source, 0, route.GetTargetProcessorId(), route.GetTargetInputPin()))
        graph->Disconnect(source, 0, route.GetTargetProcessorId(), route.GetTargetInputPin());
}
} // namespace

juce::Uuid TrackController::GetDeviceOutputId() { return Project::GetSinkUniqueId(); }

std::shared_ptr<IRoutingInfo> TrackController::GetTrackRoutingInfo(const juce::Uuid& trackId, bool input) const
{
    const auto track = GetTrack(trackId);
    if (track == nullptr)
        return nullptr;
    return input ? track->GetInputRoutingInfo() : track->GetOutputRoutingInfo();
}

std::shared_ptr<IRoutingInfo> TrackController::GetMetronomeRoutingInfo() const
{
    const Project* project = GetProject();
    if (project == nullptr)
        return nullptr;
    const auto metronome = FindMetronome(*project).second;
    return metronome != nullptr ? FirstOutputRoute(*metronome) : nullptr;
}

pz::Result TrackController::DecodeOutputChannelIndex(int32_t choice, int32_t& firstChannel, int32_t& pairIndex, bool& mono) const
{
    const auto decoded = DecodeChoice(choice, static_cast<int32_t>(GetEnvironment().GetActiveOutputChannelNames().size()));
    if (!decoded)
        return pz::Result_OutOfRange;
    firstChannel = decoded->firstChannel;
    pairIndex = decoded->pairIndex;
    mono = decoded->mono;
    return pz::Result_Success;
}

namespace
{
RoutingOption DeviceOption(const TrackController::IEnvironment& environment)
{
    RoutingOption option;
    option.id = TrackController::GetDeviceOutputId();
    option.name = option.id.toString().toLowerCase().toStdString();
    const juce::String device = environment.GetOutputDeviceName();
    option.displayName = device.isNotEmpty() ? device.toStdString() : std::string("N/A");
    option.channelNames = ChannelChoiceNames(environment.GetActiveOutputChannelNames());
    return option;
}

// The routing menus' one rule for all three setters: only a real change runs detach and attach.
void ApplyOutputRouting(IRoutingInfo& route, const juce::Uuid& outputId, int32_t choice, int32_t channelCount,
                        const std::function<void()>& detach, const std::function<void()>& attach)
{
    const juce::Uuid device = TrackController::GetDeviceOutputId();
    if (outputId != device)
    {
        if (outputId == route.GetDestinationId())
            return;
        detach();
        route.SetDestinationId(outputId);
        route.SetOutputChannel(0);
        route.SetMono(false);
        route.SetSecondaryIndex(0);
        attach();
        return;
    }
    if (choice < 0)
        return;
    const auto decoded = DecodeChoice(choice, channelCount);
    if (!decoded)
        return;
    if (route.GetDestinationId() == device && route.GetOutputChannel() == decoded->firstChannel && route.IsMono() == decoded->mono
        && route.GetSecondaryIndex() == decoded->pairIndex)
        return;
    detach();
    route.SetDestinationId(device);
    route.SetOutputChannel(decoded->firstChannel);
    route.SetMono(decoded->mono);
    route.SetSecondaryIndex(decoded->pairIndex);
    attach();
}
} // namespace

std::vector<RoutingOption> TrackController::GetTrackOutputOptions(const juce::Uuid& trackId) const
{
    std::vector<RoutingOption> options;
    const Project* project = GetProject();
    const auto track = GetTrack(trackId);
    if (project == nullptr || track == nullptr)
        return options;

    RoutingOption none;
    none.displayName = "None";
    options.push_back(none);

    if (trackId != project->GetMasterBusId())
    {
        const auto graph = project->GetProcessorGraph();
        const int64_t source = ProcessorIdOf(*track);
        for (const auto& bus : project->GetBusTracks())
        {
            if (bus->GetId() == trackId)
                continue;
            const int64_t destination = ProcessorIdOf(*bus);
            if (graph != nullptr && source >= 0 && destination >= 0 && graph->IsFeedbackConnection(source, destination))
                continue;
            options.push_back(BusOption(*project, *bus));
        }
    }

    const juce::Uuid parentId = project->GetParentId(trackId);
    if (const auto parent = parentId.isNull() ? nullptr : project->GetTrack(parentId))
    {
        RoutingOption option;
        option.id = parentId;
        option.name = parent->GetDisplayName(true).toStdString();
        option.displayName = option.name;
        options.push_back(option);
    }

    options.push_back(DeviceOption(GetEnvironment()));
    return options;
}

std::vector<RoutingOption> TrackController::GetMasterOutputOptions() const
{
    std::vector<RoutingOption> options;
    if (const Project* project = GetProject())
        for (const auto& bus : project->GetBusTracks())
            options.push_back(BusOption(*project, *bus));
    options.push_back(DeviceOption(GetEnvironment()));
    return options;
}

std::map<int, std::string> TrackController::GetTrackOutputChannelNames(const juce::Uuid& trackId) const
{
    if (!IsTrackOutputToDevice(trackId))
        return {};
    return ChannelChoiceNames(GetEnvironment().GetActiveOutputChannelNames());
}

pz::Result TrackController::SetTrackOutput(const juce::Uuid& trackId, const juce::Uuid& outputId, int32_t choice)
{
    Project* project = GetProject();
    const auto track = GetTrack(trackId);
    if (project == nullptr || track == nullptr)
        return pz::Result_NotFound;
    const auto route = track->GetOutputRoutingInfo();
    if (route == nullptr)
        return pz::Result_Success;

    // Only the track's own output moves: what feeds a bus stays connected to it.
    const int64_t source = ProcessorIdOf(*track);
    // Any id may be written, but never one that closes a loop: the graph would render itself.
    if (outputId == trackId)
        return pz::Result_Configuration;
    if (const auto destination = outputId != GetDeviceOutputId() ? project->GetTrack(outputId) : nullptr)
    {
        const auto graph = project->GetProcessorGraph();
        const int64_t target = ProcessorIdOf(*destination);
        if (graph != nullptr && source >= 0 && target >= 0 && graph->IsFeedbackConnection(source, target))
            return pz::Result_Configuration;
    }
    const auto detach = [project, track, source, route] { DisconnectFirstOutput(*project, source, *route); };
    const auto attach = [project, &track] { project->attachToGraph(track); };
    const auto channels = static_cast<int32_t>(GetEnvironment().GetActiveOutputChannelNames().size());
    ApplyOutputRouting(*route, outputId, choice, channels, detach, attach);

    if (track->IsOfType(TrackType_Folder | TrackType_Bus))
    {
        if (const auto graph = project->GetProcessorGraph())
            graph->ResetAllMeters();
    }
    else if (const auto mixer = track->GetMixerSource())
    {
        mixer->GetMixerProcessor().ResetMeters();
    }
    return pz::Result_Success;
}

juce::Uuid TrackController::GetTrackOutput(const juce::Uuid& trackId) const
{
    const auto route = GetTrackRoutingInfo(trackId, false);
    return route != nullptr ? route->GetDestinationId() : juce::Uuid::null();
}

int32_t TrackController::GetTrackOutputChannelIndex(const juce::Uuid& trackId) const
{
    const auto route = GetTrackRoutingInfo(trackId, false);
    if (route == nullptr || route->GetDestinationId() != GetDeviceOutputId())
        return 0;
    if (route->IsMono())
        return static_cast<int32_t>(GetEnvironment().GetActiveOutputChannelNames().size()) / 2 + route->GetOutputChannel();
    return route->GetSecondaryIndex();
}

bool TrackController::IsTrackOutputToDevice(const juce::Uuid& trackId) const
{
    return HasTrack(trackId) && GetTrackOutput(trackId) == GetDeviceOutputId();
}

bool TrackController::IsTrackOutputToParent(const juce::Uuid& trackId) const
{
    const Project* project = GetProject();
    const auto route = GetTrackRoutingInfo(trackId, false);
    if (project == nullptr || route == nullptr)
        return false;
    const int64_t destination = route->GetRuntimeKey();
    const juce::Uuid parentId = project->GetParentId(trackId);
    if (parentId.isNull())
        return destination == project->GetMasterProcessorId();
    // Inside a folder the parent is the folder itself.
    const auto parent = project->GetTrack(parentId);
    return parent != nullptr && destination == ProcessorIdOf(*parent);
}

bool TrackController::AreTracksOutputToParents(const std::vector<juce::Uuid>& trackIds) const
{
    return std::all_of(trackIds.begin(), trackIds.end(), [this](const juce::Uuid& id) { return IsTrackOutputToParent(id); });
}

pz::Result TrackController::SetMetronomeOutput(const juce::Uuid& outputId, int32_t choice)
{
    Project* project = GetProject();
    if (project == nullptr)
        return pz::Result_NotFound;
    const auto [id, metronome] = FindMetronome(*project);
    if (metronome == nullptr)
        return pz::Result_NotFound;
    const auto route = FirstOutputRoute(*metronome);
    if (route == nullptr)
        return pz::Result_Success;

    const int64_t source = id;
    const auto detach = [project, source, route] { DisconnectFirstOutput(*project, source, *route); };
    const auto attach = [project]
    {
        {
            std::scoped_lock lock(project->GetEngineMutex());
            project->ConnectMetronome();
        }
        project->Broadcast(EProjectChangeHint::MetronomeReconnected);
    };
    const auto channels = static_cast<int32_t>(GetEnvironment().GetActiveOutputChannelNames().size());
    ApplyOutputRouting(*route, outputId, choice, channels, detach, attach);
    return pz::Result_Success;
}

std::shared_ptr<IProcessorParameter> TrackController::GetParameter(const UPID& upid) const
{
    if (auto parameter = GetMasterParameter(upid))
        return parameter;
    const Project* project = GetProject();
    const auto metronome = project != nullptr ? FindMetronome(*project).second : nullptr;
    return metronome != nullptr ? metronome->FindParameter(upid, false) : nullptr;
}

std::shared_ptr<IProcessorParameter> TrackController::GetParameter(const juce::Uuid& ownerId, const UPID& upid) const
{
    const auto track = GetTrack(ownerId);
    return track != nullptr ? track->FindParameter(upid, false) : nullptr;
}

std::vector<AutomationCollection*> TrackController::GetAutomationCollections(const juce::Uuid& trackId) const
{
    const auto* track = dynamic_cast<const Track*>(GetTrack(trackId).get());
    return track != nullptr ? track->GetAutomationCollections() : std::vector<AutomationCollection*> {};
}

juce::Uuid TrackController::GetMetronomeOutput() const
{
    const auto route = GetMetronomeRoutingInfo();
    return route != nullptr ? route->GetDestinationId() : juce::Uuid::null();
}

pz::Result TrackController::SetPreviewBusOutput(const juce::Uuid&, int32_t) { return pz::Result_NotFound; }

juce::Uuid TrackController::GetPreviewBusOutput() const { return juce::Uuid::null(); }
} // namespace pryx
