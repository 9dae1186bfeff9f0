#include "Model/AudioTrack.h"

#include "Model/TrackKindSupport.h"
#include "UlvoPersistLog.h"

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Model/AudioTrack";

void CopyInputRoute(AudioRecorderSource& from, AudioRecorderSource& to)
{
    // The input selection is an input index, first channel and mono switch: copied as a whole.
    *to.GetInputPin(0)->GetRoutingInfo() = *from.GetInputPin(0)->GetRoutingInfo();
}
} // namespace

AudioTrack::AudioTrack(std::shared_ptr<IProcessorGraph> graph, std::shared_ptr<ITrackServices> services,
                       std::shared_ptr<ITrackKindServices> trackKindServices)
    : Track(graph, std::move(services)),
      kindServices(trackKindServices != nullptr ? std::move(trackKindServices) : GetTrackKindServices())
{
    if (graph != nullptr)
    {
        {
            std::scoped_lock lock(graph->GetEngineMutex());
            trackSource = std::make_shared<AudioTrackSource>(*graph, graph->CreateProcessorId(), GetId());
            trackSource->GetClipSource().SetClipList(clips);
            graph->AddProcessor(trackSource);
            recorderId = graph->CreateProcessorId();
            recorderSource = std::make_shared<AudioRecorderSource>(*graph, recorderId, GetId());
            graph->AddProcessor(recorderSource);
            ConnectRecorder();
        }
        SetSelectedAutomationParameter(trackSource->GetVolumeParameter()->GetUPID());
    }
    SetName("Audio Track");
    SetDefaultImage(*this, TrackType_Audio);
}

AudioTrack::AudioTrack(const AudioTrack& other, std::shared_ptr<IProcessorGraph> graph, bool shareProcessors, bool)
    : Track(other, graph),
      pz::UlvoPersist::UlvoPersistObject<AudioTrack>(),
      kindServices(other.kindServices),
      audioFolder(other.audioFolder)
{
    auto processorGraph = GetProcessorGraph();
    if (shareProcessors)
    {
        recorderId = other.recorderId;
        recorderSource = other.recorderSource;
        trackSource = other.trackSource;
    }
    else if (processorGraph != nullptr && other.trackSource != nullptr && other.recorderSource != nullptr)
    {
        std::scoped_lock lock(processorGraph->GetEngineMutex());
        trackSource = std::make_shared<AudioTrackSource>(*processorGraph, processorGraph->CreateProcessorId(), GetId());
        trackSource->GetClipSource().SetClipList(clips);
        processorGraph->AddProcessor(trackSource);
        CopyMixerValues(*other.trackSource, *trackSource);
        recorderId = processorGraph->CreateProcessorId();
        recorderSource = std::make_shared<AudioRecorderSource>(*processorGraph, recorderId, GetId());
        processorGraph->AddProcessor(recorderSource);
        ConnectRecorder();
        recorderSource->SetInputEcho(other.recorderSource->GetInputEcho());
        recorderSource->SetArmed(other.recorderSource->IsArmed());
        CopyInputRoute(*other.recorderSource, *recorderSource);
    }
    clips->SetMediaFolder(audioFolder);

    if (!shareProcessors && trackSource != nullptr)
    {
        NameProcessors();
        CopySelectedAutomationParameter(other);
        CopySends(other);
    }
    // The automatic arm belongs to the other track alone (also when the recorder is shared).
    if (processorGraph != nullptr && recorderSource != nullptr && other.GetId() == kindServices->GetAutoArmedTrackId())
        recorderSource->SetArmed(false);
}

AudioTrack::~AudioTrack() = default;

void AudioTrack::ConnectRecorder()
{
    if (auto graph = GetProcessorGraph(); graph != nullptr && trackSource != nullptr && recorderSource != nullptr)
        graph->Connect(recorderId, 0, trackSource->GetProcessorId(), 0);
}

void AudioTrack::SetName(const juce::String& newName)
{
    Track::SetName(newName);
    NameProcessors();
}

void AudioTrack::NameProcessors()
{
    if (trackSource != nullptr)
        trackSource->SetName("Track: " + GetName());
    if (recorderSource != nullptr)
        recorderSource->SetName("RecorderSource: " + GetName());
}

void AudioTrack::SetAudioFolder(const juce::String& folder)
{
    audioFolder = folder;
    clips->SetMediaFolder(folder);
}

bool AudioTrack::IsOutputConnected() const
{
    auto graph = GetProcessorGraph();
    return graph != nullptr && trackSource != nullptr && IsAnyOutputConnected(*graph, *trackSource);
}

void AudioTrack::RecorderParameterChanged(const UPID& upid, double value)
{
    if (trackSource == nullptr || recorderSource == nullptr)
        return;
    if (upid.Equals(recorderSource->GetArmParameter()->GetUPID(), false))
    {
        if (!kindServices->IsRecordingEngaged())
            return;
        // The take file is opened by the recording path, never here on the audio thread.
        if (value > 0.5)
            StartRecording();
        else
            StopRecording();
    }
    else if (upid.Equals(recorderSource->GetInputEchoParameter()->GetUPID(), false))
    {
        Broadcast(ETrackChangeHint::InputEchoChanged);
    }
}

pz::Result AudioTrack::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    constexpr const char* fn = "pryx::AudioTrack::Persist";
    if (version != 0)
        return pz::Result_Error;

    ULVO_RETURN_IF_FAILED(ddx.Xfer(Track::GetPersistObject()), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(clips.get()), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(trackSource != nullptr ? ddx.Xfer(trackSource.get()) : pz::Result_Param, SourcePath, fn);
    {
        AutoArmSaveGuard guard(ddx.IsSaving(), GetId(), *kindServices, recorderSource.get());
        ULVO_RETURN_IF_FAILED(recorderSource != nullptr ? ddx.Xfer(recorderSource.get()) : pz::Result_Param, SourcePath, fn);
    }
    // The names follow the loaded track name.
    if (!ddx.IsSaving())
        NameProcessors();
    return pz::Result_Success;
}
} // namespace pryx
