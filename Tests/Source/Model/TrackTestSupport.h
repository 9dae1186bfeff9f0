#pragma once

// A minimal track kind with a mixer strip and a recorder in a stand-in graph, services that record
// what the track asks of them, and a listener that collects track hints.
#include "../Engine/EngineTestSupport.h"
#include "../Engine/ChunkTestSupport.h"
#include "Engine/Source/AudioRecorderSource.h"
#include "Engine/Source/AudioTrackSource.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Model/Track.h"
#include "UlvoPersistDDX.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace pryx::test
{
class RecordingServices : public StandaloneTrackServices
{
public:
    int32_t GetDefaultLaneViewMode() override { return defaultLaneMode; }
    void SetProjectLaneViewMode(int32_t mode, bool applyToAll) override { projectModeCalls.push_back({ mode, applyToAll }); }
    int32_t GetProjectAutomationLaneCount() override { return projectLaneCount; }
    bool IsTimeRangeSelectionEmpty(const juce::Uuid& laneId) override { return selectedLanes.count(laneId) == 0; }
    void RemoveTimeRangeSelection(const juce::Uuid& laneId) override { selectedLanes.erase(laneId); }
    void NotifySelectionChanged(int32_t kind) override { selectionNotifications.push_back(kind); }
    // Acts as the track controller: a send pin on the sender, connected to the receiver.
    pz::Result AddSend(IMixerSource& sending, IMixerSource& receiving, const juce::Uuid& targetId, bool) override
    {
        auto* sender = dynamic_cast<MixerSource*>(&sending);
        if (sender == nullptr || graph == nullptr)
            return pz::Result_Param;
        std::scoped_lock lock(graph->GetEngineMutex());
        const int64_t to = receiving.GetMixerProcessor().GetProcessorId();
        const int pin = sender->AddSend(to, targetId).pin;
        addedSends.push_back({ sender->GetProcessorId(), to });
        return graph->Connect(sender->GetProcessorId(), pin, to, 0);
    }
    bool GetMuteOverride() override { return muteOverride; }
    bool GetSoloOverride() override { return soloOverride; }

    int32_t defaultLaneMode = 1;
    int32_t projectLaneCount = 0;
    bool muteOverride = false;
    bool soloOverride = false;
    std::set<juce::Uuid> selectedLanes;
    std::vector<int32_t> selectionNotifications;
    std::vector<std::pair<int32_t, bool>> projectModeCalls;
    std::vector<std::pair<int64_t, int64_t>> addedSends;
    IProcessorGraph* graph = nullptr;
};

class TestTrack final : public Track
{
public:
    TestTrack(std::shared_ptr<ProcessorGraph> graph, std::shared_ptr<ITrackServices> services, bool withProcessors = true)
        : Track(graph, std::move(services))
    {
        if (withProcessors)
        {
            std::scoped_lock lock(graph->GetEngineMutex());
            mixer = std::make_shared<AudioTrackSource>(*graph, graph->CreateProcessorId(), GetId());
            graph->AddProcessor(mixer);
            recorder = std::make_shared<AudioRecorderSource>(*graph, graph->CreateProcessorId(), GetId());
            graph->AddProcessor(recorder);
        }
    }
    TestTrack(const TestTrack& source) : Track(source) {}

    std::shared_ptr<IMixerSource> GetProcessor() const override { return mixer; }
    std::shared_ptr<IMixerSource> GetMixerSource() const override { return mixer; }
    std::shared_ptr<IRecorderSource> GetRecorder() const override { return recorder; }
    std::shared_ptr<IRecorderSource> GetAudioRecorder() const override { return recorder; }
    int32_t GetType() const override { return TrackType_Audio; }
    bool AreAllClipsReady() const override { return clipsReady; }
    void RemoveRecordingClip(const juce::Uuid& clipId) override { removedClips.push_back(clipId); }

    using Track::GetRecordedClipIds;

    std::shared_ptr<AudioTrackSource> mixer;
    std::shared_ptr<AudioRecorderSource> recorder;
    bool clipsReady = true;
    std::vector<juce::Uuid> removedClips;
};

class HintRecorder final : public pz::Utils::Listener<ETrackChangeHint>
{
public:
    struct Entry
    {
        ETrackChangeHint hint;
        std::any data;
    };

    explicit HintRecorder(Track& track) { StartListening(&track); }

    std::vector<Entry> Take()
    {
        std::scoped_lock lock(mutex);
        return std::exchange(entries, {});
    }
    std::vector<ETrackChangeHint> TakeHints()
    {
        std::vector<ETrackChangeHint> hints;
        for (auto& e : Take())
            hints.push_back(e.hint);
        return hints;
    }
    // Detached deliveries arrive on another thread.
    bool WaitForCount(size_t count)
    {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(2), [&] { return entries.size() >= count; });
    }

protected:
    void onNotification(const pz::Utils::Notification<ETrackChangeHint>& notification) override
    {
        {
            std::scoped_lock lock(mutex);
            entries.push_back({ notification.hint, notification.data });
        }
        arrived.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Entry> entries;
};

struct TrackFixture
{
    TestEngineController engine;
    std::recursive_mutex& engineMutex = engine.GetEngineMutex();
    std::shared_ptr<ProcessorGraph> graph = std::make_shared<ProcessorGraph>(engine);
    std::shared_ptr<RecordingServices> services = [this] {
        auto s = std::make_shared<RecordingServices>();
        s->graph = graph.get();
        return s;
    }();

    std::shared_ptr<TestTrack> MakeTrack(bool withProcessors = true)
    {
        return std::make_shared<TestTrack>(graph, services, withProcessors);
    }
};

inline juce::String ToHex(const std::vector<uint8_t>& bytes)
{
    return juce::String::toHexString(bytes.data(), static_cast<int>(bytes.size()), 0);
}
} // namespace pryx::test
