#include "Controller/Selection/SelectionServices.h"

#include "Controller/PryxController.h"
#include "Controller/TrackController.h"
#include "Model/IPryxTrack.h"
#include "Model/Project.h"
#include "Model/SpecialTrackIds.h"

namespace pryx
{
juce::Uuid ISelectionServices::GetArrangerLaneId() const { return SpecialTrackIds::Arranger(); }
juce::Uuid ISelectionServices::GetLyricsLaneId() const { return SpecialTrackIds::Lyrics(); }
juce::Uuid ISelectionServices::GetTempoLaneId() const { return SpecialTrackIds::Tempo(); }

namespace
{
// Track rows: the buses first, then the other tracks, each in display order.
std::vector<juce::Uuid> TrackRows(const TrackController* tracks)
{
    std::vector<juce::Uuid> rows;
    if (tracks == nullptr)
        return rows;
    for (const auto& track : tracks->GetFlatTrackList(TrackType_Bus))
        rows.push_back(track->GetId());
    for (const auto& track : tracks->GetFlatTrackList(TrackType_Any & ~TrackType_Bus))
        rows.push_back(track->GetId());
    return rows;
}
} // namespace

std::optional<int32_t> ISelectionServices::GetLaneRow(const juce::Uuid& lane) const
{
    if (lane.isNull())
        return std::nullopt;
    if (lane == GetTempoLaneId())
        return -1;
    if (lane == GetLyricsLaneId())
        return -2;
    if (lane == GetArrangerLaneId())
        return -3;
    const auto rows = TrackRows(GetTrackController());
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == lane)
            return static_cast<int32_t>(i);
    return std::nullopt;
}

juce::Uuid ISelectionServices::GetLaneAtRow(int32_t row) const
{
    switch (row)
    {
        case -1: return GetTempoLaneId();
        case -2: return GetLyricsLaneId();
        case -3: return GetArrangerLaneId();
        default: break;
    }
    const auto rows = TrackRows(GetTrackController());
    return row >= 0 && static_cast<size_t>(row) < rows.size() ? rows[static_cast<size_t>(row)] : juce::Uuid::null();
}

int32_t ISelectionServices::GetBusRowCount() const
{
    const auto* tracks = GetTrackController();
    return tracks != nullptr ? static_cast<int32_t>(tracks->GetFlatTrackList(TrackType_Bus).size()) : 0;
}

int32_t ISelectionServices::GetRowCount() const
{
    const auto* tracks = GetTrackController();
    return tracks != nullptr ? tracks->GetTrackCount() : 0;
}

TrackController* AppSelectionServices::GetTrackController() const
{
    auto* top = PryxController::GetCurrent();
    return top != nullptr ? top->GetTrackController() : nullptr;
}

ClipController* AppSelectionServices::GetClipController() const
{
    auto* top = PryxController::GetCurrent();
    return top != nullptr ? top->GetClipController() : nullptr;
}

void AppSelectionServices::SetCurrentTrack(const juce::Uuid& trackId)
{
    if (auto* tracks = GetTrackController())
        if (auto* project = tracks->GetProject())
            project->SetCurrentTrackId(trackId);
}

juce::Uuid AppSelectionServices::GetProjectTrackId() const
{
    if (auto* tracks = GetTrackController())
        if (auto* project = tracks->GetProject())
            return project->GetMasterBusId();
    return juce::Uuid::null();
}
} // namespace pryx
