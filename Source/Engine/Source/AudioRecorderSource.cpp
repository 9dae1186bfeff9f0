#include "Engine/Source/AudioRecorderSource.h"

#include "Config/IAppConfig.h"
#include "Engine/Source/CVUMeterServer.h"
#include "Engine/Source/DeviceManager.h"
#include "Engine/Source/IEngineController.h"
#include "Engine/Source/PersistStep.h"
#include "Engine/Source/ProcessorModelServices.h"
#include "Time/TimeManager.h"
#include "Time/Transport.h"
#include "UlvoPersistLog.h"

#include <algorithm>
#include <array>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Engine/Source/AudioRecorderSource";
constexpr int WriteTries = 5;

bool OnMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->isThisTheMessageThread();
}
} // namespace

AudioRecorderSource::AudioRecorderSource(IEngineController& engineController)
    : RecorderSource(engineController, AudioKind)
{
    if (auto routing = GetInputRouting())
    {
        routing->SetMono(true);
        routing->SetDestinationIndex(1);
    }
    Attach();
}

AudioRecorderSource::AudioRecorderSource(const AudioRecorderSource& source)
    : RecorderSource(source),
      IDeviceManager::Listener(),
      pz::UlvoPersist::UlvoPersistObject<AudioRecorderSource>()
{
    // The base copy already listens to the input routing the copied pin brought.
    if (auto routing = GetInputRouting())
        routing->RemoveListener(this);
    Attach();
}

AudioRecorderSource::AudioRecorderSource(IProcessorGraph& graph, int64_t processorId, const juce::Uuid& uniqueId)
    : AudioRecorderSource(*graph.GetEngineController())
{
    SetId(processorId);
    SetUniqueId(uniqueId);
}

void AudioRecorderSource::Attach()
{
    if (auto routing = GetInputRouting())
        routing->AddListener(this);
    // The device manager exists before any document; without one there is no device to follow.
    deviceManager = DeviceManager::GetExistingInstance();
    if (deviceManager != nullptr)
        deviceManager->AddListener(this);
}

AudioRecorderSource::~AudioRecorderSource()
{
    if (auto routing = GetInputRouting())
        routing->RemoveListener(this);
    if (deviceManager != nullptr && DeviceManager::GetExistingInstance() == deviceManager)
        deviceManager->RemoveListener(this);
    CloseRecordingFile();
    pendingBlocks.clear();
    {
        const std::scoped_lock lock(writerLock);
        waveform.reset();
    }
    writerThread.stopThread(2000);
}

int64_t AudioRecorderSource::GetRecordingLatency() const
{
    return engine != nullptr ? engine->GetRecordingLatency() : 0;
}

void AudioRecorderSource::SetWaveform(std::shared_ptr<WaveformReceiver> receiver)
{
    const std::scoped_lock lock(writerLock);
    waveform = std::move(receiver);
}

// ---- file ----------------------------------------------------------------------------------

int AudioRecorderSource::OpenRecordingFile(const juce::File& file)
{
    if (!writerThread.isThreadRunning())
        writerThread.startThread();
    else if (writerThread.threadShouldExit())
    {
        writerThread.stopThread(2000);
        writerThread.startThread();
    }

    // The format first: a file is only replaced by one this recorder can write.
    auto* format = engine->FindFormatForFileExtension(file.getFileExtension());
    if (format == nullptr)
        return 1;
    if (file.exists() && (file.isDirectory() || !file.deleteFile()))
        return 1;

    auto stream = std::make_unique<juce::FileOutputStream>(file, FileBufferBytes);
    if (stream->failedToOpen())
        return 1;

    auto routing = GetInputRouting();
    const int channels = routing != nullptr && routing->IsMono() ? 1 : 2;
    auto* config = GetAppConfig();
    const int bits = config != nullptr ? config->GetRecordingFormatBitDepth() : 24;
    const double rate = GetAudioSetup().sampleRate;
    juce::AudioFormatWriter* writer = format->createWriterFor(stream.get(), rate, static_cast<unsigned int>(channels), bits,
                                                              {}, WriterQualityIndex);
    if (writer == nullptr)
    {
        // Nothing was written: the empty file this call made goes too.
        stream.reset();
        file.deleteFile();
        return 1;
    }
    stream.release(); // the writer owns it now

    auto next = std::make_unique<juce::AudioFormatWriter::ThreadedWriter>(writer, writerThread, WriterFifoSamples);
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> previous;
    {
        const std::scoped_lock lock(writerLock);
        if (waveform != nullptr)
            waveform->ResetWaveform(channels, rate, 0);
        previous = std::move(threadedWriter);
        threadedWriter = std::move(next);
        activeWriter = threadedWriter.get();
        fileWriter = writer;
        writerChannels = channels;
        recordingFile = file;
    }
    // Destroyed once it is no longer the active writer: it writes what it holds and closes.
    previous.reset();
    return 0;
}

int AudioRecorderSource::CloseRecordingFile()
{
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> closing;
    {
        const std::scoped_lock lock(writerLock);
        fileWriter = nullptr;
        activeWriter = nullptr;
        closing = std::move(threadedWriter);
    }
    closing.reset();
    writerThread.signalThreadShouldExit();
    ReportLostBlocks();
    return 0;
}

