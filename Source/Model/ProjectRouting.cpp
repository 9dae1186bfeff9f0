// Tying track outputs to the processing graph.
#include "Model/Project.h"

#include "Engine/Source/IProcessorGraph.h"
#include "Engine/Source/MixerSource.h"
#include "Engine/Source/VirtualMidiControllerProcessor.h"
#include "Model/BusTrack.h"
#include "Model/MidiTrack.h"
#include "Model/TrackGroup.h"

#include <map>

namespace pryx
{
namespace
{
// The kinds whose processors announce themselves to listeners.
void SetProcessorListener(IPryxTrack& track, IProcessor::Listener* listener, bool add)
{
    if (auto* bus = dynamic_cast<BusTrack*>(&track))
        add ? bus->AddProcessorListener(listener) : bus->RemoveProcessorListener(listener);
    else if (auto* midi = dynamic_cast<MidiTrack*>(&track))
        add ? midi->AddProcessorListener(listener) : midi->RemoveProcessorListener(listener);
}

std::shared_ptr<MixerSource> StripOf(const IPryxTrack& track)
{
    return std::dynamic_pointer_cast<MixerSource>(track.GetMixerSource());
}

int64_t StripProcessorId(const IPryxTrack& track)
{
    auto mixer = track.GetMixerSource();
    return mixer != nullptr ? mixer->GetMixerProcessor().GetProcessorId() : -1;
}

// Sends name their destination by Uuid, so they survive the destination being taken out of the
// graph and find it again when it comes back.
void ConnectSend(IProcessorGraph& graph, const IPryxTrack& from, const MixerSend& send, const IPryxTrack& to)
{
    auto destination = StripOf(to);
    const int64_t source = StripProcessorId(from);
    const int64_t target = StripProcessorId(to);
    if (destination == nullptr || source < 0 || target < 0 || source == target || send.output == nullptr)
        return;
    if (graph.IsFeedbackConnection(source, target))
        return;
    const int input = destination->FindOrCreateInputPin(from.GetId(), true, send.output->GetRoutingInfo()->GetSecondaryId());
    if (input >= 0 && !graph.IsConnected(source, send.pin, target, input))
        graph.Connect(source, send.pin, target, input);
}

void DisconnectSend(IProcessorGraph& graph, const IPryxTrack& from, const MixerSend& send, const IPryxTrack& to)
{
    const int64_t source = StripProcessorId(from);
    const int64_t target = StripProcessorId(to);
    auto destination = StripOf(to);
    if (destination == nullptr || source < 0 || target < 0)
        return;
    for (int input = 0; input < destination->GetNumInputPins(); ++input)
        if (graph.IsConnected(source, send.pin, target, input))
            graph.Disconnect(source, send.pin, target, input);
}

bool SendTargets(const MixerSend& send, const juce::Uuid& trackId)
{
    return send.output != nullptr && !trackId.isNull() && send.output->GetRoutingInfo()->GetDestinationId() == trackId;
}
} // namespace

// Pass over the sends into and out of a track (not the master bus), connecting or disconnecting
// each one whose two ends are both tracks of the project.
void Project::ConnectSends(const std::shared_ptr<IPryxTrack>& track, bool connect)
{
    if (graph == nullptr || track == nullptr || IsOutputTrack(track))
        return;
    const auto apply = [&](const IPryxTrack& from, const MixerSend& send, const IPryxTrack& to)
    { connect ? ConnectSend(*graph, from, send, to) : DisconnectSend(*graph, from, send, to); };
    for (const auto& other : flatList)
    {
        if (other == track || IsOutputTrack(other))
            continue;
        if (auto strip = StripOf(*other))
            for (const auto& send : strip->GetSends())
                if (SendTargets(send, track->GetId()))
                    apply(*other, send, *track);
    }
    if (auto strip = StripOf(*track))
        for (const auto& send : strip->GetSends())
            for (const auto& destination : flatList)
                if (destination != track && SendTargets(send, destination->GetId()))
                {
                    apply(*track, send, *destination);
                    break;
                }
}

int64_t Project::GetTrackProcessorId(const IPryxTrack& track) const
{
    auto mixer = track.GetMixerSource();
    return mixer != nullptr ? mixer->GetMixerProcessor().GetProcessorId() : -1;
}

void Project::ResolveRouteTarget(RoutingInfo& route) const
{
    const juce::Uuid& target = route.GetTargetId();
    if (target.isNull())
        route.SetTargetProcessorId(-1);
    else if (target == masterBusId)
        route.SetTargetProcessorId(masterProcessorId);
    else if (sink != nullptr && target == sink->GetUniqueId())
        route.SetTargetProcessorId(sinkProcessorId);
    else if (auto track = GetTrack(target))
        route.SetTargetProcessorId(GetTrackProcessorId(*track));
    else
    {
        // The target is gone: the master bus takes the signal.
        route.SetTargetProcessorId(masterProcessorId);
        route.SetTargetId(masterBusId);
    }
    if (route.GetTargetInputPin() < 0)
        route.SetTargetInputPin(0);
}

void Project::ResolveTree(const std::shared_ptr<IPryxTrack>& track)
{
    if (auto route = track->GetOutputRoutingInfo())
    {
        ResolveRouteTarget(*route);
        // The master bus never feeds itself: when its target is gone it goes to the sink.
        if (IsOutputTrack(track) && route->GetTargetProcessorId() == masterProcessorId && sink != nullptr)
        {
            route->SetTargetId(sink->GetUniqueId());
            route->SetTargetProcessorId(sinkProcessorId);
        }
        // Buses enter the master bus on input pin 1, other tracks on pin 0.
        if (track->IsBusTrack() && !IsOutputTrack(track) && route->GetTargetProcessorId() == masterProcessorId && masterProcessorId >= 0)
            route->SetTargetInputPin(1);
    }
    if (auto* folder = dynamic_cast<TrackGroup*>(track.get()))
        for (const auto& child : folder->GetChildren())
            ResolveTree(child);
}

void Project::ConnectTree(const std::shared_ptr<IPryxTrack>& track)
{
    const int64_t source = GetTrackProcessorId(*track);
    if (auto route = track->GetOutputRoutingInfo(); route != nullptr && source >= 0)
    {
        const int64_t target = route->GetTargetProcessorId();
        if (target >= 0 && !graph->IsConnected(source, 0, target, route->GetTargetInputPin()))
            graph->Connect(source, 0, target, route->GetTargetInputPin());
    }
    SetProcessorListener(*track, this, true);
    if (auto* midi = dynamic_cast<MidiTrack*>(track.get()); midi != nullptr && virtualMidiController != nullptr)
        virtualMidiController->AddRecorder(midi->GetMidiRecorder());
    if (auto* folder = dynamic_cast<TrackGroup*>(track.get()))
        for (const auto& child : folder->GetChildren())
            ConnectTree(child);
}

void Project::attachToGraph(const std::shared_ptr<IPryxTrack>& track)
{
    if (track == nullptr || graph == nullptr)
        return;
    std::scoped_lock lock(GetEngineMutex());
    ResolveTree(track);
    ConnectTree(track);
    ConnectSendsOfTree(track, true);
}

void Project::ConnectSendsOfTree(const std::shared_ptr<IPryxTrack>& track, bool connect)
{
    ConnectSends(track, connect);
    if (auto* folder = dynamic_cast<TrackGroup*>(track.get()))
        for (const auto& child : folder->GetChildren())
            ConnectSendsOfTree(child, connect);
}

void Project::detachFromGraph(const std::shared_ptr<IPryxTrack>& track)
{
    if (track == nullptr || graph == nullptr)
        return;
    std::scoped_lock lock(GetEngineMutex());
    SetProcessorListener(*track, this, false);
    if (auto* midi = dynamic_cast<MidiTrack*>(track.get()); midi != nullptr && virtualMidiController != nullptr)
        virtualMidiController->RemoveRecorder(midi->GetMidiRecorder().get());
    ConnectSends(track, false);
    const int64_t source = GetTrackProcessorId(*track);
    auto route = track->GetOutputRoutingInfo();
    if (route != nullptr && source >= 0 && route->GetTargetProcessorId() >= 0)
        graph->Disconnect(source, 0, route->GetTargetProcessorId(), route->GetTargetInputPin());
    if (IsOutputTrack(track) || source < 0)
        return;
    if (track->IsBusTrack())
    {
        // Whoever still feeds this bus lets go of it.
        for (const auto& other : flatList)
        {
            const int64_t from = GetTrackProcessorId(*other);
            auto otherRoute = other->GetOutputRoutingInfo();
            if (IsOutputTrack(other) || from < 0 || otherRoute == nullptr)
                continue;
            for (int pin : { 0, 1 })
                if (graph->IsConnected(from, 0, source, pin))
                    graph->Disconnect(from, 0, source, pin);
        }
    }
    // Plain outputs into other buses.
    for (const auto& bus : flatList)
    {
        if (!bus->IsBusTrack() || IsOutputTrack(bus))
            continue;
        const int64_t to = GetTrackProcessorId(*bus);
        for (int pin : { 0, 1 })
            if (to >= 0 && graph->IsConnected(source, 0, to, pin))
                graph->Disconnect(source, 0, to, pin);
    }
}

void Project::StopListeningToProcessors()
{
    for (const auto& track : flatList)
        SetProcessorListener(*track, this, false);
}

void Project::ReconnectAllTracks()
{
    for (const auto& track : TrackList(flatList))
        attachToGraph(track);
    ConnectPreviewBus();
    ConnectMetronome();
}

void Project::ConnectPreviewBus()
{
    if (graph == nullptr || previewMixer == nullptr)
        return;
    auto route = previewMixer->GetOutputPin(0)->GetRoutingInfo();
    ResolveRouteTarget(*route);
    auto target = graph->GetProcessor(route->GetTargetProcessorId());
    if (target == nullptr)
        return;
    if (target == sink && route->GetTargetInputPin() >= sink->GetNumInputPins())
        route->SetTargetInputPin(0);
    if (!graph->IsConnected(previewProcessorId, 0, route->GetTargetProcessorId(), route->GetTargetInputPin()))
        graph->Connect(previewProcessorId, 0, route->GetTargetProcessorId(), route->GetTargetInputPin());
}

void Project::DisconnectPreviewBus()
{
    if (graph == nullptr || previewMixer == nullptr)
        return;
    auto route = previewMixer->GetOutputPin(0)->GetRoutingInfo();
    graph->Disconnect(previewProcessorId, 0, route->GetTargetProcessorId(), route->GetTargetInputPin());
}

void Project::RepairBusRouting()
{
    if (graph == nullptr)
        return;
    std::scoped_lock lock(GetEngineMutex());
    std::set<juce::Uuid> buses;
    for (const auto& track : flatList)
        if (track->IsBusTrack() && !IsOutputTrack(track))
            buses.insert(track->GetId());
    for (const auto& track : TrackList(flatList))
    {
        auto mixer = track->GetMixerSource();
        if (IsOutputTrack(track) || mixer == nullptr)
            continue;
        Processor& processor = mixer->GetMixerProcessor();
        const int64_t source = processor.GetProcessorId();
        // Send pins are the track controller's; only plain outputs are repaired here.
        std::set<int> sendPins;
        if (auto* strip = dynamic_cast<MixerSource*>(&processor))
            for (const auto& send : strip->GetSends())
                sendPins.insert(send.pin);
        std::vector<int> dangling;
        for (int pin = 0; pin < processor.GetNumOutputPins(); ++pin)
        {
            auto route = processor.GetOutputPin(pin)->GetRoutingInfo();
            if (sendPins.count(pin) != 0 || route == nullptr || route->GetTargetId().isNull() || buses.count(route->GetTargetId()) != 0)
                continue;
            if (source >= 0 && !graph->IsOutputConnected(source, pin))
                dangling.push_back(pin);
        }
        // The main output (pin 0) is never removed: an output that leads nowhere goes to the folder
        // above or the master bus instead. Further plain outputs that lead nowhere would be removed,
        // but processors cannot drop pins yet, so they stay as they are.
        if (dangling.empty() || dangling.front() != 0 || track->GetOutputRoutingInfo() == nullptr)
            continue;
        const juce::Uuid parentId = track->GetParentId();
        if (!parentId.isNull() && HasTrack(parentId))
            RouteToParent(*track, parentId);
        else
        {
            auto route = track->GetOutputRoutingInfo();
            route->SetTargetProcessorId(masterProcessorId);
            route->SetTargetId(masterBusId);
        }
        attachToGraph(track);
    }
}

bool Project::ClampRouteToChannels(RoutingInfo& route, int32_t channelCount, bool isInput)
{
    if (channelCount == 1)
        route.SetMono(true);
    const int32_t channel = route.GetChannel();
    if (channel < channelCount)
        return false;
    const int32_t clamped = (channel % 2 != 0) ? std::max(channelCount - 1, 0) : std::max(channelCount - 2, 0);
    route.SetChannel(clamped);
    if (!isInput)
        route.SetTargetInputPin(clamped / 2);
    return true;
}
} // namespace pryx

