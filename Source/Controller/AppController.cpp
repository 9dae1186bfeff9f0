#include "Controller/AppController.h"

#include "Config/IAppConfig.h"
#include "Controller/ModelController.h"
#include "Controller/PlaybackController.h"
#include "Controller/PryxController.h"
#include "Engine/Source/DeviceManager.h"
#include "Engine/Source/EngineController.h"
#include "Model/SpecialTrackIds.h"
#include "PryxShared/Platform/ProcessInfo.h"
#include "PryxShared/ZBAPI/ArchitectureText.h"

namespace pryx
{
AppController::AppController(PryxController& ownerController) : owner(ownerController)
{
    runningEmulated = pz::Platform::ProcessInfo::IsEmulated() ? 1 : 0;
}

AppController::~AppController()
{
    preferencesWindow.reset();
    clipboard.clear();
}

void AppController::RequestCancel(int activityKind)
{
    if (activityKind >= 7 && activityKind <= 18)
        cancelLatch = true;
}

bool AppController::TakeCancelRequest() { return cancelLatch.exchange(false); }

juce::String AppController::GetAppModeText() const
{
    const juce::String native(pz::ZBAPI::GetArchitectureText(1));
    if (runningEmulated == 0)
        return native;
    return juce::String(pz::ZBAPI::GetArchitectureText(0)) + " Prism" + " (Native: " + native + ")";
}

bool AppController::CheckIfProcessArchitectureChanged()
{
    juce::String description;
    pryx::GetAppConfig()->GetLastProcessArchitecture(description);
    return false;
}

void AppController::AddSelectionListener(pz::Utils::Listener<ESelectionHint>* listener)
{
    if (listener != nullptr)
        listener->StartListening(&selectionController);
}

void AppController::RemoveSelectionListener(pz::Utils::Listener<ESelectionHint>* listener)
{
    if (listener != nullptr)
        listener->StopListening(&selectionController);
}

juce::Uuid AppController::GetArrangerRowId() const { return SpecialTrackIds::Arranger(); }
juce::Uuid AppController::GetLyricsRowId() const { return SpecialTrackIds::Lyrics(); }
juce::Uuid AppController::GetTempoRowId() const { return SpecialTrackIds::Tempo(); }

void AppController::SetPunchRecordEnabled(bool enabled) { pryx::GetAppConfig()->SetPunchRecordEnabled(enabled); }

bool AppController::IsPunchRecordEnabled() const { return pryx::GetAppConfig()->GetPunchRecordEnabled(); }

void AppController::OnApplicationFocusChanged() { ApplyFocusChange(juce::Process::isForegroundProcess()); }

void AppController::ApplyFocusChange(bool inForeground)
{
    if (pryx::GetAppConfig()->GetSuspendEngineWithFocus() && preferencesWindow == nullptr && IsEngineIdle())
        DeviceManager::GetInstance().SetSuspended(! inForeground);
}

bool AppController::IsEngineIdle() const
{
    if (auto* engine = owner.GetEngineController(); engine != nullptr && engine->GetTransport()->IsPlaying())
        return false;
    if (auto* playback = owner.GetPlaybackController())
        if (playback->IsRecording(true) || playback->IsPreviewPlaying() || playback->IsSamplerActive())
            return false;
    // Without an arranger (no project model yet) the arranger counts as idle.
    return true;
}
} // namespace pryx
