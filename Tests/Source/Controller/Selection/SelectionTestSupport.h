#pragma once

// A project of the test's own making behind real track and clip controllers, a selection
// controller over them, and a listener that records the selection hints in arrival order.
#include "../../Model/ClipTestSupport.h"
#include "../../Model/ProjectTestSupport.h"
#include "Controller/ClipController.h"
#include "Controller/SelectionController.h"
#include "Controller/TrackController.h"
#include "Model/AudioClip.h"
#include "Model/AudioTrack.h"
#include "Model/ClipRegion.h"
#include "Model/MidiClip.h"
#include "Model/MidiTrack.h"

#include <gtest/gtest.h>

#include <vector>

namespace pryx::test
{
class FixedProject final : public ICurrentProject
{
public:
    Project* GetCurrentProject() const override { return project; }
    Project* project = nullptr;
};

class TestSelectionServices final : public ISelectionServices
{
public:
    TrackController* GetTrackController() const override { return tracks; }
    ClipController* GetClipController() const override { return clips; }
    void SetCurrentTrack(const juce::Uuid& trackId) override
    {
        if (project != nullptr)
            project->SetCurrentTrackId(trackId);
    }
    juce::Uuid GetProjectTrackId() const override { return projectTrackId; }
    int64_t GetGridStepTicks() const override { return gridStep; }
    int64_t SnapTicksDown(int64_t ticks) const override
    {
        if (gridStep <= 0)
            return ticks;
        const int64_t r = ticks % gridStep;
        return ticks - (r < 0 ? r + gridStep : r);
    }

    TrackController* tracks = nullptr;
    ClipController* clips = nullptr;
    Project* project = nullptr;
    juce::Uuid projectTrackId = juce::Uuid::null();
    int64_t gridStep = 0;
};

// Each hint with the project's current track at the moment it arrived.
class SelectionHintRecorder final : public pz::Utils::Listener<ESelectionHint>
{
public:
    SelectionHintRecorder(SelectionController& controller, Project& watched) : project(watched) { StartListening(&controller); }
    ~SelectionHintRecorder() override { StopListeningAll(); }

    std::vector<int> Hints() const
    {
        std::vector<int> result;
        for (const auto& [hint, current] : entries)
            result.push_back(hint);
        return result;
    }
    std::vector<std::pair<int, juce::Uuid>> entries;

protected:
    void onNotification(const pz::Utils::Notification<ESelectionHint>& notification) override
    {
        entries.emplace_back(static_cast<int>(notification.hint), project.GetCurrentTrackId());
    }

private:
    Project& project;
};

struct SelectionFixture : ::testing::Test
{
    SelectionFixture()
    {
        source.project = f.project.get();
        services.tracks = &tracks;
        services.clips = &clips;
        services.project = f.project.get();
    }

    std::shared_ptr<IPryxTrack> Add(int32_t kind, const juce::Uuid& parent = juce::Uuid::null())
    {
        return f.project->insertTrack(kind, parent, juce::Uuid::null());
    }
    // An audio clip from start to end seconds, registered with the project.
    juce::Uuid AddAudioClip(const std::shared_ptr<IPryxTrack>& track, double start, double end)
    {
        auto clip = std::make_shared<AudioClip>();
        Place(*clip, start, end);
        std::dynamic_pointer_cast<AudioTrack>(track)->GetClips()->AddClip(clip);
        f.project->AddItemOwner(clip->GetId(), track->GetId());
        return clip->GetId();
    }
    juce::Uuid AddMidiClip(const std::shared_ptr<IPryxTrack>& track, double start, double end)
    {
        auto clip = std::make_shared<MidiClip>(juce::MidiMessageSequence {});
        Place(*clip, start, end);
        std::dynamic_pointer_cast<MidiTrack>(track)->GetClips()->AddClip(clip);
        f.project->AddItemOwner(clip->GetId(), track->GetId());
        return clip->GetId();
    }
    // One region from start to end seconds, set directly: an audio clip without media makes none.
    static void Place(MediaClip& clip, double start, double end)
    {
        clip.SetSourceLength(Secs(600));
        clip.SetTimebase(true);
        clip.AppendRegion(Region(Secs(start), Secs(end), Secs(end - start), Secs(0), Secs(start), Secs(0), Secs(0)));
        EXPECT_EQ(clip.GetRegionCount(), 1);
    }
    std::vector<juce::Uuid> Selected() { return selection.GetTrackSelection().GetUnkeyedItems(); }

    InstalledClock clock;
    ProjectFixture f;
    FixedProject source;
    TrackController tracks { source };
    ClipController clips { source };
    TestSelectionServices services;
    SelectionController selection { services };
};

// Holds the framework's modifier keys for its life.
class HeldModifiers
{
public:
    explicit HeldModifiers(int flags) : previous(juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(flags);
    }
    ~HeldModifiers() { juce::ModifierKeys::currentModifiers = previous; }

private:
    juce::ModifierKeys previous;
};
} // namespace pryx::test
