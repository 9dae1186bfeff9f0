// The project's chunk "proj" and the work after a load.
#include "Model/Project.h"

#include "Engine/Source/IProcessorGraph.h"
#include "Engine/Source/MixerSource.h"
#include "Includes/UlvoPersistTools.h"
#include "Model/AudioClip.h"
#include "Model/AudioTrack.h"
#include "Model/IProjectFileParts.h"
#include "Model/TrackGroup.h"
#include "Time/PersistableTime.h"
#include "UlvoPersistDDX.h"
#include "UlvoPersistLog.h"

#include <algorithm>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Model/Project";
constexpr const char* PersistFunction = "pryx::Project::Persist";
constexpr int32_t LanesShownMode = 3;

pz::Result Fail(pz::Result result, int line)
{
    pz::Error::LogResult(result, SourcePath, PersistFunction, line);
    return result;
}

// The chunk a track is stored in: the folder's own, or the kind object itself.
pz::UlvoPersist::UlvoPersistStream* KindChunkOf(IPryxTrack& track)
{
    if (auto* folder = dynamic_cast<TrackGroup*>(&track))
        return folder->GetPersistObject();
    return dynamic_cast<pz::UlvoPersist::UlvoPersistStream*>(&track);
}
} // namespace

pz::Result Project::ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    auto* parts = services->GetFileParts();
    switch (version)
    {
        case 0:
            return PersistVersion0(ddx);
        case 1:
        {
            uint8_t reserved = 0;
            ULVO_RETURN_IF_FAILED(ddx.Xfer(reserved), SourcePath, PersistFunction);
            return pz::Result_Success;
        }
        case 2:
            if (parts == nullptr)
                return Fail(pz::Result_NotImpl, __LINE__);
            ULVO_RETURN_IF_FAILED(ddx.Xfer(parts->GetTimeModelPersist()), SourcePath, PersistFunction);
            return pz::Result_Success;
        default:
            return pz::Result_Error;
    }
}

pz::Result Project::PersistVersion0(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    auto* parts = services->GetFileParts();
    // Without the sink, the preview bus, the metronome and the times the file would be incomplete.
    if (parts == nullptr || sink == nullptr || previewMixer == nullptr)
        return Fail(pz::Result_NotImpl, __LINE__);
    const bool saving = ddx.IsSaving();
    if (!saving)
        services->SetLoadProgressText("Loading metadata...");
    ULVO_RETURN_IF_FAILED(ddx.Xfer(attributes), SourcePath, PersistFunction);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(sink->GetPersistObject()), SourcePath, PersistFunction);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(previewMixer->GetPersistObject()), SourcePath, PersistFunction);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(parts->GetMetronomePersist()), SourcePath, PersistFunction);
    if (!saving)
        parts->SetTempo(attributes.GetTempo());
    ULVO_RETURN_IF_FAILED(PersistUuid(masterBusId, ddx), SourcePath, PersistFunction);
    ULVO_RETURN_IF_FAILED(PersistUuid(currentTrackId, ddx), SourcePath, PersistFunction);

    PersistableTime now, cycleStart, cycleEnd;
    bool cycle = false;
    if (saving)
    {
        now = parts->GetNowTime();
        cycle = parts->GetCycleActive();
        cycleStart = parts->GetCycleStart();
        cycleEnd = parts->GetCycleEnd();
    }
    ULVO_RETURN_IF_FAILED(ddx.Xfer(now), SourcePath, PersistFunction);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(cycle), SourcePath, PersistFunction);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(cycleStart), SourcePath, PersistFunction);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(cycleEnd), SourcePath, PersistFunction);
    if (!saving)
    {
        parts->SetNowTime(now);
        parts->SetCycleActive(cycle);
        parts->SetCycleRange(cycleStart, cycleEnd);
    }

    ULVO_RETURN_IF_FAILED(PersistTracks(ddx), SourcePath, PersistFunction);
    ULVO_RETURN_IF_FAILED(PersistItemOwners(ddx), SourcePath, PersistFunction);
    uint8_t reserved = 0;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(reserved), SourcePath, PersistFunction);
    Arranger::PryxArrangerModelPersist arranger(arrangerController->GetModel());
    ULVO_RETURN_IF_FAILED(ddx.Xfer(arranger), SourcePath, PersistFunction);
    pz::Lyrics::PryxLyricsModelPersist lyrics(lyricsController->GetModel(), *lyricsController);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(lyrics), SourcePath, PersistFunction);
    return pz::Result_Success;
}

pz::Result Project::PersistTracks(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    const bool saving = ddx.IsSaving();
    const TrackList tracks = flatList;
    uint32_t count = static_cast<uint32_t>(tracks.size());
    ULVO_RETURN_IF_FAILED(ddx.Xfer(count), SourcePath, PersistFunction);
    const bool showActiveLanes = !saving && services->GetShowLanesWithActiveAutomation();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (saving)
        {
            int32_t kind = tracks[i]->GetType();
            ULVO_RETURN_IF_FAILED(ddx.Xfer(kind), SourcePath, PersistFunction);
            if (auto* chunk = KindChunkOf(*tracks[i]))
                ULVO_RETURN_IF_FAILED(ddx.Xfer(chunk), SourcePath, PersistFunction);
            continue;
        }
        services->SetLoadProgressText("Loading track " + juce::String(i + 1) + " of " + juce::String(count) + "...");
        services->SetLoadProgress(i, count);
        int32_t kind = 0;
        ULVO_RETURN_IF_FAILED(ddx.Xfer(kind), SourcePath, PersistFunction);
        if (kind < 1 || kind > 31)
            return Fail(pz::Result_OutOfRange, __LINE__);
        ULVO_RETURN_IF_FAILED(LoadTrack(ddx, kind, showActiveLanes), SourcePath, PersistFunction);
    }
    if (!saving)
        services->SetLoadProgress(count, count);
    return pz::Result_Success;
}

