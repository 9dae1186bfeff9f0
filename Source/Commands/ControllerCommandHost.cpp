#include "Commands/ControllerCommandHost.h"

#include "Commands/PryxCommandManager.h"
#include "Controller/ModelController.h"
#include "Controller/PlaybackController.h"
#include "Controller/PryxAccessors.h"
#include "Controller/SelectionController.h"
#include "Engine/Source/EngineController.h"
#include "Time/Transport.h"

namespace pryx::Commands
{
bool ControllerCommandHost::IsRecording() const
{
    const auto* playback = pryx::GetPlaybackController();
    return playback != nullptr && playback->IsRecording(false);
}

bool ControllerCommandHost::IsRunning() const
{
    const auto* transport = pryx::GetTransport();
    return IsRecording() || (transport != nullptr && transport->IsPlaying());
}

bool ControllerCommandHost::IsOfflineRendering() const
{
    const auto* engine = pryx::GetEngineController();
    return engine != nullptr && engine->IsOfflineRendering();
}

bool ControllerCommandHost::IsDocumentBusy() const
{
    const auto* model = pryx::GetModelController();
    return model != nullptr && model->IsBusy();
}

bool ControllerCommandHost::HasSelection(int32_t mask) const
{
    const auto* selection = pryx::GetSelectionController();
    return selection != nullptr && selection->HasSelection(mask);
}

bool ControllerCommandHost::IsSingleTrackOnlySelected() const
{
    const auto* selection = pryx::GetSelectionController();
    return selection != nullptr && selection->GetSelectedTrackCount() == 1 && !selection->HasSelection(0xFF & ~Selection_Tracks);
}

bool ControllerCommandHost::IsOn(juce::CommandID id) const
{
    const auto found = operations.find(id);
    return found != operations.end() && found->second.isOn && found->second.isOn();
}

bool ControllerCommandHost::Allows(juce::CommandID id) const
{
    const auto found = operations.find(id);
    return found == operations.end() || !found->second.allows || found->second.allows();
}

bool ControllerCommandHost::CanPerform(juce::CommandID id) const
{
    if (id == 22 || id == 23)
        return pryx::GetModelController() != nullptr;
    const auto found = operations.find(id);
    return found != operations.end() && found->second.perform;
}

bool ControllerCommandHost::Perform(juce::CommandID id, const juce::ApplicationCommandTarget::InvocationInfo&, const juce::Uuid&)
{
    if (id == 22 || id == 23)
    {
        auto* model = pryx::GetModelController();
        return model != nullptr && (id == 22 ? model->Undo() : model->Redo()) == pz::Result_Success;
    }
    const auto found = operations.find(id);
    return found != operations.end() && found->second.perform && found->second.perform();
}

PryxCommandManager* ControllerCommandHost::GetCommandManager()
{
    return PryxCommandManager::GetCurrent();
}

juce::UndoManager* ControllerCommandHost::GetUndoManager()
{
    auto* model = pryx::GetModelController();
    return model != nullptr ? &model->GetUndoManager() : nullptr;
}

TrackController* ControllerCommandHost::GetTrackController()
{
    return pryx::GetTrackController();
}

SelectionController* ControllerCommandHost::GetSelectionController()
{
    return pryx::GetSelectionController();
}

std::atomic<bool>* ControllerCommandHost::GetStopOnDropoutPermission()
{
    auto* engine = pryx::GetEngineController();
    return engine != nullptr ? &engine->GetStopOnDropoutPermission() : nullptr;
}
} // namespace pryx::Commands
