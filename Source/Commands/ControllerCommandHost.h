#pragma once

// The main command table's host over the program's controllers. Rows whose operations belong to
// the main component (show, hide and maximise its views...) are added by it as operations; rows
// with neither a controller here nor an added operation stay disabled.
#include "Commands/IMainCommandHost.h"

#include <functional>
#include <map>

namespace pryx::Commands
{
class ControllerCommandHost : public IMainCommandHost
{
public:
    struct Operation
    {
        std::function<bool()> perform;
        std::function<bool()> isOn;   // empty: never on
        std::function<bool()> allows; // empty: always
    };
    void AddOperation(juce::CommandID id, Operation operation) { operations[id] = std::move(operation); }

    bool IsRecording() const override;
    bool IsRunning() const override;
    bool IsOfflineRendering() const override;
    bool IsDocumentBusy() const override;
    bool HasSelection(int32_t mask) const override;
    bool IsSingleTrackOnlySelected() const override;
    bool IsOn(juce::CommandID id) const override;
    bool Allows(juce::CommandID id) const override;
    bool CanPerform(juce::CommandID id) const override;
    bool Perform(juce::CommandID id, const juce::ApplicationCommandTarget::InvocationInfo& info, const juce::Uuid& contextId) override;
    int GetAccountState() const override { return 0; }
    juce::String GetUserName() const override { return {}; }
    PryxCommandManager* GetCommandManager() override;
    juce::UndoManager* GetUndoManager() override;
    TrackController* GetTrackController() override;
    SelectionController* GetSelectionController() override;
    std::atomic<bool>* GetStopOnDropoutPermission() override;
    // The landmarks need the project end in samples, which no controller gives yet: the jumps stay
    // disabled until then.
    std::optional<TransportPositions> GetTransportPositions() const override { return std::nullopt; }
    void Locate(int64_t) override {}
    void StorePlayStartAsLastSet() override {}

private:
    std::map<juce::CommandID, Operation> operations;
};
} // namespace pryx::Commands
