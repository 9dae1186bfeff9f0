// The recording flow of the playback controller: the start on every armed track, the stop (also
// from the transport's stop callback on the audio thread), and the finishing step that turns each
// track's takes into clips inside one undo transaction "Recording".
#include "Controller/PlaybackController.h"

#include "Config/IAppConfig.h"
#include "Controller/ClipController.h"
#include "Controller/SelectionController.h"
#include "Controller/TrackController.h"
#include "Controller/Undo/ClipActions.h"
#include "Controller/Undo/ClipSplitActions.h"
#include "Controller/Undo/PryxUndoManager.h"
#include "Controller/Undo/TrackStructureActions.h"
#include "Engine/Source/AudioRecorderSource.h"
#include "Engine/Source/IEngineController.h"
#include "Model/ClipRegion.h"
#include "Model/Project.h"
#include "PryxShared/Utils/Result.h"
#include "Time/TimeManager.h"
#include "Time/Transport.h"

#include <algorithm>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Controller/PlaybackControllerRecording";

std::shared_ptr<AudioRecorderSource> AudioRecorderOf(const IPryxTrack& track)
{
    return std::dynamic_pointer_cast<AudioRecorderSource>(track.GetRecorder());
}

std::vector<Region> InTimelineOrder(std::vector<Region> regions)
{
    std::stable_sort(regions.begin(), regions.end(),
                     [](const Region& a, const Region& b) { return a.GetPosition() < b.GetPosition(); });
    return regions;
}

// The folder for new takes: the project's audio folder, or the cache's while it has none.
juce::File RecordingFolder(const Project* project)
{
    if (project != nullptr && juce::File::isAbsolutePath(project->GetAudioFolder()))
        return juce::File(project->GetAudioFolder());
    auto* config = GetAppConfig();
    const juce::String cache = config != nullptr ? juce::String(config->GetProjectsCacheFolder(true)) : juce::String();
    if (!juce::File::isAbsolutePath(cache))
        return {};
    return juce::File(cache).getChildFile("Audio");
}

juce::String RecordingExtension()
{
    auto* config = GetAppConfig();
    juce::String extension = config != nullptr ? juce::String(config->GetRecordingFormatExtension()) : juce::String();
    extension = juce::File::createLegalFileName(extension.trim());
    if (extension.isEmpty() || extension == ".")
        return ".wav";
    return extension.startsWithChar('.') ? extension : "." + extension;
}
} // namespace

bool PlaybackController::CanRecord() const
{
    if (auto* tracks = services.GetTrackController(); tracks != nullptr && !tracks->GetFlatTrackList(TrackType_Instrument).empty())
        return true;
    return services.GetDeviceName(true).isNotEmpty() && services.GetDeviceName(false).isNotEmpty();
}

bool PlaybackController::PrepareRecording(IPryxTrack& track)
{
    if (!track.IsAudioTrack())
        return true;
    auto recorder = AudioRecorderOf(track);
    if (recorder == nullptr)
        return false;
    const juce::File folder = RecordingFolder(services.GetProject());
    if (folder == juce::File() || !folder.createDirectory())
    {
        pz::Error::LogResult(pz::Result_NotWriteable, SourcePath, "PrepareRecording", __LINE__);
        return false;
    }
    juce::String name = juce::File::createLegalFileName(track.GetName()).trim();
    if (name.isEmpty() || name == "." || name == "..")
        name = "Audio Track";
    const juce::File file = folder.getNonexistentChildFile(name, RecordingExtension(), false);
    if (recorder->OpenRecordingFile(file) != 0)
    {
        pz::Error::LogResult(pz::Result_NotWriteable, SourcePath, "PrepareRecording", __LINE__);
        return false;
    }
    return true;
}

int32_t PlaybackController::Record()
{
    // A stop whose message has not arrived yet is finished first: its takes must not mix with these.
    if (tracksToStop.load() || finishPending.load())
    {
        cancelPendingUpdate();
        handleAsyncUpdate();
    }

    auto* transport = GetTransport();
    auto* clock = GetTimeManager();
    auto* config = GetAppConfig();
    if (transport != nullptr && !transport->IsPlaying() && (config == nullptr || config->GetTransportResumeAtLastStart()))
        transport->SetPlayStart(transport->GetTime(0));
    recordStart = clock != nullptr ? clock->GetNowTime() : Time::FromUTicks(0);
    punchEnabled = config != nullptr && config->GetPunchRecordEnabled();

    recordingTracks.clear();
    if (Project* project = services.GetProject())
    {
        for (const auto& track : project->GetTrackRange(juce::Uuid::null(), TrackScope_Subtree, { TrackType_Any, 3, true }))
        {
            if (track == nullptr || !track->IsArmed())
                continue;
            // A track whose take file cannot be opened still records; its blocks wait for a writer.
            PrepareRecording(*track);
            track->StartRecording();
            if (auto recorder = track->GetRecorder())
                recorder->StartRecording(track->GetId());
            recordingTracks.push_back(track->GetId());
        }
    }

    if (auto* engine = services.GetEngine(); engine != nullptr && clock != nullptr)
    {
        const std::lock_guard<std::recursive_mutex> lock(engine->GetEngineMutex());
        clock->SetPunchHandler(this);
        clock->SetRecording(true);
        punchClock = clock;
    }
    recording.exchange(1);
    if (transport == nullptr)
        return 0;
    transport->NotifyRecordingStart();
    if (!transport->IsPlaying())
        transport->TogglePlayStop(false);
    return 0;
}

