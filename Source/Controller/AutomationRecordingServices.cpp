#include "Controller/AutomationRecordingServices.h"

#include "Controller/ModelController.h"
#include "Controller/PlaybackController.h"
#include "Controller/PryxController.h"
#include "Engine/Source/EngineController.h"
#include "Model/IPryxTrack.h"
#include "Model/Project.h"
#include "Time/TimeManager.h"
#include "Time/Transport.h"

namespace pryx
{
AutomationRecordingServices::AutomationRecordingServices(AutomationRecordingHooks recordingHooks)
    : hooks(std::move(recordingHooks))
{
}

namespace
{
template <typename T>
auto Call(const std::function<T()>& hook, T fallback)
{
    return hook ? hook() : fallback;
}

// An undo leaves an unnamed transaction open; the pass's grouping may then see the previous pass's
// name and begin none, so the step the recording opens is named here.
bool PerformRecorded(juce::UndoManager& manager, juce::UndoableAction* action)
{
    if (!manager.perform(action))
        return false;
    if (manager.getCurrentTransactionName().isEmpty())
        manager.setCurrentTransactionName(AutomationRecordingTransactionName);
    return true;
}
} // namespace

bool AutomationRecordingServices::IsPerformingUndoRedo()
{
    auto* manager = Call<juce::UndoManager*>(hooks.undoManager, nullptr);
    return manager != nullptr && manager->isPerformingUndoRedo();
}

void AutomationRecordingServices::BeginRecordingTransaction()
{
    auto* manager = Call<juce::UndoManager*>(hooks.undoManager, nullptr);
    if (manager == nullptr)
        return;
    // Everything recorded during one pass of the transport, for any parameter, is one step.
    const auto pass = static_cast<int32_t>(Call<uint32_t>(hooks.transportPass, 0u));
    const int32_t stored = Call<int32_t>(hooks.getRecordingPass, 0);
    if (manager->getCurrentTransactionName() == AutomationRecordingTransactionName
        && (pass <= stored || manager->isPerformingUndoRedo()))
        return;
    manager->beginNewTransaction(AutomationRecordingTransactionName);
    if (hooks.setRecordingPass)
        hooks.setRecordingPass(pass);
}

bool AutomationRecordingServices::PerformAutomationEdit(Automation& live, const AutomationPoints& nodes)
{
    auto* manager = Call<juce::UndoManager*>(hooks.undoManager, nullptr);
    auto target = Call<std::shared_ptr<IAutomationActionTarget>>(hooks.target, nullptr);
    if (manager == nullptr || target == nullptr)
        return false;
    // Only an envelope its owner holds can be found again by undo and redo.
    const UPID upid = live.GetUPID();
    const juce::Uuid ownerId = target->GetAutomationOwnerId(upid);
    if (ownerId.isNull() || target->GetAutomation(Automation::KindClassOf(upid), ownerId, upid).get() != &live)
        return false;
    return PerformRecorded(*manager, new UndoableEditAutomation(target, live, nodes));
}

const ITimeManager* AutomationRecordingServices::GetTimeSource()
{
    return Call<const ITimeManager*>(hooks.timeSource, nullptr);
}

juce::Uuid AutomationRecordingServices::GetTrackOfCollection(const AutomationCollection& collection)
{
    auto target = Call<std::shared_ptr<IAutomationActionTarget>>(hooks.target, nullptr);
    return target != nullptr ? target->GetTrackOfCollection(collection) : juce::Uuid::null();
}

bool AutomationRecordingServices::HasTrackLane(const juce::Uuid& trackId, const UPID& upid)
{
    auto target = Call<std::shared_ptr<IAutomationActionTarget>>(hooks.target, nullptr);
    auto track = target != nullptr ? target->GetTrack(trackId) : nullptr;
    return track != nullptr && track->GetAutomationLaneCollection().HasLaneFor(upid);
}

bool AutomationRecordingServices::PerformAddTrackLane(const juce::Uuid& trackId, const UPID& upid)
{
    auto* manager = Call<juce::UndoManager*>(hooks.undoManager, nullptr);
    auto target = Call<std::shared_ptr<IAutomationActionTarget>>(hooks.target, nullptr);
    return manager != nullptr && target != nullptr && PerformRecorded(*manager, new UndoableAddTrackLane(target, trackId, upid));
}

bool AutomationRecordingServices::PerformAddTrackAutomation(const juce::Uuid& trackId, const Automation& automation)
{
    auto* manager = Call<juce::UndoManager*>(hooks.undoManager, nullptr);
    auto target = Call<std::shared_ptr<IAutomationActionTarget>>(hooks.target, nullptr);
    if (manager == nullptr || target == nullptr)
        return false;
    const int32_t kind = Automation::KindClassOf(automation.GetUPID());
    return PerformRecorded(*manager, new UndoableAddAutomation(target, kind, trackId, automation));
}

std::shared_ptr<Automation> AutomationRecordingServices::FindTrackAutomation(const juce::Uuid& trackId, const UPID& upid)
{
    auto target = Call<std::shared_ptr<IAutomationActionTarget>>(hooks.target, nullptr);
    return target != nullptr ? target->GetAutomation(Automation::KindClassOf(upid), trackId, upid) : nullptr;
}

// ---------------------------------------------------------------------------------------------
std::shared_ptr<AutomationRecordingServices> MakeProgramAutomationRecordingServices(PryxController& controller)
{
    AutomationRecordingHooks hooks;
    hooks.undoManager = [&controller]() -> juce::UndoManager* {
        auto* model = controller.GetModelController();
        return model != nullptr ? &model->GetUndoManager() : nullptr;
    };
    hooks.target = [&controller]() -> std::shared_ptr<IAutomationActionTarget> {
        auto* model = controller.GetModelController();
        if (model == nullptr)
            return nullptr;
        auto tracks = [model]() -> std::vector<std::shared_ptr<IPryxTrack>> {
            auto* project = model->GetProject();
            return project != nullptr ? project->GetAllTracks() : std::vector<std::shared_ptr<IPryxTrack>> {};
        };
        return std::make_shared<TrackListAutomationTarget>(std::move(tracks), model);
    };
    hooks.timeSource = [&controller]() -> const ITimeManager* {
        auto* engine = controller.GetEngineController();
        return engine != nullptr ? engine->GetTimeManager() : nullptr;
    };
    hooks.transportPass = [&controller]() -> uint32_t {
        auto* engine = controller.GetEngineController();
        auto* transport = engine != nullptr ? engine->GetTransport() : nullptr;
        return transport != nullptr ? transport->GetStartCount() : 0u;
    };
    hooks.getRecordingPass = [&controller]() -> int32_t {
        auto* playback = controller.GetPlaybackController();
        return playback != nullptr ? playback->GetAutomationRecordingPass() : 0;
    };
    hooks.setRecordingPass = [&controller](int32_t pass) {
        if (auto* playback = controller.GetPlaybackController())
            playback->SetAutomationRecordingPass(pass);
    };
    return std::make_shared<AutomationRecordingServices>(std::move(hooks));
}
} // namespace pryx
