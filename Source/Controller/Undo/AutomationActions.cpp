#include "Controller/Undo/AutomationActions.h"

#include "Controller/ModelController.h"
#include "Model/IPryxTrack.h"
#include "Model/Track.h"

namespace pryx
{
namespace
{
constexpr int32_t TrackKind = 0;
constexpr int32_t ChainProcessorKind = 1;
constexpr int32_t ParameterNotification = 7;

bool IsTrackKind(int32_t kind) noexcept
{
    return kind == TrackKind || kind == ChainProcessorKind;
}
} // namespace

// ---------------------------------------------------------------------------------------------
TrackListAutomationTarget::TrackListAutomationTarget(TrackSource trackSource, ModelController* modelController)
    : tracks(std::move(trackSource)), model(modelController)
{
}

std::shared_ptr<IPryxTrack> TrackListAutomationTarget::GetTrack(const juce::Uuid& trackId)
{
    if (!tracks || trackId.isNull())
        return nullptr;
    for (auto& track : tracks())
        if (track != nullptr && track->GetId() == trackId)
            return track;
    return nullptr;
}

juce::Uuid TrackListAutomationTarget::GetTrackOfCollection(const AutomationCollection& collection)
{
    if (tracks)
        for (auto& track : tracks())
            if (auto* concrete = dynamic_cast<Track*>(track.get()))
                for (const auto* own : concrete->GetAutomationCollections())
                    if (own == &collection)
                        return track->GetId();
    return juce::Uuid::null();
}

std::shared_ptr<Automation> TrackListAutomationTarget::GetAutomation(int32_t kind, const juce::Uuid& ownerId, const UPID& upid)
{
    if (!IsTrackKind(kind))
        return model != nullptr ? model->GetAutomation(kind, ownerId, upid) : nullptr;
    auto* track = dynamic_cast<Track*>(GetTrack(ownerId).get());
    return track != nullptr ? track->FindAutomation(upid) : nullptr;
}

pz::Result TrackListAutomationTarget::SetAutomation(int32_t kind, const juce::Uuid& ownerId, const Automation& automation)
{
    if (!IsTrackKind(kind))
        return model != nullptr ? model->AddAutomation(kind, ownerId, automation) : pz::Result_NotFound;
    auto* track = dynamic_cast<Track*>(GetTrack(ownerId).get());
    if (track == nullptr)
        return pz::Result_NotFound;
    // Replaces in place, so a second envelope for the parameter never appears.
    const auto result = static_cast<pz::Result>(track->UpdateAutomation(automation));
    if (result == pz::Result_Success)
        if (auto live = track->FindAutomation(automation.GetUPID()))
            live->ApplyValueAtNow();
    return result;
}

pz::Result TrackListAutomationTarget::RemoveAutomation(int32_t kind, const juce::Uuid& ownerId, const UPID& upid)
{
    if (!IsTrackKind(kind))
        return model != nullptr ? model->RemoveAutomation(kind, ownerId, upid) : pz::Result_NotFound;
    auto* track = dynamic_cast<Track*>(GetTrack(ownerId).get());
    return track != nullptr ? static_cast<pz::Result>(track->RemoveAutomation(upid)) : pz::Result_NotFound;
}

juce::Uuid TrackListAutomationTarget::GetAutomationOwnerId(const UPID& upid)
{
    if (!IsTrackKind(Automation::KindClassOf(upid)))
        return model != nullptr ? model->GetAutomationOwnerId(upid) : juce::Uuid::null();
    if (tracks)
        for (auto& track : tracks())
            if (auto* concrete = dynamic_cast<Track*>(track.get()); concrete != nullptr && concrete->FindAutomation(upid) != nullptr)
                return track->GetId();
    return juce::Uuid::null();
}

void CopyDetached(Automation& target, const Automation& source)
{
    target = source;
    target.Unbind();
}

// ---------------------------------------------------------------------------------------------
UndoableEditAutomation::UndoableEditAutomation(std::shared_ptr<IAutomationActionTarget> actionTarget, int32_t laneKind,
                                               const juce::Uuid& owner, const Automation& beforeEdit, const Automation& afterEdit)
    : target(std::move(actionTarget)), kind(laneKind), ownerId(owner)
{
    CopyDetached(before, beforeEdit);
    CopyDetached(after, afterEdit);
}

UndoableEditAutomation::UndoableEditAutomation(std::shared_ptr<IAutomationActionTarget> actionTarget, const Automation& live,
                                               AutomationPoints newNodes)
    : target(std::move(actionTarget)), kind(Automation::KindClassOf(live.GetUPID())), nodes(std::move(newNodes))
{
    if (target != nullptr)
        ownerId = target->GetAutomationOwnerId(live.GetUPID());
    CopyDetached(before, live);
    CopyDetached(after, live);
    after.SetNodes(nodes);
}

bool UndoableEditAutomation::perform()
{
    if (target == nullptr)
        return false;
    constexpr int32_t TempoKind = 3;
    if (nodes.empty() || kind == TempoKind)
    {
        result = target->SetAutomation(kind, ownerId, after);
        return result == pz::Result_Success;
    }
    auto live = target->GetAutomation(kind, ownerId, before.GetUPID());
    if (live == nullptr)
        return false;
    // The first perform writes into the live envelope itself: it may be recording on.
    live->SetNodes(nodes);
    nodes.clear();
    result = pz::Result_Success;
    return true;
}

bool UndoableEditAutomation::undo()
{
    if (target == nullptr)
        return false;
    result = target->SetAutomation(kind, ownerId, before);
    return result == pz::Result_Success;
}

// ---------------------------------------------------------------------------------------------
UndoableAddAutomation::UndoableAddAutomation(std::shared_ptr<IAutomationActionTarget> actionTarget, int32_t laneKind,
                                             const juce::Uuid& owner, const Automation& added)
    : target(std::move(actionTarget)), kind(laneKind), ownerId(owner)
{
    CopyDetached(automation, added);
}

bool UndoableAddAutomation::perform()
{
    const auto parameter = automation.GetParameter();
    if (target == nullptr || parameter == nullptr)
        return false;
    savedValue = parameter->GetNormalisedValue();
    result = target->SetAutomation(kind, ownerId, automation);
    return result == pz::Result_Success;
}

bool UndoableAddAutomation::undo()
{
    if (target == nullptr)
        return false;
    result = target->RemoveAutomation(kind, ownerId, automation.GetUPID());
    if (result != pz::Result_Success)
        return false;
    const auto parameter = automation.GetParameter();
    if (parameter == nullptr)
        return false;
    parameter->SetNormalisedValue(savedValue, ParameterNotification);
    return true;
}

// ---------------------------------------------------------------------------------------------
UndoableAddTrackLane::UndoableAddTrackLane(std::shared_ptr<IAutomationActionTarget> actionTarget, const juce::Uuid& track,
                                           const UPID& upid)
    : target(std::move(actionTarget)), trackId(track), lane(juce::Uuid(), upid, AutomationTrackLane::DefaultHeight, -1)
{
}

UndoableAddTrackLane::UndoableAddTrackLane(std::shared_ptr<IAutomationActionTarget> actionTarget, const juce::Uuid& track,
                                           const UPID& upid, bool bypassToSet)
    : UndoableAddTrackLane(std::move(actionTarget), track, upid)
{
    applyBypass = true;
    bypass = bypassToSet;
}

bool UndoableAddTrackLane::perform()
{
    auto track = target != nullptr ? target->GetTrack(trackId) : nullptr;
    if (track == nullptr || track->AddAutomationLaneWithId(lane.id, lane.upid, lane.height).isNull())
        return false;
    if (applyBypass)
        if (auto automation = target->GetAutomation(Automation::KindClassOf(lane.upid), trackId, lane.upid))
            automation->SetBypassed(bypass);
    return true;
}

bool UndoableAddTrackLane::undo()
{
    auto track = target != nullptr ? target->GetTrack(trackId) : nullptr;
    if (track == nullptr || !track->GetAutomationLaneCollection().Contains(lane.id))
        return false;
    return track->RemoveAutomationLane(lane.id) == pz::Result_Success;
}
} // namespace pryx
