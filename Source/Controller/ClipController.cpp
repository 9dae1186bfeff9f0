#include "Controller/ClipController.h"

#include "Controller/TrackController.h"
#include "Model/AudioTrack.h"
#include "Model/ClipRegion.h"
#include "Model/MidiClip.h"
#include "Model/MidiTrack.h"
#include "Model/Project.h"

namespace pryx
{
ClipController::CommandTarget::CommandTarget(ClipController& clipController) : controller(clipController) {}

void ClipController::CommandTarget::getAllCommands(juce::Array<juce::CommandID>&) {}

void ClipController::CommandTarget::getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo&) {}

bool ClipController::CommandTarget::perform(const InvocationInfo&) { return false; }

ClipController::ClipController(PryxController&) : commandTarget(*this) {}

ClipController::ClipController(ICurrentProject& source) : projectSource(&source), commandTarget(*this) {}

ClipController::~ClipController() = default;

Project* ClipController::GetProject() const { return projectSource != nullptr ? projectSource->GetCurrentProject() : nullptr; }

std::shared_ptr<MediaClip> ClipController::GetClip(const juce::Uuid& clipId) const
{
    const Project* project = GetProject();
    if (project == nullptr || clipId.isNull())
        return nullptr;
    const juce::Uuid trackId = project->GetTrackIdOfItem(clipId);
    if (trackId.isNull())
        return nullptr;
    const auto track = project->GetTrack(trackId);
    if (const auto* audio = dynamic_cast<const AudioTrack*>(track.get()))
        return audio->GetClips()->GetClipById(clipId);
    if (const auto* midi = dynamic_cast<const MidiTrack*>(track.get()))
        return midi->GetClips()->GetClipById(clipId);
    return nullptr;
}

int ClipController::GetClipKind(const juce::Uuid& clipId) const
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr)
        return 0;
    const int kind = clip->GetClipType();
    return kind == MediaClip::ClipType_Audio || kind == MediaClip::ClipType_Midi ? kind : 0;
}

juce::Uuid ClipController::GetClipTrackId(const juce::Uuid& clipId) const
{
    const Project* project = GetProject();
    return project != nullptr && !clipId.isNull() ? project->GetTrackIdOfItem(clipId) : juce::Uuid::null();
}

pz::Result ClipController::GetClipRegion(const juce::Uuid& clipId, Region& region) const
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr || clip->GetRegionCount() < 1)
        return pz::Result_NotFound;
    region = clip->GetRegion(0);
    return pz::Result_Success;
}

std::unique_ptr<Region> ClipController::CopyClipRegion(const juce::Uuid& clipId, int index) const
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr || index < 0 || index >= clip->GetRegionCount())
        return nullptr;
    return std::make_unique<Region>(clip->GetRegion(index));
}

std::shared_ptr<MidiEventCollection> ClipController::GetClipEventCollection(const juce::Uuid& clipId) const
{
    const auto midi = std::dynamic_pointer_cast<MidiClip>(GetClip(clipId));
    return midi != nullptr ? midi->GetEventCollection() : nullptr;
}
} // namespace pryx