namespace pryx
{
namespace
{
struct DeviceMemory
{
    int32_t inputCount = -1;
    int32_t outputCount = -1;
    DeviceChannelSetup setup;
    std::map<int32_t, int32_t> logicalToPhysical;
    std::map<int32_t, int32_t> physicalToLogical;
};

DeviceMemory& RememberedDevice()
{
    static DeviceMemory memory;
    return memory;
}

// Logical input n is the n-th enabled channel; its physical number is its bit position + 1.
void BuildInputMaps(const juce::BigInteger& channels, std::map<int32_t, int32_t>& logicalToPhysical, std::map<int32_t, int32_t>& physicalToLogical)
{
    int32_t logical = 0;
    for (int bit = 0; bit < 128; ++bit)
        if (channels[bit])
        {
            logicalToPhysical[logical] = bit + 1;
            physicalToLogical[bit + 1] = logical;
            ++logical;
        }
}
} // namespace

void Project::ForgetDeviceSetup()
{
    RememberedDevice() = DeviceMemory {};
}

int32_t Project::GetDeviceOutputCount()
{
    return RememberedDevice().outputCount;
}

// A project saved on a device with more outputs plays through the outputs this one has. Before any
// device is known the stored routes stay as they are.
void Project::FitSinkRoutesToDevice()
{
    const int32_t outputs = GetDeviceOutputCount();
    if (sink == nullptr || outputs < 0)
        return;
    std::scoped_lock lock(GetEngineMutex());
    for (const auto& track : flatList)
        if (auto route = track->GetOutputRoutingInfo(); route != nullptr && route->GetTargetId() == sink->GetUniqueId())
            ClampRouteToChannels(*route, outputs, false);
}

void Project::OnAudioDeviceChanged(const DeviceChannelSetup& setup)
{
    auto& memory = RememberedDevice();
    const bool wasChanged = services->IsDocumentChanged();
    const int32_t inputs = setup.inputChannels.countNumberOfSetBits();
    const int32_t outputs = setup.outputChannels.countNumberOfSetBits();
    std::map<int32_t, int32_t> logicalToPhysical, physicalToLogical;
    BuildInputMaps(setup.inputChannels, logicalToPhysical, physicalToLogical);
    bool changed = false;

    if (inputs != memory.inputCount)
    {
        for (const auto& track : flatList)
        {
            auto route = track->GetInputRoutingInfo();
            if (route == nullptr)
                continue;
            const int32_t channel = route->GetChannel();
            const auto old = memory.logicalToPhysical.find(channel);
            const int32_t physical = old != memory.logicalToPhysical.end() ? old->second : -1;
            const auto now = physicalToLogical.find(physical);
            // The same physical channels stay in use when the device is the same and a stereo
            // pair is still whole.
            const bool keep = setup.inputDeviceName == memory.setup.inputDeviceName && old != memory.logicalToPhysical.end()
                              && now != physicalToLogical.end()
                              && (route->IsMono() || (physical < 128 && physicalToLogical.count(physical + 1) != 0));
            if (keep)
            {
                if (now->second != channel)
                {
                    route->SetChannel(now->second);
                    changed = true;
                }
            }
            else if (ClampRouteToChannels(*route, inputs, true))
            {
                changed = true;
            }
        }
        Broadcast(EProjectChangeHint::InputsRemapped);
    }

    if (outputs != memory.outputCount && sink != nullptr)
    {
        const auto targetsSink = [&](const std::shared_ptr<RoutingInfo>& route)
        { return route != nullptr && route->GetTargetId() == sink->GetUniqueId(); };
        TrackList toSink;
        for (const auto& track : flatList)
            if (targetsSink(track->GetOutputRoutingInfo()))
                toSink.push_back(track);
        for (const auto& track : toSink)
        {
            detachFromGraph(track);
            changed = ClampRouteToChannels(*track->GetOutputRoutingInfo(), outputs, false) || changed;
        }
        const bool previewToSink = previewMixer != nullptr && targetsSink(previewMixer->GetOutputPin(0)->GetRoutingInfo());
        if (previewToSink)
        {
            DisconnectPreviewBus();
            changed = ClampRouteToChannels(*previewMixer->GetOutputPin(0)->GetRoutingInfo(), outputs, false) || changed;
        }
        for (const auto& track : toSink)
            attachToGraph(track);
        if (previewToSink)
            ConnectPreviewBus();
        Broadcast(EProjectChangeHint::OutputsRemapped);
    }

    // An automatic refit alone does not leave the document modified.
    if (!changed && !wasChanged)
        services->SetDocumentChanged(false);

    memory.inputCount = inputs;
    memory.outputCount = outputs;
    memory.setup = setup;
    memory.logicalToPhysical = std::move(logicalToPhysical);
    memory.physicalToLogical = std::move(physicalToLogical);
}
} // namespace pryx