void AudioRecorderSource::FlushFileWriter()
{
    const std::scoped_lock lock(writerLock);
    if (fileWriter == nullptr)
        return;
    // The writer thread writes into the file writer: take its clients off it meanwhile (removing
    // waits for a running slice), flush, and give them back.
    std::vector<juce::TimeSliceClient*> clients;
    for (int i = 0; i < writerThread.getNumClients(); ++i)
        clients.push_back(writerThread.getClient(i));
    for (auto* client : clients)
        writerThread.removeTimeSliceClient(client);
    fileWriter->flush();
    for (auto* client : clients)
        writerThread.addTimeSliceClient(client);
}

juce::File AudioRecorderSource::PrepareLoopTakeFile()
{
    FlushFileWriter();
    return recordingFile;
}

// ---- render step ---------------------------------------------------------------------------

pz::Result AudioRecorderSource::Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer)
{
    if (engine->IsOfflineRendering())
        return pz::Result_Success;
    // Initialising registers the processor's timer: only ever on the message thread.
    if (!IsInitialized() && OnMessageThread())
        Initialize();
    if (const pz::Result own = Processor::Process(times, flags, buffer); own != pz::Result_Success)
        return own;
    buffer.clear();

    auto routing = GetInputRouting();
    if (routing == nullptr || routing->GetDestinationIndex() <= 0)
        return pz::Result_Success;
    const bool armed = IsArmed();
    const int32_t echo = GetInputEcho();
    const int firstChannel = routing->GetOutputChannel();
    const bool mono = routing->IsMono();

    if ((flags & RenderFlag::Offline) != 0 || (flags & RenderFlag::Render) == 0 || GetAudioSetup().inputChannels.isZero())
        return pz::Result_Success;
    if (engine->ProvideRenderBuffer(captureBuffer, true, firstChannel, mono ? 1 : 2) != pz::Result_Success)
        return pz::Result_Success;
    const int captureChannels = captureBuffer.getNumChannels();
    const int n = captureBuffer.getNumSamples();
    if (captureChannels == 0 || n == 0)
        return pz::Result_Success;

    // A mono input fills every block channel.
    const int blockChannels = buffer.getNumChannels();
    const int copied = std::min(n, buffer.getNumSamples());
    if (blockChannels > 0)
        for (int i = 0; i < std::max(blockChannels, captureChannels); ++i)
            buffer.copyFrom(std::min(i, blockChannels - 1), 0, captureBuffer, std::min(i, captureChannels - 1), 0, copied);

    if (auto* meter = GetInputMeter(); meter != nullptr && meter->IsInUse() && blockChannels > 0)
    {
        const juce::AudioBuffer<float> firstTwo(buffer.getArrayOfWritePointers(), std::min(2, blockChannels),
                                                buffer.getNumSamples());
        meter->AddSamples(firstTwo);
    }

    if ((echo == 1 && armed) || echo == 2)
        flags &= ~RenderFlag::PassMarker;
    else
        buffer.clear();

    const int32_t preRoll = ProcessorModelServices::GetPreRollMode();
    auto* transport = engine->GetTransport();
    const auto* fullTransport = dynamic_cast<const Transport*>(transport);
    const bool starting = fullTransport != nullptr && fullTransport->IsStarting();
    const bool countingIn = transport != nullptr && transport->IsCountingIn();
    if (!armed || !engine->IsRecordingEngaged() || starting || (countingIn && preRoll != 2))
        return pz::Result_Success;

    if (GetRecordStart().IsInvalid())
    {
        int64_t shift = GetRecordingLatency() + n;
        if (countingIn)
        {
            auto* clock = GetTimeManager();
            const int64_t countIn = clock != nullptr ? clock->GetCountInSamples() : 0;
            shift = GetRecordingLatency() + 3 * static_cast<int64_t>(n) + countIn - countIn % n;
        }
        ShiftTakesByLatency(shift);
        SetRecordStart(Time::FromUTicks(times.uticks));
    }
    WriteBlock(captureBuffer);
    AddRecordedSamples(n);
    return pz::Result_Success;
}

bool AudioRecorderSource::WriteToWriter(const juce::AudioBuffer<float>& block)
{
    // The writer takes its own channel count; a narrower block repeats its last channel.
    std::array<const float*, 2> channels {};
    const int available = block.getNumChannels();
    if (available == 0)
        return true;
    for (int i = 0; i < writerChannels && i < 2; ++i)
        channels[static_cast<size_t>(i)] = block.getReadPointer(std::min(i, available - 1));
    return activeWriter->write(channels.data(), block.getNumSamples());
}

void AudioRecorderSource::AddWaveform(int64_t firstSample, const juce::AudioBuffer<float>& block)
{
    auto* transport = engine->GetTransport();
    if (waveform != nullptr && (transport == nullptr || !transport->IsCountingIn()))
        waveform->AddWaveformBlock(firstSample, block, 0, block.getNumSamples());
}

