#pragma once

// An engine for tests of the processing graph: its own time manager, timer and transport, a
// settable set-up and a render buffer that the test owns. No device, no application.
#include "Engine/Source/EngineScheduler.h"
#include "Engine/Source/IEngineController.h"
#include "Time/PryxTimer.h"
#include "Time/TimeManager.h"
#include "Time/Transport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace pryx::test
{
class TestEngineController final : public IEngineController
{
public:
    TestEngineController();
    ~TestEngineController() override;

    TimeManager* GetTimeManager() override { return &timeManager; }
    IPryxTimer* GetTimer() override { return &timer; }
    ITransport* GetTransport() override { return &transport; }
    std::shared_ptr<ProcessorGraph> GetProcessorGraph() override { return graph; }
    EngineScheduler& GetScheduler() override { return scheduler; }
    const AudioSetup& GetAudioSetup() const override { return audioSetup; }
    bool IsOfflineRendering() const override { return offlineRendering; }
    bool IsRecordingEngaged() const override { return recordingEngaged; }
    int64_t GetRecordingLatency() const override { return recordingLatency; }
    // Refers buffer to renderBuffer (both sides), from firstChannel on.
    pz::Result ProvideRenderBuffer(juce::AudioBuffer<float>& buffer, bool inputSide, int firstChannel,
                                   int channelCount) override;
    void SetRenderSegment(int64_t start, int64_t length) override
    {
        segmentStart = start;
        segmentLength = length;
    }
    juce::AudioFormat* FindFormatForFileExtension(const juce::String& extension) override;
    std::recursive_mutex& GetEngineMutex() override { return engineMutex; }
    int32_t GetPanLaw() const override { return panLaw; }
    void SetPanLaw(int32_t kind) override { panLaw = kind; }
    bool ShouldStopTransportOnDropout() const override { return stopOnDropout; }

    // Set freely by tests.
    AudioSetup audioSetup;
    std::shared_ptr<ProcessorGraph> graph;
    juce::AudioBuffer<float> renderBuffer { 2, 441 };
    bool offlineRendering = false;
    bool recordingEngaged = false;
    int64_t recordingLatency = 0;
    int32_t panLaw = 0;
    bool stopOnDropout = false;
    // The piece the sink announced last.
    int64_t segmentStart = 0;
    int64_t segmentLength = 0;

private:
    std::recursive_mutex engineMutex;
    TimeManager timeManager;
    PryxTimer timer;
    Transport transport { timeManager };
    juce::AudioFormatManager formats;
    // A small pool of two workers, so layered renders really run in parallel.
    EngineScheduler scheduler { std::make_unique<thread_pool>(2) };
};
} // namespace pryx::test
