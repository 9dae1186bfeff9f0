#include "Engine/Source/EngineController.h"

#include "Config/IAppConfig.h"
#include "Controller/PlaybackController.h"
#include "Controller/PryxController.h"
#include "Engine/Source/DeviceManager.h"
#include "Engine/Source/EngineWorkers.h"
#include "Engine/Source/OfflineBounce.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Engine/Source/ProcessorSink.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>

namespace pryx
{
namespace
{
constexpr int DeviceEntryLockTries = 10;
constexpr int RenderEntryLockTries = 5;
// The sink may ask for the same device block again; a graph that never reports the block done
// must not hold the audio thread.
constexpr int MaxTicksPerBlock = 8;
constexpr int ReaderBufferBytes = 262144;

bool TryLock(std::unique_lock<std::recursive_mutex>& lock, int tries)
{
    for (int i = 0; i < tries; ++i)
        if (lock.try_lock())
            return true;
    return false;
}

// --- What the engine asks of the bound graph -------------------------------------------------
// The renderer the time manager hands each piece of a block to: the graph passes it to its sink.
IBlockRenderer* GraphBlockRenderer(ProcessorGraph& graph) { return &graph; }
pz::Result GraphInitializeProcessors(ProcessorGraph& graph) { return graph.InitializeProcessors(); }
pz::Result GraphUninitializeProcessors(ProcessorGraph& graph) { return graph.UninitializeProcessors(); }
void GraphSetAudioSetup(ProcessorGraph& graph, const AudioSetup& setup) { graph.SetAudioSetup(setup); }
void GraphResetMeters(ProcessorGraph& graph) { graph.ResetProcessorMeters(); }
void GraphEngineStarted(ProcessorGraph& graph)
{
    if (auto sink = graph.GetSink())
        sink->OnStart();
}
void GraphEngineStopped(ProcessorGraph& graph)
{
    if (auto sink = graph.GetSink())
        sink->OnStop();
}
// True once the sink has finished the device block or a dropout has stopped it (or there is no sink).
bool GraphBlockDone(ProcessorGraph& graph) { return graph.IsSinkBlockComplete() || graph.IsSinkHalted(); }
// ---------------------------------------------------------------------------------------------

bool IsValid(const AudioSetup& setup) { return setup.sampleRate > 0.0 && setup.blockSize > 0; }
} // namespace

EngineController::EngineController(PryxController* ownerController)
    : EngineController(ownerController, &DeviceManager::GetInstance())
{
}

EngineController::EngineController(PryxController* ownerController, DeviceManager* deviceManager)
    : audioFormats(std::make_unique<juce::AudioFormatManager>()),
      pluginFormats(std::make_unique<juce::AudioPluginFormatManager>()),
      timeManager(std::make_unique<TimeManager>()),
      transport(std::make_unique<Transport>(*timeManager)),
      owner(ownerController),
      devices(deviceManager)
{
    audioFormats->registerBasicFormats();

    // Both channels of a stereo device until a device says otherwise.
    audioSetup.sampleRate = 44100.0;
    audioSetup.blockSize = 512;
    audioSetup.outputChannels.setRange(0, 2, true);
    timeManager->SetSampleRate(audioSetup.sampleRate);

#if JUCE_PLUGINHOST_VST
    pluginFormats->addFormat(new juce::VSTPluginFormat());
#endif
#if JUCE_PLUGINHOST_VST3
    pluginFormats->addFormat(new juce::VST3PluginFormat());
#endif

    scheduler = std::make_unique<EngineScheduler>(CreateEngineWorkers());

    if (auto* config = GetAppConfig())
        stopOnDropoutSetting = config->GetTransportStopOnDropout();
    if (devices != nullptr)
        devices->SetEngineController(this);
}

EngineController::~EngineController()
{
    // Unbound first: this waits for a device block in progress, and no block follows.
    // JUCE deletes the device manager at the very end; an engine never outlives it in the
    // program, but make sure of it.
    if (devices != nullptr && devices == DeviceManager::GetExistingInstance())
    {
        devices->ReleaseEngineController(this);
        devices->RemoveListener(this);
    }
    else
    {
        devices = nullptr;
    }
    if (initialized)
        Shutdown();
    timeManager->SetTickTargets(nullptr, nullptr);
}

std::shared_ptr<ProcessorGraph> EngineController::GetProcessorGraph() { return graph.load(); }

bool EngineController::IsRecordingEngaged() const
{
    auto* playback = owner != nullptr ? owner->GetPlaybackController() : nullptr;
    return playback != nullptr && playback->IsRecording(true);
}

bool EngineController::ShouldStopTransportOnDropout() const
{
    return stopOnDropout.load() && ! offlineRendering.load() && stopOnDropoutSetting.load();
}

pz::Result EngineController::Initialize(std::shared_ptr<ProcessorGraph> newGraph)
{
    const std::lock_guard<std::recursive_mutex> lock(engineMutex);
    if (initialized)
        return pz::Result_Init;
    if (newGraph == nullptr)
        return pz::Result_Incomplete;
    graph.store(newGraph);

    timeManager->SetTickTargets(transport.get(), GraphBlockRenderer(*newGraph));
    if (const pz::Result result = GraphInitializeProcessors(*newGraph); result != pz::Result_Success)
        return result;

    if (auto* config = GetAppConfig())
        stopOnDropoutSetting = config->GetTransportStopOnDropout();

    // When the device runs, this starts the engine at once, on this thread.
    if (devices != nullptr)
    {
        devices->AddListener(newGraph.get());
        devices->AddListener(this);
    }
    TakeDeviceSetup();

    GraphSetAudioSetup(*newGraph, audioSetup);
    if (const int32_t result = transport->Prepare(); result != 0)
        return static_cast<pz::Result>(result);
    initialized = true;
    NotifyEngineListeners(true);
    return pz::Result_Success;
}

pz::Result EngineController::Shutdown()
{
    const std::lock_guard<std::recursive_mutex> lock(engineMutex);
    if (! initialized)
        return pz::Result_Init;
    if (devices != nullptr)
        devices->RemoveListener(this);
    if (auto bound = graph.exchange(nullptr))
    {
        if (devices != nullptr)
            devices->RemoveListener(bound.get());
        GraphUninitializeProcessors(*bound);
    }
    timeManager->SetTickTargets(nullptr, nullptr);
    initialized = false;
    NotifyEngineListeners(false);
    return pz::Result_Success;
}

pz::Result EngineController::Start()
{
    if (running.load())
        Stop();
    const std::lock_guard<std::recursive_mutex> lock(engineMutex);
    TakeDeviceSetup();
    if (auto bound = graph.load())
        GraphSetAudioSetup(*bound, audioSetup);
    if (auto* config = GetAppConfig())
        stopOnDropoutSetting = config->GetTransportStopOnDropout();
    running = true;
    timeManager->OnEngineStarted();
    if (auto bound = graph.load())
        GraphEngineStarted(*bound);
    return pz::Result_Success;
}

pz::Result EngineController::Stop()
{
    if (! running.load())
        return pz::Result_Success;
    const std::lock_guard<std::recursive_mutex> lock(engineMutex);
    running = false;
    timeManager->OnEngineStopped();
    if (auto bound = graph.load())
    {
        GraphEngineStopped(*bound);
        GraphResetMeters(*bound);
    }
    return pz::Result_Success;
}

void EngineController::TakeDeviceSetup()
{
    if (devices == nullptr)
        return;
    const AudioSetup deviceSetup = devices->GetAudioSetup();
    if (IsValid(deviceSetup))
    {
        audioSetup = deviceSetup;
        timeManager->SetSampleRate(audioSetup.sampleRate);
    }
}

std::shared_ptr<juce::AudioFormatReader> EngineController::CreateReaderFor(juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath(path))
        return nullptr;
    const juce::File file(path);
    if (! file.existsAsFile())
        return nullptr;

