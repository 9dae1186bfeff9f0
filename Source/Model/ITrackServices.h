#pragma once

// What a track asks of the application's controllers. Tracks take it at construction, so a track
// can be built and tested without a running application.
#include "PryxShared/Utils/Result.h"

#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

namespace pryx
{
class IMixerSource;

class ITrackServices
{
public:
    virtual ~ITrackServices() = default;

    // View controller: the height of a new track header.
    virtual int32_t GetDefaultTrackHeight() = 0;
    // View controller's look and feel: a drawable from SVG text tinted with the theme's icon colours.
    virtual std::unique_ptr<juce::Drawable> MakeThemedImage(const char* svg, size_t length) = 0;

    // Track controller.
    virtual int32_t GetDefaultLaneViewMode() = 0;
    virtual void SetProjectLaneViewMode(int32_t mode, bool applyToAll) = 0;
    virtual int32_t GetProjectAutomationLaneCount() = 0;
    // Adds a send from one mixer strip to another (into targetId inside it, or the strip itself for
    // the null id), taking the engine lock itself.
    virtual pz::Result AddSend(IMixerSource& sending, IMixerSource& receiving, const juce::Uuid& targetId, bool flag) = 0;

    // Selection controller: the time-range selection under a lane id.
    virtual bool IsTimeRangeSelectionEmpty(const juce::Uuid& laneId) = 0;
    virtual void RemoveTimeRangeSelection(const juce::Uuid& laneId) = 0;
    virtual void NotifySelectionChanged(int32_t selectionKind) = 0;

    // Model controller: while set, tracks answer "not muted" / "not soloed".
    virtual bool GetMuteOverride() = 0;
    virtual bool GetSoloOverride() = 0;
};

// The answers that hold while no project and no views exist: default height 64, lane view mode 1,
// no lanes elsewhere, no sends made, nothing selected, no overrides, and icons drawn from their
// SVG untinted.
class StandaloneTrackServices : public ITrackServices
{
public:
    int32_t GetDefaultTrackHeight() override { return 64; }
    std::unique_ptr<juce::Drawable> MakeThemedImage(const char* svg, size_t length) override;
    int32_t GetDefaultLaneViewMode() override { return 1; }
    void SetProjectLaneViewMode(int32_t, bool) override {}
    int32_t GetProjectAutomationLaneCount() override { return 0; }
    // Sends are made by the track controller; without one, none is made.
    pz::Result AddSend(IMixerSource&, IMixerSource&, const juce::Uuid&, bool) override { return pz::Result_NotImpl; }
    bool IsTimeRangeSelectionEmpty(const juce::Uuid&) override { return true; }
    void RemoveTimeRangeSelection(const juce::Uuid&) override {}
    void NotifySelectionChanged(int32_t) override {}
    bool GetMuteOverride() override { return false; }
    bool GetSoloOverride() override { return false; }
};

// The process-wide services new tracks use unless given others; the application installs its own.
std::shared_ptr<ITrackServices> GetTrackServices();
void SetTrackServices(std::shared_ptr<ITrackServices> services);
} // namespace pryx
