#pragma once

// What the selection model asks of the rest of the program: the track and clip controllers, the
// project's current track and own track, the fixed lanes and the arranger's and lyrics' answers.
// The program's services reach them through the top controller; tests give their own.
#include "Controller/Selection/SelectedItems.h"
#include "PryxShared/Utils/Result.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

namespace pryx
{
class Automation;
class ClipController;
class TrackController;

class ISelectionServices
{
public:
    virtual ~ISelectionServices() = default;

    virtual TrackController* GetTrackController() const = 0;
    virtual ClipController* GetClipController() const = 0;
    // Ignored when the id names no track of the project (the null id clears it).
    virtual void SetCurrentTrack(const juce::Uuid& trackId) = 0;
    // The project's own track; null without a project.
    virtual juce::Uuid GetProjectTrackId() const = 0;

    virtual juce::Uuid GetArrangerLaneId() const;
    virtual juce::Uuid GetLyricsLaneId() const;
    virtual juce::Uuid GetTempoLaneId() const;

    // Rows of the tracks view: the tempo lane -1, the lyrics lane -2, the arranger lane -3, then the
    // tracks from 0 with the buses first. Lanes that have no row give nullopt.
    virtual std::optional<int32_t> GetLaneRow(const juce::Uuid& lane) const;
    // Null when no lane has the row.
    virtual juce::Uuid GetLaneAtRow(int32_t row) const;
    virtual int32_t GetBusRowCount() const;
    virtual int32_t GetRowCount() const;

    // One step of the timeline's grid in micro-ticks, with snapping on even when the grid is off;
    // 0 when no grid is known. SnapTicksDown gives the grid line at or before a time.
    virtual int64_t GetGridStepTicks() const { return 0; }
    virtual int64_t SnapTicksDown(int64_t ticks) const { return ticks; }

    // The arranger controller's keep-sections flag.
    virtual bool KeepsArrangerSections() const { return false; }
    // Arranger sections or lyric lines inside a range; none known without their controllers.
    virtual bool HasArrangerSectionsInRange(const TimeRange&) const { return false; }
    virtual bool HasLyricLinesInRange(const TimeRange&) const { return false; }
    virtual bool IsArrangerSectionInRange(int32_t, const TimeRange&) const { return false; }
    // The project's tempo envelope; none without a time manager.
    virtual std::shared_ptr<Automation> GetTempoEnvelope() const { return nullptr; }
    // Whether the processor behind an inspector module exists and may be duplicated.
    virtual bool CanDuplicateProcessor(const juce::Uuid&) const { return false; }
    // Chain lookups of inspector modules; nothing is found until the track chains answer them.
    virtual juce::Uuid GetTrackOfProcessor(const juce::Uuid&) const { return juce::Uuid::null(); }
    virtual juce::Uuid GetPluginChainId(const juce::Uuid&, const juce::Uuid&) const { return juce::Uuid::null(); }
    virtual pz::Result GetChainModulesBetween(const juce::Uuid&, const juce::Uuid&, const juce::Uuid&, const juce::Uuid&,
                                              std::vector<juce::Uuid>&) const
    {
        return pz::Result_NotFound;
    }
};

// The program's services, through the current top controller.
class AppSelectionServices final : public ISelectionServices
{
public:
    TrackController* GetTrackController() const override;
    ClipController* GetClipController() const override;
    void SetCurrentTrack(const juce::Uuid& trackId) override;
    juce::Uuid GetProjectTrackId() const override;
};
} // namespace pryx