    const auto tryFormat = [&file](juce::AudioFormat& format) -> std::shared_ptr<juce::AudioFormatReader> {
        auto stream = file.createInputStream();
        if (stream == nullptr)
            return nullptr;
        auto* buffered = new juce::BufferedInputStream(stream.release(), ReaderBufferBytes, true);
        if (auto* reader = format.createReaderFor(buffered, true))
            return std::shared_ptr<juce::AudioFormatReader>(reader);
        return nullptr;
    };

    // By the file's name first, then by its content; the MP3 reader takes too much for MP3 to be
    // tried on files that do not say they are.
    for (int i = 0; i < audioFormats->getNumKnownFormats(); ++i)
    {
        auto* format = audioFormats->getKnownFormat(i);
        if (! format->canHandleFile(file))
            continue;
        if (! file.hasReadAccess())
            break;
        if (auto reader = tryFormat(*format))
            return reader;
    }
    for (int i = 0; i < audioFormats->getNumKnownFormats(); ++i)
    {
        auto* format = audioFormats->getKnownFormat(i);
        if (format->getFormatName().containsIgnoreCase("MP3"))
            continue;
        if (auto reader = tryFormat(*format))
            return reader;
    }
    // Extracting the audio of a video file is not available on this system.
    return nullptr;
}

