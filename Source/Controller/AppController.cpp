#include "Controller/AppController.h"

#include "Config/IAppConfig.h"
#include "Controller/ModelController.h"
#include "Controller/PlaybackController.h"
#include "Controller/PryxController.h"
#include "Engine/Source/DeviceManager.h"
#include "Engine/Source/EngineController.h"
#include "PryxShared/Platform/ProcessInfo.h"
#include "PryxShared/ZBAPI/ArchitectureText.h"

namespace pryx
{
namespace
{
// Rows of the track views that are not tracks.
const juce::Uuid arrangerRowId("aefa93059d24465fb700a6e4ebb61066");
const juce::Uuid lyricsRowId("547cc5859ce84aae8603cda8bc108f84");
const juce::Uuid tempoRowId("547cc5859ce84aae8700a6e4ebb61066");
} // namespace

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

juce::Uuid AppController::GetArrangerRowId() const { return arrangerRowId; }
juce::Uuid AppController::GetLyricsRowId() const { return lyricsRowId; }
juce::Uuid AppController::GetTempoRowId() const { return tempoRowId; }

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
    if (auto* engine = owner.GetEngineController(); engine != nullptr && engine->GetTransport().IsPlaying())
        return false;
    if (auto* playback = owner.GetPlaybackController())
        if (playback->IsRecording(true) || playback->IsPreviewPlaying() || playback->IsSamplerActive())
            return false;
    // Without an arranger (no project model yet) the arranger counts as idle.
    return true;
}
} // namespace pryx