void AudioRecorderSource::WriteBlock(const juce::AudioBuffer<float>& block)
{
    const int64_t first = GetRecordedSamples();
    std::unique_lock lock(writerLock, std::defer_lock);
    for (int i = 0; i < WriteTries && !lock.owns_lock(); ++i)
        lock.try_lock();

    if (!lock.owns_lock() || activeWriter == nullptr)
    {
        const double rate = GetAudioSetup().sampleRate > 0.0 ? GetAudioSetup().sampleRate : 44100.0;
        if (pendingSamples + block.getNumSamples() > static_cast<int64_t>(rate * MaxPendingSeconds))
        {
            lostBlocks.fetch_add(1);
            return;
        }
        // Queued, not lost: written before the next block that finds the writer.
        PendingBlock& queued = pendingBlocks.emplace_back();
        queued.samples.makeCopyOf(block);
        queued.firstSample = first;
        queued.waveformAdded = lock.owns_lock();
        pendingSamples += block.getNumSamples();
        pendingCount.store(pendingBlocks.size());
        if (lock.owns_lock())
            AddWaveform(first, block);
        return;
    }

    while (!pendingBlocks.empty())
    {
        PendingBlock& oldest = pendingBlocks.front();
        if (!WriteToWriter(oldest.samples))
            refusedBlocks.fetch_add(1);
        if (!oldest.waveformAdded)
            AddWaveform(oldest.firstSample, oldest.samples);
        pendingSamples -= oldest.samples.getNumSamples();
        pendingBlocks.pop_front();
    }
    pendingCount.store(0);
    if (!WriteToWriter(block))
        refusedBlocks.fetch_add(1);
    AddWaveform(first, block);
}

void AudioRecorderSource::ReportLostBlocks()
{
    const int64_t lost = refusedBlocks.load() + lostBlocks.load();
    if (lost <= reportedLoss)
        return;
    reportedLoss = lost;
    pz::Error::LogResult(pz::Result_BadWrite, SourcePath, "pryx::AudioRecorderSource::WriteBlock", __LINE__);
}

void AudioRecorderSource::OnTimer(int timerId)
{
    RecorderSource::OnTimer(timerId);
    ReportLostBlocks();
}

// ---- input selection -----------------------------------------------------------------------

void AudioRecorderSource::OnAudioDeviceAboutToStart(IDeviceManager*)
{
    CheckInputs();
}

void AudioRecorderSource::CheckInputs()
{
    // Without an open device there is nothing to compare the selection with.
    auto* devices = DeviceManager::GetExistingInstance();
    if (devices == nullptr || devices->GetAudioDeviceManager() == nullptr
        || devices->GetAudioDeviceManager()->getCurrentAudioDevice() == nullptr)
        return;
    std::map<int32_t, juce::String> inputs;
    if (devices->GetChannelNames(false, 1, inputs) != pz::Result_Success)
        inputs.clear();
    CheckInputs(inputs);
}

void AudioRecorderSource::CheckInputs(const std::map<int32_t, juce::String>& inputs)
{
    auto routing = GetInputRouting();
    if (routing == nullptr)
        return;
    if (!routing->IsMono() && inputs.size() < 2)
        routing->SetMono(true);
    if (!inputs.empty())
    {
        if (inputLost)
        {
            routing->SetDestinationIndex(savedInput);
            SetInputEcho(savedEcho);
            routing->SetOutputChannel(inputs.count(savedChannel) != 0 ? savedChannel : inputs.begin()->first);
        }
        else if (inputs.count(routing->GetOutputChannel()) == 0)
            routing->SetOutputChannel(inputs.begin()->first);
        inputLost = false;
        return;
    }
    if (!inputLost)
    {
        savedInput = routing->GetDestinationIndex();
        savedChannel = routing->GetOutputChannel();
        savedEcho = GetInputEcho();
        inputLost = true;
    }
    routing->SetDestinationIndex(0);
    routing->SetOutputChannel(0);
    SetInputEcho(0);
}

void AudioRecorderSource::onRoutingOptionChanged(IRoutingInfo* routing)
{
    DisarmIfRunning();
    if (routing != nullptr && routing == GetInputRouting().get())
        if (auto* meter = GetInputMeter())
            meter->SetSourceChannel(routing->IsMono() ? 0 : -1);
}

// ---- persistence ---------------------------------------------------------------------------

pz::Result AudioRecorderSource::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    constexpr const char* fn = "pryx::AudioRecorderSource::Persist";
    if (version != 0)
        return pz::Result_Error;
    pz::Result first = pz::Result_Success;
    const auto step = [&](pz::Result result, int line) { return StopAfter(result, SourcePath, fn, line, first); };
    if (step(PersistParameters(ddx, 1, GetParameters()), __LINE__))
        return first;
    step(ddx.Xfer(GetProcessorPersistObject()), __LINE__);
    if (!ddx.IsSaving() && first == pz::Result_Success)
    {
        CheckInputs();
        // Echo while armed is not carried into a loaded project.
        if (GetInputEcho() == 1)
            SetInputEcho(0);
    }
    return first;
}
} // namespace pryx
