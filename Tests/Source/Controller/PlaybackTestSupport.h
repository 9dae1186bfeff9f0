#pragma once

// A playback controller over an engine of the test's own making: the engine ticks its time
// manager for each device block the test renders, feeds a known signal into the device input and
// answers "recording engaged" from the playback controller, as the program's engine does. A
// project on that engine's graph sits behind real track and clip controllers and an undo history.
#include "Selection/SelectionTestSupport.h"

#include "Controller/IPlaybackServices.h"
#include "Controller/PlaybackController.h"
#include "Controller/Undo/PryxUndoManager.h"
#include "Engine/Source/EngineScheduler.h"
#include "Engine/Source/IEngineController.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Engine/Source/ProcessorSink.h"
#include "Model/AudioTrack.h"
#include "Model/Project.h"
#include "Time/PryxTimer.h"
#include "Time/TimeManager.h"
#include "Time/Transport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <thread>

namespace pryx::test
{
constexpr int PlaybackRate = 44100;
constexpr int PlaybackBlock = 441;

// Sample i of input channel c.
inline float InputSignal(int channel, int64_t i)
{
    return 0.25f * std::sin(0.003f * static_cast<float>(i) * static_cast<float>(channel + 1)) + 0.05f * static_cast<float>(channel + 1);
}

class RecordingTestEngine final : public IEngineController
{
public:
    RecordingTestEngine()
    {
        formats.registerBasicFormats();
        audioSetup.sampleRate = PlaybackRate;
        audioSetup.blockSize = PlaybackBlock;
        audioSetup.inputChannels.setRange(0, 2, true);
        audioSetup.outputChannels.setRange(0, 2, true);
        timeManager.SetSampleRate(PlaybackRate);
        timeManager.InstallClipClock();
    }
    ~RecordingTestEngine() override { Unbind(); }

    TimeManager* GetTimeManager() override { return &timeManager; }
    IPryxTimer* GetTimer() override { return &timer; }
    ITransport* GetTransport() override { return &transport; }
    std::shared_ptr<ProcessorGraph> GetProcessorGraph() override { return graph; }
    EngineScheduler& GetScheduler() override { return scheduler; }
    const AudioSetup& GetAudioSetup() const override { return audioSetup; }
    bool IsOfflineRendering() const override { return false; }
    bool IsRecordingEngaged() const override { return playback != nullptr && playback->IsRecording(true); }
    int64_t GetRecordingLatency() const override { return 0; }
    pz::Result ProvideRenderBuffer(juce::AudioBuffer<float>& buffer, bool inputSide, int firstChannel, int channelCount) override
    {
        juce::AudioBuffer<float>& source = inputSide ? input : output;
        const int available = source.getNumChannels();
        if (firstChannel < 0 || available == 0)
            return pz::Result_OutOfRange;
        const int first = std::min(firstChannel, available - 1);
        const int count = inputSide ? juce::jlimit(1, available - first, channelCount) : available;
        const int total = source.getNumSamples();
        const int start = inputSide ? static_cast<int>(juce::jlimit<int64_t>(0, total, segmentStart)) : 0;
        const int length = inputSide && segmentLength > 0 ? static_cast<int>(std::min<int64_t>(segmentLength, total - start)) : total - start;
        float* channels[2] = {};
        for (int c = 0; c < count && c < 2; ++c)
            channels[c] = source.getWritePointer(inputSide ? first + c : c) + start;
        buffer.setDataToReferTo(channels, std::min(count, 2), length);
        return pz::Result_Success;
    }
    void SetRenderSegment(int64_t start, int64_t length) override
    {
        segmentStart = start;
        segmentLength = length;
    }
    juce::AudioFormat* FindFormatForFileExtension(const juce::String& extension) override
    {
        return formats.findFormatForFileExtension(extension);
    }
    std::recursive_mutex& GetEngineMutex() override { return engineMutex; }
    int32_t GetPanLaw() const override { return 0; }
    void SetPanLaw(int32_t) override {}
    bool ShouldStopTransportOnDropout() const override { return false; }

    // Binds the graph and starts rendering, as the program's engine does for a document.
    void Bind(std::shared_ptr<ProcessorGraph> bound)
    {
        const std::lock_guard<std::recursive_mutex> lock(engineMutex);
        graph = std::move(bound);
        timeManager.SetTickTargets(&transport, graph.get());
        graph->InitializeProcessors();
        graph->SetAudioSetup(audioSetup);
        timeManager.OnEngineStarted();
        if (auto sink = graph->GetSink())
            sink->OnStart();
    }
    void Unbind()
    {
        const std::lock_guard<std::recursive_mutex> lock(engineMutex);
        if (graph == nullptr)
            return;
        timeManager.OnEngineStopped();
        timeManager.SetTickTargets(nullptr, nullptr);
        graph->UninitializeProcessors();
        graph = nullptr;
    }

