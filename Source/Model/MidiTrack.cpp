#include "Model/MidiTrack.h"

#include "Config/IAppConfig.h"
#include "Model/TrackKindSupport.h"
#include "UlvoPersistLog.h"

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Model/MidiTrack";
} // namespace

MidiTrack::MidiTrack(std::shared_ptr<IProcessorGraph> graph, std::shared_ptr<ITrackServices> services,
                     std::shared_ptr<ITrackKindServices> trackKindServices)
    : Track(graph, std::move(services)),
      pz::Utils::Listener<ESelectionHint>(DeliveryMessageThread),
      kindServices(trackKindServices != nullptr ? std::move(trackKindServices) : GetTrackKindServices())
{
    SetDefaultImage(*this, TrackType_Instrument);
    if (graph != nullptr)
    {
        {
            std::scoped_lock lock(graph->GetEngineMutex());
            trackSource = std::make_shared<MidiTrackSource>(*graph, graph->CreateProcessorId(), GetId());
            graph->AddProcessor(trackSource);
        }
        trackSource->SetClips(clips);
        SetSelectedAutomationParameter(trackSource->GetVolumeParameter()->GetUPID());
    }
    SetName("Instrument Track");
    kindServices->AddSelectionListener(this);
}

MidiTrack::MidiTrack(const MidiTrack& other, std::shared_ptr<IProcessorGraph> graph, bool shareSource, bool)
    : Track(other, graph),
      pz::Utils::Listener<ESelectionHint>(DeliveryMessageThread),
      pz::UlvoPersist::UlvoPersistObject<MidiTrack>(),
      kindServices(other.kindServices)
{
    kindServices->AddSelectionListener(this);
    if (shareSource)
        trackSource = other.trackSource;

    auto processorGraph = GetProcessorGraph();
    if (processorGraph == nullptr)
        return;
    if (!shareSource && other.trackSource != nullptr)
    {
        {
            std::scoped_lock lock(processorGraph->GetEngineMutex());
            trackSource = std::make_shared<MidiTrackSource>(*processorGraph, processorGraph->CreateProcessorId(), GetId());
            processorGraph->AddProcessor(trackSource);
        }
        trackSource->SetClips(clips);
        const auto& from = *other.trackSource;
        CopyMixerValues(from, *trackSource);
        const auto& fromRecorder = *from.GetRecorder();
        auto& recorder = *trackSource->GetRecorder();
        recorder.SetInputEcho(fromRecorder.GetInputEcho());
        recorder.SetArmed(fromRecorder.IsArmed());
        recorder.SetInputRouting(fromRecorder.GetInputRoutingFlag(), fromRecorder.GetInputRoutingValue());
        NameSource();
        CopySelectedAutomationParameter(other);
        CopySends(other);
    }
    // Also with a shared source: the automatic arm belongs to the other track alone.
    if (auto recorder = GetMidiRecorder(); recorder != nullptr && other.GetId() == kindServices->GetAutoArmedTrackId())
        recorder->SetArmed(false);
}

MidiTrack::~MidiTrack()
{
    kindServices->RemoveSelectionListener(this);
}

void MidiTrack::onNotification(const pz::Utils::Notification<ESelectionHint>& notification)
{
    if (notification.hint != ESelectionHint_Tracks)
        return;
    if (auto recorder = GetMidiRecorder())
        recorder->SetTrackSelected(kindServices->IsTrackSelected(GetId()));
}

void MidiTrack::RecorderParameterChanged(const UPID& upid, double value)
{
    auto recorder = GetMidiRecorder();
    if (recorder == nullptr || !upid.Equals(recorder->GetArmParameter()->GetUPID(), false))
        return;
    if (!kindServices->IsRecordingEngaged())
        return;
    if (value > 0.5)
        StartRecording();
    else
        StopRecording();
}

std::shared_ptr<MidiRecorderSource> MidiTrack::GetMidiRecorder() const
{
    return trackSource != nullptr ? trackSource->GetRecorder() : nullptr;
}

void MidiTrack::SetName(const juce::String& newName)
{
    Track::SetName(newName);
    NameSource();
}

void MidiTrack::NameSource()
{
    if (trackSource != nullptr)
        trackSource->SetName("Track: " + GetName());
}

bool MidiTrack::IsArmed() const
{
    auto recorder = GetMidiRecorder();
    return recorder != nullptr && recorder->IsArmed();
}

bool MidiTrack::IsOutputConnected() const
{
    auto graph = GetProcessorGraph();
    return graph != nullptr && trackSource != nullptr && IsAnyOutputConnected(*graph, *trackSource);
}

void MidiTrack::AddProcessorListener(IProcessor::Listener* listener)
{
    if (trackSource == nullptr)
        return;
    trackSource->GetListeners().Add(listener);
    trackSource->GetRecorder()->GetListeners().Add(listener);
}

void MidiTrack::RemoveProcessorListener(IProcessor::Listener* listener)
{
    if (trackSource == nullptr)
        return;
    trackSource->GetListeners().Remove(listener);
    trackSource->GetRecorder()->GetListeners().Remove(listener);
}

int32_t MidiTrack::GetNoteHeight() const
{
    if (noteHeight > 0)
        return noteHeight;
    auto* config = GetAppConfig();
    return config != nullptr ? config->GetPRVNoteHeight() : noteHeight;
}

pz::Result MidiTrack::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    constexpr const char* fn = "pryx::MidiTrack::Persist";
    if (version == 1)
    {
        ULVO_RETURN_IF_FAILED(ddx.Xfer(noteHeight), SourcePath, fn);
        return pz::Result_Success;
    }
    if (version != 0)
        return pz::Result_Error;

    ULVO_RETURN_IF_FAILED(ddx.Xfer(Track::GetPersistObject()), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(clips.get()), SourcePath, fn);
    AutoArmSaveGuard guard(ddx.IsSaving(), GetId(), *kindServices, GetMidiRecorder().get());
    ULVO_RETURN_IF_FAILED(trackSource != nullptr ? ddx.Xfer(trackSource.get()) : pz::Result_Param, SourcePath, fn);
    return pz::Result_Success;
}
} // namespace pryx
