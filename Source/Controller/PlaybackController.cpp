#include "Controller/PlaybackController.h"

#include "Config/IAppConfig.h"
#include "Controller/AppController.h"
#include "Controller/ModelController.h"
#include "Controller/PryxController.h"
#include "Controller/ViewController.h"
#include "Engine/Source/DeviceManager.h"
#include "Engine/Source/EngineController.h"
#include "Time/TimeManager.h"
#include "Time/Transport.h"

namespace pryx
{
namespace
{
// The program's answers, taken through the top controller each time.
class ProgramPlaybackServices final : public IPlaybackServices
{
public:
    explicit ProgramPlaybackServices(PryxController& top) : owner(top) {}

    IEngineController* GetEngine() const override { return owner.GetEngineController(); }
    Project* GetProject() const override
    {
        auto* model = owner.GetModelController();
        return model != nullptr ? model->GetProject() : nullptr;
    }
    TrackController* GetTrackController() const override { return owner.GetTrackController(); }
    ClipController* GetClipController() const override { return owner.GetClipController(); }
    SelectionController* GetSelectionController() const override
    {
        auto* app = owner.GetAppController();
        return app != nullptr ? &app->GetSelectionController() : nullptr;
    }
    juce::UndoManager* GetUndoManager() const override
    {
        auto* model = owner.GetModelController();
        return model != nullptr ? &model->GetUndoManager() : nullptr;
    }
    void SetChangedFlag(bool changed) override
    {
        if (auto* model = owner.GetModelController())
            model->SetChangedFlag(changed);
    }
    Time GetProjectEnd() const override
    {
        auto* model = owner.GetModelController();
        return model != nullptr ? model->GetProjectEnd() : Time::FromSeconds(60.0);
    }
    juce::String GetDeviceName(bool isInput) const override
    {
        auto* devices = DeviceManager::GetExistingInstance();
        return devices != nullptr ? devices->GetDeviceName(isInput) : juce::String();
    }
    bool ConfirmStopPlayback() override
    {
        auto* view = owner.GetViewController();
        // Kind 2 is Yes/No, icon 2 the warning; Yes answers 1.
        return view != nullptr
               && view->ShowMessageBoxForActiveWindow(2, 2, "This operation will stop audio playback. Proceed?", {}) == 1;
    }

private:
    PryxController& owner;
};
} // namespace

PlaybackController::PlaybackController(PryxController& owner)
    : pz::Utils::Listener<EControllerHint>(DeliveryDirect),
      ownServices(std::make_unique<ProgramPlaybackServices>(owner)),
      services(*ownServices)
{
}

PlaybackController::PlaybackController(IPlaybackServices& givenServices)
    : pz::Utils::Listener<EControllerHint>(DeliveryDirect), services(givenServices)
{
}

PlaybackController::~PlaybackController()
{
    cancelPendingUpdate();
    StopListeningAll();
    if (punchClock != nullptr)
    {
        if (auto* engine = services.GetEngine(); engine != nullptr && engine->GetTimeManager() == punchClock)
        {
            const std::lock_guard<std::recursive_mutex> lock(engine->GetEngineMutex());
            punchClock->SetPunchHandler(nullptr);
            punchClock->SetRecording(false);
        }
    }
}

Transport* PlaybackController::GetTransport() const
{
    auto* engine = services.GetEngine();
    return engine != nullptr ? dynamic_cast<Transport*>(engine->GetTransport()) : nullptr;
}

TimeManager* PlaybackController::GetTimeManager() const
{
    auto* engine = services.GetEngine();
    return engine != nullptr ? engine->GetTimeManager() : nullptr;
}

int32_t PlaybackController::SetNowTime(const Time& time, int32_t mode, bool snap)
{
    // The takes' regions follow the position; moving it now would tear them.
    if (IsRecording(true))
        return pz::Result_State;
    auto* transport = GetTransport();
    if (transport == nullptr)
        return pz::Result_State;
    return transport->Locate(time, mode, snap, false, false);
}

bool PlaybackController::HasAudioOutputDevice() const { return services.GetDeviceName(false).isNotEmpty(); }

bool PlaybackController::TogglePlayback(bool modifier)
{
    auto* transport = GetTransport();
    if (transport == nullptr || transport->TogglePlayStop(modifier) != 0)
        return false;
    return transport->IsPlaying();
}

bool PlaybackController::StopPlayback(bool confirm)
{
    auto* transport = GetTransport();
    if (transport == nullptr || !transport->IsPlaying())
        return true;
    if (confirm && !services.ConfirmStopPlayback())
        return false;
    transport->Stop(false, false);
    return true;
}

TimeRange PlaybackController::GetLoopRange() const
{
    TimeRange range;
    if (auto* transport = GetTransport())
    {
        range.start = transport->GetLoopStart();
        range.end = transport->GetLoopEnd();
    }
    return range;
}

bool PlaybackController::IsRecording(bool includeSampler) const
{
    return recording.load() > 0 || (includeSampler && samplerRecording.load());
}

bool PlaybackController::GetLoopRecordingAsGroup() const
{
    auto* config = GetAppConfig();
    return config == nullptr || config->GetLoopRecordingAsGroup();
}

void PlaybackController::SetLoopRecordingAsGroup(bool group)
{
    if (auto* config = GetAppConfig())
        config->SetLoopRecordingAsGroup(group);
}

bool PlaybackController::GetMutePreviousTakes() const
{
    auto* config = GetAppConfig();
    return config == nullptr || config->GetMutePreviousTakes();
}

void PlaybackController::SetMutePreviousTakes(bool mute)
{
    if (auto* config = GetAppConfig())
        config->SetMutePreviousTakes(mute);
}

void PlaybackController::SetEngineThreadMode(int32_t mode)
{
    if (auto* config = GetAppConfig())
        config->SetEngineThreadMode(mode);
}

int32_t PlaybackController::GetEngineThreadMode() const
{
    auto* config = GetAppConfig();
    return config != nullptr ? config->GetEngineThreadMode() : 1;
}

void PlaybackController::TransportStop()
{
    StopRecording();
}

void PlaybackController::onNotification(const pz::Utils::Notification<EControllerHint>&) {}
} // namespace pryx
