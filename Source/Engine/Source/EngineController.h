#pragma once

// Owner of the audio engine: the engine lock, the time manager and transport, the worker pool,
// the audio set-up the engine renders with, the device buffers the processors reach, the CPU-load
// figure and the bounce listeners. The device manager's callback calls ProcessDeviceBlock for
// every device block; everything else runs on the message thread. A document's graph is bound
// with Initialize and released with Shutdown.
#include "Engine/Source/EngineScheduler.h"
#include "Engine/Source/IDeviceManager.h"
#include "Engine/Source/IEngineController.h"
#include "PryxShared/Utils/Result.h"
#include "Time/PryxTimer.h"
#include "Time/TimeManager.h"
#include "Time/Transport.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace juce
{
class AudioFormatManager;
class AudioFormatReader;
class AudioPluginFormatManager;
} // namespace juce

namespace pryx
{
class AudioExportProperties;
class DeviceManager;
class PryxController;

// Told when the engine has its processing graph (and when it loses it).
class IEngineListener
{
public:
    virtual ~IEngineListener() = default;
    virtual void OnEngineInitialized(bool initialized) = 0;
};

class EngineController final : public IEngineController, public IDeviceManager::Listener
{
public:
    // Renders the blocks of the process-wide device manager. owner may be null (an engine
    // without the application).
    explicit EngineController(PryxController* owner);
    explicit EngineController(PryxController& owner) : EngineController(&owner) {}
    // With devices null the engine has no device: it keeps its own set-up and renders only what
    // it is handed.
    EngineController(PryxController* owner, DeviceManager* devices);
    ~EngineController() override;

    EngineController(const EngineController&) = delete;
    EngineController& operator=(const EngineController&) = delete;

    PryxController* GetController() const { return owner; }

    // IEngineController
    TimeManager* GetTimeManager() override { return timeManager.get(); }
    IPryxTimer* GetTimer() override { return &timer; }
    Transport* GetTransport() override { return transport.get(); }
    std::shared_ptr<ProcessorGraph> GetProcessorGraph() override;
    EngineScheduler& GetScheduler() override { return *scheduler; }
    const AudioSetup& GetAudioSetup() const override { return audioSetup; }
    bool IsOfflineRendering() const override { return offlineRendering.load(); }
    bool IsRecordingEngaged() const override;
    int64_t GetRecordingLatency() const override { return GetCompensatedLatency(); }
    pz::Result ProvideRenderBuffer(juce::AudioBuffer<float>& buffer, bool inputSide, int firstChannel,
                                   int channelCount) override;
    void SetRenderSegment(int64_t start, int64_t length) override
    {
        segmentStart = start;
        segmentLength = length;
    }
    juce::AudioFormat* FindFormatForFileExtension(const juce::String& extension) override;
    std::recursive_mutex& GetEngineMutex() override { return engineMutex; }
    int32_t GetPanLaw() const override { return panLaw.load(); }
    void SetPanLaw(int32_t kind) override { panLaw.store(kind); }
    bool ShouldStopTransportOnDropout() const override;

    // Binds a document's graph: 3 when already initialised, 17 for an empty graph, else the
    // graph's or the transport's result.
    pz::Result Initialize(std::shared_ptr<ProcessorGraph> graph);
    // 3 when not initialised.
    pz::Result Shutdown();
    pz::Result Start();
    pz::Result Stop();
    bool IsRunning() const { return running.load(); }
    bool IsInitialized() const { return initialized; }
    std::string GetEngineVersion() const { return "ac-2026-03-25"; }

    juce::AudioFormatManager& GetAudioFormatManager() { return *audioFormats; }
    juce::AudioPluginFormatManager& GetPluginFormatManager() { return *pluginFormats; }
    // A reader for the file, by its extension first and then by trying every format on its
    // content (MP3 excepted); empty when none reads it.
    std::shared_ptr<juce::AudioFormatReader> CreateReaderFor(juce::String& path);

    void SetStopOnDropoutEnabled(bool enabled) { stopOnDropout.exchange(enabled); }
    // Commands withdraw the permission while they run on the message thread.
    std::atomic<bool>& GetStopOnDropoutPermission() noexcept { return stopOnDropout; }