    // One device block under the engine lock; the input carries the signal from sample `fed` on.
    void RenderBlock()
    {
        const std::lock_guard<std::recursive_mutex> lock(engineMutex);
        for (int c = 0; c < input.getNumChannels(); ++c)
            for (int i = 0; i < PlaybackBlock; ++i)
                input.setSample(c, i, InputSignal(c, fed + i));
        output.clear();
        segmentStart = 0;
        segmentLength = 0;
        timeManager.Tick(PlaybackBlock);
        fed += PlaybackBlock;
    }
    // The same on a thread of its own, as the device calls it.
    void RenderBlockOnAudioThread()
    {
        std::thread audio([this] { RenderBlock(); });
        audio.join();
    }

    AudioSetup audioSetup;
    std::shared_ptr<ProcessorGraph> graph;
    IPlaybackController* playback = nullptr;
    int64_t fed = 0;
    TimeManager timeManager;
    Transport transport { timeManager };

private:
    std::recursive_mutex engineMutex;
    PryxTimer timer;
    juce::AudioFormatManager formats;
    EngineScheduler scheduler { std::make_unique<thread_pool>(1) };
    juce::AudioBuffer<float> input { 2, PlaybackBlock };
    juce::AudioBuffer<float> output { 2, PlaybackBlock };
    int64_t segmentStart = 0;
    int64_t segmentLength = 0;
};

class TestPlaybackServices final : public IPlaybackServices
{
public:
    IEngineController* GetEngine() const override { return engine; }
    Project* GetProject() const override { return project; }
    TrackController* GetTrackController() const override { return tracks; }
    ClipController* GetClipController() const override { return clips; }
    SelectionController* GetSelectionController() const override { return selection; }
    juce::UndoManager* GetUndoManager() const override { return undo; }
    void SetChangedFlag(bool isChanged) override { changed = isChanged; }
    Time GetProjectEnd() const override { return projectEnd; }
    juce::String GetDeviceName(bool isInput) const override { return isInput ? inputDevice : outputDevice; }
    bool ConfirmStopPlayback() override
    {
        ++questions;
        return answerYes;
    }

    IEngineController* engine = nullptr;
    Project* project = nullptr;
    TrackController* tracks = nullptr;
    ClipController* clips = nullptr;
    SelectionController* selection = nullptr;
    juce::UndoManager* undo = nullptr;
    bool changed = false;
    Time projectEnd = Time::FromSeconds(60.0);
    juce::String inputDevice, outputDevice;
    bool answerYes = false;
    int questions = 0;
};

struct PlaybackFixture : ::testing::Test
{
    PlaybackFixture()
    {
        source.project = project.get();
        selectionServices.tracks = &tracks;
        selectionServices.clips = &clips;
        selectionServices.project = project.get();
        clips.SetSelectionController(&selection);
        services.engine = &engine;
        services.project = project.get();
        services.tracks = &tracks;
        services.clips = &clips;
        services.selection = &selection;
        services.undo = &undo;
        project->GetOrCreateMasterBus();
        engine.Bind(graph);
        engine.playback = &playback;
        // As the document controller does once the engine runs the document's graph.
        engine.transport.AddListener(&playback);
    }
    ~PlaybackFixture() override
    {
        engine.transport.RemoveListener(&playback);
        engine.playback = nullptr;
        undo.clearUndoHistory();
        engine.Unbind();
    }

    std::shared_ptr<AudioTrack> AddAudioTrack(const juce::String& name, const juce::Uuid& parent = juce::Uuid::null())
    {
        auto track = std::dynamic_pointer_cast<AudioTrack>(project->insertTrack(TrackType_Audio, parent, juce::Uuid::null()));
        if (track != nullptr)
            track->SetName(name);
        return track;
    }
    void Pump(int milliseconds = 20) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }
    void Render(int blocks)
    {
        for (int b = 0; b < blocks; ++b)
            engine.RenderBlock();
    }
    Time Now() { return engine.timeManager.ToTicks(engine.timeManager.GetNowTime()); }
    // A stop fades out over the following block and is carried out by the tick after it.
    void RenderUntilStopped(bool onAudioThread)
    {
        for (int b = 0; b < 8 && engine.transport.GetState() != ITransport::Stopped; ++b)
        {
            if (onAudioThread)
                engine.RenderBlockOnAudioThread();
            else
                engine.RenderBlock();
        }
    }

    RecordingTestEngine engine;
    std::shared_ptr<ProcessorGraph> graph = std::make_shared<ProcessorGraph>(engine);
    std::shared_ptr<TestProjectServices> projectServices = std::make_shared<TestProjectServices>();
    std::unique_ptr<Project> project = std::make_unique<Project>(graph, projectServices);
    FixedProject source;
    TrackController tracks { source };
    ClipController clips { source };
    TestSelectionServices selectionServices;
    SelectionController selection { selectionServices };
    PryxUndoManager undo;
    TestPlaybackServices services;
    PlaybackController playback { services };
};
} // namespace pryx::test
