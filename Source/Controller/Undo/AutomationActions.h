#pragma once

// Undoable changes of automation envelopes and of a track's automation lanes. An envelope is named
// by its owner kind (0 and 1 a track's, 2 a clip's, 3 the tempo's), the owner's id and the
// parameter id, and looked up again on every perform and undo; the copies the actions keep are
// unbound snapshots that listen to no parameter.
#include "Controller/Undo/PryxUndoable.h"
#include "Model/Automation.h"
#include "Model/AutomationTrackLane.h"
#include "PryxShared/Utils/Result.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace pryx
{
class AutomationCollection;
class IPryxTrack;
class ModelController;

// Where the automation actions find and change envelopes and lanes.
class IAutomationActionTarget
{
public:
    virtual ~IAutomationActionTarget() = default;

    virtual std::shared_ptr<Automation> GetAutomation(int32_t kind, const juce::Uuid& ownerId, const UPID& upid) = 0;
    // Replaces the envelope of the same parameter, or adds it; then the envelope's value at the
    // play position goes to the parameter while the transport stands.
    virtual pz::Result SetAutomation(int32_t kind, const juce::Uuid& ownerId, const Automation& automation) = 0;
    virtual pz::Result RemoveAutomation(int32_t kind, const juce::Uuid& ownerId, const UPID& upid) = 0;
    // The first owner holding an envelope of the parameter; null when none does.
    virtual juce::Uuid GetAutomationOwnerId(const UPID& upid) = 0;
    virtual std::shared_ptr<IPryxTrack> GetTrack(const juce::Uuid& trackId) = 0;
    // The track whose automations the collection holds; null when none does.
    virtual juce::Uuid GetTrackOfCollection(const AutomationCollection& collection) = 0;
};

// Track envelopes on the tracks a source lists; clip and tempo envelopes through the document
// controller when one is given.
class TrackListAutomationTarget final : public IAutomationActionTarget
{
public:
    using TrackSource = std::function<std::vector<std::shared_ptr<IPryxTrack>>()>;

    explicit TrackListAutomationTarget(TrackSource tracks, ModelController* model = nullptr);

    std::shared_ptr<Automation> GetAutomation(int32_t kind, const juce::Uuid& ownerId, const UPID& upid) override;
    pz::Result SetAutomation(int32_t kind, const juce::Uuid& ownerId, const Automation& automation) override;
    pz::Result RemoveAutomation(int32_t kind, const juce::Uuid& ownerId, const UPID& upid) override;
    juce::Uuid GetAutomationOwnerId(const UPID& upid) override;
    std::shared_ptr<IPryxTrack> GetTrack(const juce::Uuid& trackId) override;
    juce::Uuid GetTrackOfCollection(const AutomationCollection& collection) override;

private:
    TrackSource tracks;
    ModelController* model = nullptr;
};

// An unbound copy of an envelope.
void CopyDetached(Automation& target, const Automation& source);

// Replaces an envelope. The second form records a live envelope's new nodes: its first perform
// writes them into the live envelope in place, every redo sets the after copy.
class UndoableEditAutomation final : public PryxUndoable<pz::Result>
{
public:
    UndoableEditAutomation(std::shared_ptr<IAutomationActionTarget> target, int32_t kind, const juce::Uuid& ownerId,
                           const Automation& before, const Automation& after);
    UndoableEditAutomation(std::shared_ptr<IAutomationActionTarget> target, const Automation& live, AutomationPoints nodes);

    bool perform() override;
    bool undo() override;

    int32_t GetKind() const noexcept { return kind; }
    const juce::Uuid& GetOwnerId() const noexcept { return ownerId; }

private:
    std::shared_ptr<IAutomationActionTarget> target;
    int32_t kind = 0;
    juce::Uuid ownerId;
    Automation before;
    Automation after;
    AutomationPoints nodes;
};

// Adds an envelope to its owner; undo removes it and puts the parameter's value back.
class UndoableAddAutomation final : public PryxUndoable<pz::Result>
{
public:
    UndoableAddAutomation(std::shared_ptr<IAutomationActionTarget> target, int32_t kind, const juce::Uuid& ownerId,
                          const Automation& automation);

    bool perform() override;
    bool undo() override;

private:
    std::shared_ptr<IAutomationActionTarget> target;
    int32_t kind = 0;
    juce::Uuid ownerId;
    Automation automation;
    double savedValue = 0.0;
};

// Adds a lane for a parameter to a track, optionally setting the envelope's bypass afterwards.
class UndoableAddTrackLane final : public PryxUndoable<int>
{
public:
    UndoableAddTrackLane(std::shared_ptr<IAutomationActionTarget> target, const juce::Uuid& trackId, const UPID& upid);
    UndoableAddTrackLane(std::shared_ptr<IAutomationActionTarget> target, const juce::Uuid& trackId, const UPID& upid,
                         bool bypass);

    bool perform() override;
    bool undo() override;

    const juce::Uuid& GetLaneId() const noexcept { return lane.id; }

private:
    std::shared_ptr<IAutomationActionTarget> target;
    juce::Uuid trackId;
    AutomationTrackLane lane;
    bool applyBypass = false;
    bool bypass = true;
};
} // namespace pryx
