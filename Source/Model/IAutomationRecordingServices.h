#pragma once

// What automation recording asks of the undo history, the transport and the owners of
// automations. The model holds no undo manager: the program installs its services; without them
// a recorded edit is written straight into the envelope and touching an unautomated parameter
// creates nothing.
#include "Model/Automation.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace pryx
{
class AutomationCollection;
class ITimeManager;

class IAutomationRecordingServices
{
public:
    virtual ~IAutomationRecordingServices() = default;

    // An undo or redo is running: nothing may turn into a new action.
    virtual bool IsPerformingUndoRedo() = 0;
    // Begins the transaction "Automation Recording" unless the current one already is the one of
    // this pass of the transport.
    virtual void BeginRecordingTransaction() = 0;
    // Replaces the nodes of a live automation as one undoable action; false when it was refused.
    virtual bool PerformAutomationEdit(Automation& live, const AutomationPoints& nodes) = 0;

    // The position and playing state automations created by touch follow; null when none.
    virtual const ITimeManager* GetTimeSource() = 0;
    // The track whose automations the collection holds; null when none does.
    virtual juce::Uuid GetTrackOfCollection(const AutomationCollection& collection) = 0;
    virtual bool HasTrackLane(const juce::Uuid& trackId, const UPID& upid) = 0;
    virtual bool PerformAddTrackLane(const juce::Uuid& trackId, const UPID& upid) = 0;
    // Adds a copy of the automation to the track as one undoable action.
    virtual bool PerformAddTrackAutomation(const juce::Uuid& trackId, const Automation& automation) = 0;
    virtual std::shared_ptr<Automation> FindTrackAutomation(const juce::Uuid& trackId, const UPID& upid) = 0;
};

// The process-wide services; null until the program installs its own.
std::shared_ptr<IAutomationRecordingServices> GetAutomationRecordingServices();
void SetAutomationRecordingServices(std::shared_ptr<IAutomationRecordingServices> services);
} // namespace pryx
