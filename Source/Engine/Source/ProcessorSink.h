#pragma once

// The root of a document's processing graph: its input pins receive what reaches the audio
// device. For each segment of a device block it runs the three render stages over the graph (on
// the calling thread, or layer by layer on the engine's workers), mixes its inputs into the
// device channels, applies the master gain, and watches for dropouts: after repeated late blocks
// it stops rendering and has the message thread stop the transport and post a notice.
#include "Engine/Source/DropoutWatch.h"
#include "Engine/Source/EngineScheduler.h"
#include "Engine/Source/IProcessorGraph.h"
#include "Engine/Source/MixerSource.h"
#include "Engine/Source/RenderTypes.h"
#include "Time/IBlockRenderer.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

namespace pryx
{
class AppNotificationController;
class ProcessorGraph;
class Transport;

class ProcessorSink final : public MixerSource, public IBlockRenderer, private juce::AsyncUpdater
{
public:
    // Two input pins and one output pin; the graph's factory files it and gives it the set-up.
    ProcessorSink(IEngineController& engine, int64_t id);
    ~ProcessorSink() override;

    pz::Result Initialize() override;
    pz::Result Uninitialize() override;
    pz::Result ActivateUpstream() override;
    pz::Result SetAudioSetup(const AudioSetup& setup) override;
    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override;

    // Start of playback: latencies again, a fresh dropout history, rendering resumes.
    void TransportStart() override;

    // Engine start and stop (the engine calls them): the master gain starts without a ramp.
    void OnStart();
    void OnStop();
    // One segment of the device block: renders into the engine's render buffer.
    void OnTick(const BufferTimes& times, int64_t segmentStart, int64_t segmentLength);
    // IBlockRenderer: the time manager's tick.
    void RenderPiece(int64_t offset, int64_t length, int64_t elapsedSamples, int64_t nowUTicks) override;

    // Runs the three stages for one segment into buffer. reported tells whether bit 0x040
    // survived stage 2.
    void ProcessAllStages(const BufferTimes& times, RenderFlags flags, juce::AudioBuffer<float>& buffer, bool& reported);
    void ScheduleUpstreamLayeredTasks(const BufferTimes& times, RenderFlags flags, int channelCount, int sampleCount);

    // Builds the layered render of everything upstream, for the graph at topology `version`: one
    // task per output pin, except that a processor whose only input comes from a processor that
    // feeds nothing else renders that processor itself, by pulling it, within its own task. A
    // track's chain of processors is then one task, and its layers need no barriers between them.
    // Off the audio thread, under the engine mutex (the graph calls it after each edit).
    void BuildRenderPlan(const IProcessorGraph::ProcessorMap& processors, uint64_t version);
    // The layers of the last plan built (for tests and measurements).
    const EngineScheduler::Layers& GetRenderPlanLayers() const noexcept { return planLayers; }
    // The dropout watch: enters the block's result; silences a block the scheduler cut short.
    void ProcessProcessingResult(const EngineScheduler::ProcessingResult& result, juce::AudioBuffer<float>& buffer);
    void InitMuteDueToSoloStates();

    bool IsFinishFlagKept() const noexcept { return finishFlagKept.load(); }
    bool IsStoppedByDropout() const noexcept { return watch.IsStopped(); }
    int64_t GetBlockDeadline() const noexcept { return blockDeadline; }
    void SetSegment(int64_t start, int64_t length) noexcept;

    // 1 renders layer by layer on the engine's workers, anything else on the calling thread.
    // Taken from the setting "EngineThreadMode" when the sink initialises and the engine starts.
    void SetThreadMode(int mode) noexcept { threadMode.store(mode); }
    int GetThreadMode() const noexcept { return threadMode.load(); }

    // Where the dropout notice goes; null (the default) uses the program's notification centre.
    void SetNotificationController(AppNotificationController* controller) noexcept { noticeTarget = controller; }

private:
    void handleAsyncUpdate() override;
    void StopListeningToTransport();
    void RenderInputPin(int index, const BufferTimes& times, RenderFlags& flags);
    // Answers the longest block among the connected input pins.
    int MixIntoDevice(juce::AudioBuffer<float>& buffer);
    // Fills meterScratch with the per-sample peaks of the even and the odd device channels.
    void GatherPeaks(const juce::AudioBuffer<float>& buffer, int maxLength);
    void ApplyMasterGain(juce::AudioBuffer<float>& buffer, float gain);
    float GetMasterVolume() const;

    // The render plan: its tasks read the block's times, flags and shape from here.
    EngineScheduler::Layers planLayers;
    // Keep what the plan's tasks point at alive until the next plan replaces it.
    std::vector<std::shared_ptr<ProcessorOutputPin>> planPins;
    std::vector<std::shared_ptr<Processor>> planProcessors;
    // The graph topology the plan was built for; 0 before the first.
    uint64_t planVersion = 0;
    BufferTimes blockTimes;
    RenderFlags blockFlags = 0;
    int blockSamples = 0;
    juce::AudioBuffer<float>* blockBuffer = nullptr;

    juce::AudioBuffer<float> renderBuffer;
    juce::AudioBuffer<float> meterScratch;
    float lastGain = 0.0f;
    int64_t segmentStart = 0;
    int64_t segmentLength = 0;
    int64_t blockDeadline = 0;
    DropoutWatch watch;
    std::atomic<bool> finishFlagKept { false };
    // The flag word the sink's own stage-2 task leaves in the layered render.
    RenderFlags layeredStageFlags = 0;
    AppNotificationController* noticeTarget = nullptr;
    // Registered from Initialize to Uninitialize.
    Transport* listenedTransport = nullptr;
    std::atomic<int> threadMode { 1 };
};
} // namespace pryx