int32_t PlaybackController::StopRecording()
{
    if (recording.exchange(0) == 0)
        return 0;
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    if (auto* clock = GetTimeManager())
    {
        stopPosition = clock->ToTicks(clock->GetNowTime()).GetUTicks();
        // Off the message thread the stop comes from the tick, which holds the engine lock.
        if (auto* engine = services.GetEngine(); engine != nullptr && onMessageThread)
        {
            const std::lock_guard<std::recursive_mutex> lock(engine->GetEngineMutex());
            clock->SetRecording(false);
        }
        else
        {
            clock->SetRecording(false);
        }
    }
    if (auto* transport = GetTransport())
        transport->NotifyRecordingStop();

    finishPending = true;
    if (onMessageThread)
        StopRecordedTracks();
    else
        tracksToStop = true;
    // Without a message loop (shutdown) nothing arrives: the takes stay with the recorders.
    triggerAsyncUpdate();
    return 0;
}

void PlaybackController::StopRecordedTracks()
{
    Project* project = services.GetProject();
    if (project == nullptr)
    {
        recordingTracks.clear();
        return;
    }
    const Time at = Time::FromUTicks(stopPosition.load());
    std::vector<juce::Uuid> ids = recordingTracks;
    recordingTracks.clear();
    // A track armed while the recording ran was started by its arm switch.
    for (const auto& track : project->GetTrackRange(juce::Uuid::null(), TrackScope_Subtree, { TrackType_Any, 3, true }))
        if (track != nullptr && track->IsRecording() && std::find(ids.begin(), ids.end(), track->GetId()) == ids.end())
            ids.push_back(track->GetId());

    for (const auto& id : ids)
    {
        auto track = project->GetTrack(id);
        if (track == nullptr)
            continue;
        if (auto recorder = track->GetRecorder())
        {
            // The take ends where the stop found the position, not where it is now.
            recorder->PunchOutAt(at);
            recorder->StopRecording(id);
        }
        if (auto audio = AudioRecorderOf(*track))
            audio->CloseRecordingFile();
        track->StopRecording();
    }
}

void PlaybackController::handleAsyncUpdate()
{
    HandlePendingPunches();
    if (tracksToStop.exchange(false))
        StopRecordedTracks();
    if (finishPending.exchange(false))
        FinishRecording();
}