pz::Result Project::LoadTrack(pz::UlvoPersist::UlvoPersistDDX& ddx, int32_t kind, bool showActiveLanes)
{
    auto track = CreateTrack(kind, juce::Uuid::null(), juce::Uuid::null());
    auto* chunk = track != nullptr ? KindChunkOf(*track) : nullptr;
    if (chunk == nullptr)
        return Fail(pz::Result_NotFound, __LINE__);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(chunk), SourcePath, PersistFunction);

    // The tree is rebuilt from parent ids: a parent must be a folder read earlier, and an id is
    // taken once.
    const juce::Uuid id = track->GetId();
    const juce::Uuid parentId = track->GetParentId();
    if (id.isNull() || HasTrack(id))
        return Fail(pz::Result_Duplicate, __LINE__);
    if (!parentId.isNull() && GetTrackGroup(parentId) == nullptr)
        return Fail(pz::Result_BadRead, __LINE__);
    auto mixer = track->GetMixerSource();
    if (mixer != nullptr)
        mixer->GetMixerProcessor().SetUniqueId(id);

    track->RemoveUnusedAutomationLanes(showActiveLanes && track->GetLaneViewMode() == LanesShownMode);

    if (id == masterBusId)
    {
        auto master = std::dynamic_pointer_cast<MixerSource>(mixer);
        if (!track->IsBusTrack() || master == nullptr)
            return Fail(pz::Result_BadRead, __LINE__);
        masterSource = master;
        masterProcessorId = master->GetProcessorId();
        if (graph != nullptr)
            graph->SetMasterProcessorId(masterProcessorId);
    }
    ULVO_RETURN_IF_FAILED(insertTrack(track, parentId, std::nullopt, false), SourcePath, PersistFunction);
    return pz::Result_Success;
}

pz::Result Project::PersistItemOwners(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    const std::vector<std::pair<juce::Uuid, juce::Uuid>> entries(itemOwners.begin(), itemOwners.end());
    uint64_t count = entries.size();
    ULVO_RETURN_IF_FAILED(ddx.Xfer(count), SourcePath, PersistFunction);
    // Written from the highest key down.
    while (count > 0)
    {
        --count;
        juce::Uuid item, owner;
        if (ddx.IsSaving())
            std::tie(item, owner) = entries[static_cast<size_t>(count)];
        ULVO_RETURN_IF_FAILED(PersistUuid(item, ddx), SourcePath, PersistFunction);
        ULVO_RETURN_IF_FAILED(PersistUuid(owner, ddx), SourcePath, PersistFunction);
        if (!ddx.IsSaving())
            itemOwners.try_emplace(item, owner);
    }
    return pz::Result_Success;
}

// One sink input pin per stereo output pair of the device; pairs a file brought from a device with
// more outputs lead nowhere here. Until a device is known the pins stay as they are.
void Project::TrimSinkOutputPairs()
{
    const int32_t outputs = GetDeviceOutputCount();
    if (sink == nullptr || outputs < 0)
        return;
    const int keep = std::max(1, (outputs + 1) / 2);
    bool removed = false;
    while (sink->GetNumInputPins() > keep)
    {
        sink->RemoveInputPin(-1);
        removed = true;
    }
    if (removed && graph != nullptr)
    {
        graph->MarkDirty();
        graph->RefreshRenderPlan();
    }
}

pz::Result Project::OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (ddx.IsSaving())
        return pz::Result_Success;
    const juce::String path = juce::String::fromUTF8(attributes.GetPath().c_str());
    if (path.endsWithIgnoreCase("." + services->GetTrackTemplateExtension()))
        return pz::Result_Success;
    {
        std::scoped_lock lock(GetEngineMutex());
        FitSinkRoutesToDevice();
        TrimSinkOutputPairs();
        if (graph != nullptr)
            graph->SetMasterProcessorId(masterProcessorId);
        ReconnectAllTracks();
        RepairBusRouting();
    }
    if (!currentTrackId.isNull() && !HasTrack(currentTrackId))
        currentTrackId = juce::Uuid::null();
    // The tempo map is complete only now: stretched clips rebuild their stretchers and sync points.
    for (const auto& track : GetAllTracks())
        if (const auto audio = std::dynamic_pointer_cast<AudioTrack>(track); audio != nullptr && audio->GetClips() != nullptr)
            for (const auto& clip : audio->GetClips()->GetClips())
                if (clip != nullptr)
                    clip->RefreshStretch();
    arrangerController->GetSectionManager().UpdateAll(false);
    lyricsController->GetLineManager().UpdateAll(false);
    return pz::Result_Success;
}
} // namespace pryx