juce::AudioFormat* EngineController::FindFormatForFileExtension(const juce::String& extension)
{
    return audioFormats->findFormatForFileExtension(extension);
}

void EngineController::ProcessDeviceBlock(juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output)
{
    if (offlineRendering.load() || ! running.load())
    {
        input.clear();
        output.clear();
        return;
    }

    std::unique_lock<std::recursive_mutex> lock(engineMutex, std::defer_lock);
    if (! TryLock(lock, DeviceEntryLockTries))
    {
        input.clear();
        output.clear();
        return;
    }

    const int outputs = audioSetup.outputChannels.countNumberOfSetBits();
    const int inputs = audioSetup.inputChannels.countNumberOfSetBits();
    // A device change is under way; the following start takes the new set-up.
    if (outputs == 0 || output.getNumChannels() != outputs || (inputs != 0 && input.getNumChannels() != inputs))
    {
        input.clear();
        output.clear();
        return;
    }

    const auto before = Clock::now();
    RenderBlock(input, output);
    const auto after = Clock::now();
    const double elapsed = std::chrono::duration<double>(after - before).count();
    cpuLoad.store(FoldCpuLoad(cpuLoad.load(std::memory_order_relaxed), elapsed, audioSetup), std::memory_order_relaxed);
}

double EngineController::FoldCpuLoad(double load, double elapsedSeconds, const AudioSetup& setup)
{
    if (setup.sampleRate <= 0.0)
        return load;
    const double block = setup.blockSize / setup.sampleRate;
    if (block <= 0.0)
        return load;
    const double blockLoad = elapsedSeconds / block;
    const double a = std::clamp(2.0 * block, 0.0, 1.0);
    return load + a * (blockLoad - load);
}

pz::Result EngineController::RenderBlock(juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output)
{
    std::unique_lock<std::recursive_mutex> lock(engineMutex, std::defer_lock);
    const bool locked = TryLock(lock, RenderEntryLockTries);

    if (auto* config = GetAppConfig())
        config->InstallThreadExceptionHandler();

    if (! locked)
    {
        output.clear();
        return pz::Result_Success;
    }

    deviceInput.setDataToReferTo(input.getArrayOfWritePointers(), input.getNumChannels(), input.getNumSamples());
    deviceOutput.setDataToReferTo(output.getArrayOfWritePointers(), output.getNumChannels(), output.getNumSamples());

    // Released before the lock, so the graph is never destroyed on this thread.
    const auto bound = graph.load();
    const int64_t samples = output.getNumSamples();
    int ticks = 0;
    do
    {
        timeManager->Tick(samples);
        ++ticks;
    } while (bound != nullptr && ! GraphBlockDone(*bound) && ticks < MaxTicksPerBlock);
    return pz::Result_Success;
}

pz::Result EngineController::SetAudioSetup(const AudioSetup& setup)
{
    const std::lock_guard<std::recursive_mutex> lock(engineMutex);
    audioSetup = setup;
    return pz::Result_Success;
}

pz::Result EngineController::ProvideRenderBuffer(juce::AudioBuffer<float>& buffer, bool inputSide, int firstChannel,
                                                 int channelCount)
{
    if (offlineRendering.load())
    {
        buffer.setDataToReferTo(offlineRenderBuffer.getArrayOfWritePointers(), offlineRenderBuffer.getNumChannels(),
                                offlineRenderBuffer.getNumSamples());
        return pz::Result_Success;
    }
    if (! inputSide)
    {
        buffer.setDataToReferTo(deviceOutput.getArrayOfWritePointers(), deviceOutput.getNumChannels(),
                                deviceOutput.getNumSamples());
        return pz::Result_Success;
    }

    const int available = deviceInput.getNumChannels();
    int first = firstChannel >= available ? available - 1 : firstChannel;
    if (first < 0)
        return pz::Result_OutOfRange;
    int count = channelCount;
    if (count > 0 && first + count > available)
        count = 1;
    count = std::max(0, count);
    const int total = deviceInput.getNumSamples();
    const int start = static_cast<int>(juce::jlimit<int64_t>(0, total, segmentStart));
    const int length = segmentLength > 0 ? static_cast<int>(std::min<int64_t>(segmentLength, total - start)) : total - start;
    constexpr int maxChannels = 32;
    count = std::min(count, maxChannels);
    float* channels[maxChannels] = {};
    for (int c = 0; c < count; ++c)
        channels[c] = deviceInput.getWritePointer(first + c) + start;
    buffer.setDataToReferTo(channels, count, length);
    return pz::Result_Success;
}

