#pragma once

// A project over a stand-in graph with its own numbering switch, and a listener that records the
// project's hints together with whether the engine lock was held while they arrived.
#include "../Engine/EngineTestSupport.h"
#include "Engine/Source/MixerSource.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Model/Project.h"
#include "Model/TrackGroup.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

namespace pryx::test
{
class TestProjectServices final : public DefaultProjectServices
{
public:
    bool IsTrackNumberingIndexed() override { return indexed; }
    bool indexed = true;
};

class ProjectHintRecorder final : public pz::Utils::Listener<EProjectChangeHint>
{
public:
    struct Entry
    {
        int32_t hint;
        juce::Uuid id;
        bool engineLocked;
    };

    ProjectHintRecorder(Project& project, std::recursive_mutex& engineMutex) : mutex(engineMutex) { StartListening(&project); }

    // The tree hints only, in arrival order.
    std::vector<Entry> TreeHints() const
    {
        std::vector<Entry> result;
        for (const auto& e : entries)
            if (e.hint == 3 || e.hint == 5 || e.hint == 6)
                result.push_back(e);
        return result;
    }
    std::vector<Entry> entries;

protected:
    void onNotification(const pz::Utils::Notification<EProjectChangeHint>& notification) override
    {
        juce::Uuid id = juce::Uuid::null();
        if (const auto* value = std::any_cast<juce::Uuid>(&notification.data))
            id = *value;
        // Another thread cannot take the lock while this one holds it.
        const int32_t hint = static_cast<int32_t>(notification.hint);
        const bool tree = hint == 3 || hint == 5 || hint == 6;
        const bool locked = tree && std::async(std::launch::async, [this]
                                       {
                                           if (!mutex.try_lock())
                                               return true;
                                           mutex.unlock();
                                           return false;
                                       }).get();
        entries.push_back({ hint, id, locked });
    }

private:
    std::recursive_mutex& mutex;
};

struct ProjectFixture
{
    TestEngineController engine;
    std::recursive_mutex& engineMutex = engine.GetEngineMutex();
    std::shared_ptr<ProcessorGraph> graph = std::make_shared<ProcessorGraph>(engine);
    std::shared_ptr<TestProjectServices> services = std::make_shared<TestProjectServices>();
    std::unique_ptr<Project> project = std::make_unique<Project>(graph, services);

    int64_t ProcessorOf(const std::shared_ptr<IPryxTrack>& track) const
    {
        return track->GetMixerSource()->GetMixerProcessor().GetProcessorId();
    }
    std::vector<juce::String> Numbers() const
    {
        std::vector<juce::String> result;
        for (const auto& track : project->GetAllTracks())
            result.push_back(track->GetNumberText());
        return result;
    }
};
} // namespace pryx::test
