#pragma once

// The program's side of automation recording: the document's undo history, the transport's pass
// counter and the pass the playback controller stored, and the actions that make recorded
// envelopes undoable.
#include "Controller/Undo/AutomationActions.h"
#include "Model/IAutomationRecordingServices.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace pryx
{
class PryxController;

inline constexpr const char* AutomationRecordingTransactionName = "Automation Recording";

// Each hook may answer null or 0 while its part of the program is missing.
struct AutomationRecordingHooks
{
    std::function<juce::UndoManager*()> undoManager;
    std::function<std::shared_ptr<IAutomationActionTarget>()> target;
    std::function<const ITimeManager*()> timeSource;
    // The transport's start count.
    std::function<uint32_t()> transportPass;
    // The playback controller's stored pass.
    std::function<int32_t()> getRecordingPass;
    std::function<void(int32_t)> setRecordingPass;
};

class AutomationRecordingServices final : public IAutomationRecordingServices
{
public:
    explicit AutomationRecordingServices(AutomationRecordingHooks hooks);

    bool IsPerformingUndoRedo() override;
    void BeginRecordingTransaction() override;
    bool PerformAutomationEdit(Automation& live, const AutomationPoints& nodes) override;
    const ITimeManager* GetTimeSource() override;
    juce::Uuid GetTrackOfCollection(const AutomationCollection& collection) override;
    bool HasTrackLane(const juce::Uuid& trackId, const UPID& upid) override;
    bool PerformAddTrackLane(const juce::Uuid& trackId, const UPID& upid) override;
    bool PerformAddTrackAutomation(const juce::Uuid& trackId, const Automation& automation) override;
    std::shared_ptr<Automation> FindTrackAutomation(const juce::Uuid& trackId, const UPID& upid) override;

private:
    AutomationRecordingHooks hooks;
};

// Services over the controller's document, transport and playback controller, resolved on every
// call. The program installs them with SetAutomationRecordingServices once its controllers exist.
std::shared_ptr<AutomationRecordingServices> MakeProgramAutomationRecordingServices(PryxController& controller);
} // namespace pryx