int EngineController::GetInputLatency() const
{
    return devices != nullptr ? devices->GetInputLatency() : 0;
}

int EngineController::GetOutputLatency() const
{
    return devices != nullptr ? devices->GetOutputLatency() : 0;
}

int64_t EngineController::GetCompensatedLatency() const
{
    auto* config = GetAppConfig();
    const double compensationMs = config != nullptr ? config->GetAudioLatencyCompensation() : 0.0;
    const auto offset = static_cast<int64_t>(std::llround(compensationMs / 1000.0 * audioSetup.sampleRate));
    return int64_t(GetInputLatency()) + GetOutputLatency() - audioSetup.blockSize - offset;
}

pz::Result EngineController::AddBounceProgressListener(BounceProgressListener* listener)
{
    const std::lock_guard<std::recursive_mutex> lock(engineMutex);
    if (listener == nullptr)
        return pz::Result_Success;
    if (offlineRendering.load())
        listener->OnBounceStarted();
    bounceListeners.add(listener);
    return pz::Result_Success;
}

pz::Result EngineController::RemoveBounceProgressListener(BounceProgressListener* listener)
{
    // The bounce thread tells the listeners; the list only changes under the engine lock.
    const std::lock_guard<std::recursive_mutex> lock(engineMutex);
    bounceListeners.remove(listener);
    return pz::Result_Success;
}

namespace
{
// Over a copy: a listener may remove itself (or another) while it is told. The list is read under
// the engine lock, which add and remove take too.
template <typename Call>
void CallBounceListeners(std::recursive_mutex& mutex, juce::ListenerList<IEngineController::BounceProgressListener>& list,
                         Call&& call)
{
    juce::Array<IEngineController::BounceProgressListener*> listeners;
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex);
        listeners = list.getListeners();
    }
    for (auto* listener : listeners)
    {
        bool present = false;
        {
            const std::lock_guard<std::recursive_mutex> lock(mutex);
            present = list.contains(listener);
        }
        if (present)
            call(*listener);
    }
}
} // namespace

void EngineController::NotifyBounceStarted()
{
    CallBounceListeners(engineMutex, bounceListeners, [](BounceProgressListener& l) { l.OnBounceStarted(); });
}

void EngineController::NotifyBounceProgress(float percent, bool* cancel)
{
    CallBounceListeners(engineMutex, bounceListeners, [percent, cancel](BounceProgressListener& l) { l.OnBounceProgress(percent, cancel); });
}

void EngineController::NotifyBounceFinished(bool cancelled)
{
    CallBounceListeners(engineMutex, bounceListeners, [cancelled](BounceProgressListener& l) { l.OnBounceFinished(cancelled); });
}

pz::Result EngineController::BounceAudio(AudioExportProperties& request)
{
    OfflineBounce bounce(*this);
    return bounce.Run(request);
}

void EngineController::PrepareOfflineRender(const AudioSetup& setup)
{
    offlineRenderBuffer.setSize(setup.outputChannels.countNumberOfSetBits(), std::max(0, setup.blockSize));
    offlineRenderBuffer.clear();
}

void EngineController::AddEngineListener(IEngineListener* listener)
{
    if (listener != nullptr && std::find(engineListeners.begin(), engineListeners.end(), listener) == engineListeners.end())
        engineListeners.push_back(listener);
}

void EngineController::RemoveEngineListener(IEngineListener* listener)
{
    engineListeners.erase(std::remove(engineListeners.begin(), engineListeners.end(), listener), engineListeners.end());
}

void EngineController::NotifyEngineListeners(bool isInitialized)
{
    const auto listeners = engineListeners;
    for (auto* listener : listeners)
        listener->OnEngineInitialized(isInitialized);
}

void EngineController::OnAudioDeviceAboutToStart(IDeviceManager*)
{
    if (! offlineRendering.load())
        Start();
}

void EngineController::OnAudioDeviceStopped(IDeviceManager*)
{
    if (! offlineRendering.load())
        Stop();
}

void EngineController::OnDeviceConfigurationChanged()
{
    // The application controller has nothing to do with it yet.
}
} // namespace pryx
