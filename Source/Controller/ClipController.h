#pragma once

// Clip queries over the current project: a clip is found through the project's map of item ids
// to owning tracks, then in that track's clip list.
#include "Commands/PryxCommandTargetBase.h"
#include "PryxShared/Utils/Result.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace pryx
{
class ICurrentProject;
class MediaClip;
class MidiEventCollection;
class Project;
class PryxController;
class Region;
class TrackController;

class ClipController
{
public:
    // The clip commands, reached through the command manager.
    class CommandTarget : public PryxCommandTargetBase
    {
    public:
        explicit CommandTarget(ClipController& controller);

        void getAllCommands(juce::Array<juce::CommandID>& commands) override;
        void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
        bool perform(const InvocationInfo& info) override;

    private:
        ClipController& controller;
    };

    // The program's controller: no project until the document controller hands over its source.
    explicit ClipController(PryxController& owner);
    explicit ClipController(ICurrentProject& projectSource);
    ~ClipController();

    ClipController(const ClipController&) = delete;
    ClipController& operator=(const ClipController&) = delete;

    CommandTarget& GetCommandTarget() { return commandTarget; }
    void SetProjectSource(ICurrentProject* source) noexcept { projectSource = source; }

    std::shared_ptr<MediaClip> GetClip(const juce::Uuid& clipId) const;
    bool ClipExists(const juce::Uuid& clipId) const { return GetClip(clipId) != nullptr; }
    // 1 audio, 2 MIDI, 0 when not found.
    int GetClipKind(const juce::Uuid& clipId) const;
    // The owning track from the project's item map; null when not found.
    juce::Uuid GetClipTrackId(const juce::Uuid& clipId) const;
    // A copy of the first region; Result_NotFound when there is no such clip or region.
    pz::Result GetClipRegion(const juce::Uuid& clipId, Region& region) const;
    // A copy of the region at the index; null when not found.
    std::unique_ptr<Region> CopyClipRegion(const juce::Uuid& clipId, int index) const;
    // The MIDI clip's event collection; null for any other clip.
    std::shared_ptr<MidiEventCollection> GetClipEventCollection(const juce::Uuid& clipId) const;

private:
    Project* GetProject() const;

    ICurrentProject* projectSource = nullptr;
    CommandTarget commandTarget;
};
} // namespace pryx