void PlaybackController::FinishRecordingNow()
{
    if (IsRecording(false))
        StopRecording();
    if (tracksToStop.load() || finishPending.load() || punchInPending.load() || punchOutPending.load())
    {
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
}

void PlaybackController::PunchInAt(const Time& position)
{
    auto* clock = GetTimeManager();
    punchInPosition = (clock != nullptr ? clock->ToTicks(position) : position).GetUTicks();
    punchInPending = true;
    triggerAsyncUpdate();
}

void PlaybackController::PunchOutAt(const Time& position)
{
    auto* clock = GetTimeManager();
    punchOutPosition = (clock != nullptr ? clock->ToTicks(position) : position).GetUTicks();
    punchOutPending = true;
    triggerAsyncUpdate();
}

void PlaybackController::HandlePendingPunches()
{
    auto* tracks = services.GetTrackController();
    // In before out: both may be waiting when the range was shorter than a message round trip.
    if (punchInPending.exchange(false) && tracks != nullptr)
        tracks->StartArmedRecordersAt(Time::FromUTicks(punchInPosition.load()));
    if (punchOutPending.exchange(false) && tracks != nullptr)
        tracks->StopArmedRecordersAt(Time::FromUTicks(punchOutPosition.load()));
}

juce::Uuid PlaybackController::AddTakeClip(const juce::Uuid& targetId, const juce::File& file, const Region& region)
{
    auto* clips = services.GetClipController();
    auto* undo = services.GetUndoManager();
    if (clips == nullptr || undo == nullptr)
        return juce::Uuid::null();
    return PerformUndoable<UndoableAddTrackClip>(*undo, juce::Uuid::null(), *clips, targetId, file.getFullPathName(), region, false);
}

bool PlaybackController::MakeClips(IPryxTrack& track, const std::vector<std::vector<Region>>& takes)
{
    auto* tracks = services.GetTrackController();
    auto* clips = services.GetClipController();
    auto* undo = services.GetUndoManager();
    auto recorder = AudioRecorderOf(track);
    // MIDI takes hold no events until the MIDI recorder takes input.
    if (tracks == nullptr || clips == nullptr || undo == nullptr || recorder == nullptr || takes.empty())
        return false;
    const juce::File file = recorder->GetRecordingFile();
    if (!file.existsAsFile())
        return false;

    bool changed = false;
    // The new clip cuts away what other clips of its track had under it.
    const auto addAndTreat = [&](const juce::Uuid& targetId, const Region& region)
    {
        const juce::Uuid clipId = AddTakeClip(targetId, file, region);
        if (clipId.isNull())
            return;
        PerformUndoable<UndoableEraseOverlappingClips>(*undo, pz::Result_Error, *tracks, *clips, clipId, true);
        changed = true;
    };

    const juce::Uuid recordedId = track.GetId();
    if (!GetLoopRecordingAsGroup())
    {
        IRecorderSource::TakeList list(takes.begin(), takes.end());
        for (const auto& region : InTimelineOrder(recorder->FlattenTakes(list)))
            addAndTreat(recordedId, region);
        return changed;
    }

    // Loop takes as a group: the newest pass stays on the track, every earlier one gets a track of
    // its own, numbered by pass, unless numbered takes already sit beside it in its folder.
    const juce::Uuid parentId = tracks->GetParentId(recordedId);
    int32_t position = tracks->GetTrackIndex(recordedId, true);
    int32_t skip = 0;
    const juce::String name = track.GetName();
    const auto takeName = [&name](int32_t number) { return name + " [" + juce::String(number) + "]"; };
    if (!parentId.isNull())
    {
        juce::StringArray siblings;
        for (const auto& id : tracks->GetChildTrackIds(parentId, false))
            siblings.add(tracks->GetTrackName(id));
        int32_t k = 1;
        while (siblings.contains(takeName(k)))
            ++k;
        skip = k - 1;
    }

    auto takeNumber = static_cast<int32_t>(takes.size());
    juce::Uuid target = recordedId;
    std::vector<juce::Uuid> takeTracks;
    for (const auto& take : takes)
    {
        if (target.isNull() || skip > 0)
        {
            ++position;
            auto added = PerformUndoable<UndoableAddTrack>(*undo, std::shared_ptr<IPryxTrack>(), *tracks, track.GetType(), position, parentId);
            // Without a track of its own the pass still becomes clips, on the recorded track.
            target = added != nullptr ? added->GetId() : recordedId;
            if (added != nullptr)
            {
                tracks->SetTrackName(target, takeName(takeNumber + skip));
                tracks->SetTrackHeight(target, 64);
                tracks->SetTrackMute(target, GetMutePreviousTakes());
                changed = true;
            }
        }
        if (std::find(takeTracks.begin(), takeTracks.end(), target) == takeTracks.end())
            takeTracks.push_back(target);
        for (const auto& region : InTimelineOrder(take))
            addAndTreat(target, region);
        target = juce::Uuid::null();
        --takeNumber;
    }

    if (takeTracks.size() >= 2 || skip > 0)
    {
        if (!parentId.isNull())
        {
            for (auto it = takeTracks.rbegin(); it != takeTracks.rend(); ++it)
                PerformUndoable<UndoableMoveTrack>(*undo, pz::Result_Error, *tracks, *it, parentId, std::optional<uint32_t>(0u), true);
        }
        else
        {
            PerformUndoable<UndoableGroupTracks>(*undo, std::shared_ptr<IPryxTrack>(), *tracks, takeTracks, true, true);
        }
        // Moving the recorded track's effects to the folder waits for track effect chains.
        if (auto* selection = services.GetSelectionController())
            selection->SelectTracks({ recordedId }, ESelectionMode_FromModifiers);
    }
    return changed;
}

void PlaybackController::FinishRecording()
{
    Project* project = services.GetProject();
    auto* tracks = services.GetTrackController();
    if (project == nullptr || tracks == nullptr)
        return;

    bool changed = false;
    if (auto* undo = services.GetUndoManager())
        undo->beginNewTransaction("Recording");

    for (const auto& track : tracks->GetFlatTrackList(TrackType_Audio | TrackType_Instrument))
    {
        auto recorder = track->GetRecorder();
        if (recorder == nullptr)
            continue;
        if (recorder->HasRecorded())
        {
            const auto list = recorder->GetTakes();
            const std::vector<std::vector<Region>> takes(list.begin(), list.end());
            if (MakeClips(*track, takes))
                changed = true;
        }
        recorder->ClearTakes();
    }

    auto* clock = GetTimeManager();
    auto* transport = GetTransport();
    if (clock != nullptr && transport != nullptr)
    {
        const Time end = clock->ToTicks(services.GetProjectEnd());
        const Time now = clock->ToTicks(clock->GetNowTime());
        if (changed)
        {
            if (!(now < end))
                transport->Locate(end, 1, false, true, false);
        }
        else if (clock->ToTicks(recordStart) > now)
        {
            // Stopped during the count-in: back to where the recording would have begun.
            transport->Locate(recordStart, 1, false, true, false);
        }
    }
    if (!tracks->GetMonitoredTrackId().isNull())
        tracks->AutoArmCurrentTrack();
    if (changed)
        services.SetChangedFlag(true);
}
} // namespace pryx