    // Device entry (audio thread, never waits): renders the block through RenderBlock, or
    // silence while an offline render runs, the engine is stopped, the engine lock cannot be
    // had or the block's channels differ from the engine's set-up.
    void ProcessDeviceBlock(juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output);
    // Render entry: ticks the time manager for the block under the engine lock; silence in the
    // output when the lock cannot be had. Answers 0.
    pz::Result RenderBlock(juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output);

    // Under the engine lock (waits for it).
    pz::Result SetAudioSetup(const AudioSetup& setup);
    int GetInputLatency() const;
    int GetOutputLatency() const;
    // Input + output latency - block size - the configured compensation, in samples.
    int64_t GetCompensatedLatency() const;

    // Moving average of render time over block duration (about half a second).
    double GetCpuLoad() const { return cpuLoad.load(std::memory_order_relaxed); }
    // The load after one more block that took elapsedSeconds to render at the set-up given.
    static double FoldCpuLoad(double load, double elapsedSeconds, const AudioSetup& setup);

    int32_t GetEngineOption() const { return GetPanLaw(); }
    void SetEngineOption(int32_t option) { SetPanLaw(option); }

    pz::Result AddBounceProgressListener(BounceProgressListener* listener);
    pz::Result RemoveBounceProgressListener(BounceProgressListener* listener);
    // Told on the bouncing thread by the offline bounce.
    void NotifyBounceStarted();
    void NotifyBounceProgress(float percent, bool* cancel);
    void NotifyBounceFinished(bool cancelled);

    // Renders the request's items into their files (OfflineBounce); call from a background
    // thread that does not hold the engine lock.
    pz::Result BounceAudio(AudioExportProperties& request);

    // For the offline render: while set, the device entry is silent without touching the engine
    // lock, device start and stop reports are ignored and render buffers come from the offline
    // buffer, which PrepareOfflineRender sizes and clears.
    void SetOfflineRendering(bool offline) { offlineRendering.store(offline); }
    void PrepareOfflineRender(const AudioSetup& setup);

    // Call under the engine lock.
    void AddEngineListener(IEngineListener* listener);
    void RemoveEngineListener(IEngineListener* listener);

    // IDeviceManager::Listener
    void OnAudioDeviceAboutToStart(IDeviceManager* deviceManager) override;
    void OnAudioDeviceStopped(IDeviceManager* deviceManager) override;
    void OnDeviceConfigurationChanged() override;

private:
    using Clock = std::chrono::steady_clock;

    void TakeDeviceSetup();
    void NotifyEngineListeners(bool isInitialized);

    std::recursive_mutex engineMutex;
    std::atomic<bool> running { false };
    bool initialized = false;
    std::atomic<bool> offlineRendering { false };
    std::atomic<bool> stopOnDropout { true };
    // "TransportStopOnDropout", read on the message thread for the render threads.
    std::atomic<bool> stopOnDropoutSetting { false };
    juce::AudioBuffer<float> deviceInput;
    // Render thread only.
    int64_t segmentStart = 0;
    int64_t segmentLength = 0;
    juce::AudioBuffer<float> deviceOutput;
    juce::AudioBuffer<float> offlineRenderBuffer;
    std::atomic<int32_t> panLaw { 0 };
    AudioSetup audioSetup;
    std::unique_ptr<juce::AudioFormatManager> audioFormats;
    std::unique_ptr<juce::AudioPluginFormatManager> pluginFormats;
    std::unique_ptr<TimeManager> timeManager;
    std::unique_ptr<Transport> transport;
    PryxTimer timer;
    std::unique_ptr<EngineScheduler> scheduler;
    PryxController* owner = nullptr;
    DeviceManager* devices = nullptr;
    // Read without the engine lock by render workers; written under it.
    std::atomic<std::shared_ptr<ProcessorGraph>> graph;
    juce::ListenerList<BounceProgressListener> bounceListeners;
    std::atomic<double> cpuLoad { 0.0 };
    std::vector<IEngineListener*> engineListeners;
};
} // namespace pryx
