#pragma once

// The recorder of an audio track. Each block it takes the selected input channels of the device,
// passes them on for monitoring as the input echo says, feeds the input meter and, while
// recording, hands the block to a file writer that runs on its own thread ("AudioRecorder Writer
// Thread"). Persisted as "arec".
//
// Threads: Process and WriteBlock run on an engine thread and never wait (at most five try-locks
// of the writer lock); the FIFO of the threaded writer is all they share with the writer thread,
// which does the file I/O. Opening, closing and the device reaction run on the message thread.
#include "Engine/Source/IDeviceManager.h"
#include "Engine/Source/RecorderSource.h"
#include "UlvoPersistObject.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace pryx
{
class AudioRecorderSource final : public RecorderSource,
                                  public IDeviceManager::Listener,
                                  public pz::UlvoPersist::UlvoPersistObject<AudioRecorderSource>
{
public:
    static constexpr const char* PersistClassName = "pryx::AudioRecorderSource";
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("arec");
    // Samples per channel the writer's FIFO holds, and the file stream's buffer in bytes.
    static constexpr int WriterFifoSamples = 32768;
    static constexpr size_t FileBufferBytes = 32768;
    static constexpr int WriterQualityIndex = 6;
    // Blocks that find no writer wait for one, up to this much audio; later ones are lost.
    static constexpr double MaxPendingSeconds = 30.0;

    // The live waveform of the recording, installed by the track controller.
    class WaveformReceiver
    {
    public:
        virtual ~WaveformReceiver() = default;
        virtual void ResetWaveform(int channels, double sampleRate, int64_t totalSamples) = 0;
        // Called on the engine thread with the writer lock held.
        virtual void AddWaveformBlock(int64_t firstSample, const juce::AudioBuffer<float>& buffer, int startOffset,
                                      int numSamples) = 0;
    };

    explicit AudioRecorderSource(IEngineController& engine);
    AudioRecorderSource(const AudioRecorderSource& source);
    // The track model's form.
    AudioRecorderSource(IProcessorGraph& graph, int64_t processorId, const juce::Uuid& uniqueId);
    ~AudioRecorderSource() override;

    int64_t GetRecordingLatency() const override;
    int32_t GetTakeTimeKind() const override { return Time::Seconds; }

    // 0 when a writer is ready, 1 on failure. A file at the path is replaced only once a format for
    // its extension is known.
    int OpenRecordingFile(const juce::File& file);
    // Writes what the writer still holds and closes the file. 0.
    int CloseRecordingFile();
    const juce::File& GetRecordingFile() const noexcept { return recordingFile; }
    // Makes the file on disk hold what the writer received so far.
    void FlushFileWriter();

    void SetWaveform(std::shared_ptr<WaveformReceiver> receiver);

    // The render step: see the class comment.
    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override;
    // Engine thread: hands the block to the writer, or queues it while there is none.
    void WriteBlock(const juce::AudioBuffer<float>& block);

    // Blocks the writer's FIFO refused (it had no room), and blocks dropped because the queue for
    // a missing writer was full. Both are lost audio; the message thread logs each increase.
    int64_t GetRefusedBlockCount() const noexcept { return refusedBlocks.load(); }
    int64_t GetLostBlockCount() const noexcept { return lostBlocks.load(); }
    size_t GetPendingBlockCount() const noexcept { return pendingCount.load(); }
    bool IsWriterThreadRunning() const { return writerThread.isThreadRunning(); }

    // Keeps the input selection valid for a device with these input channels (number -> name).
    void CheckInputs(const std::map<int32_t, juce::String>& inputChannels);
    void CheckInputs();

    // IDeviceManager::Listener: the device was opened or its set-up changed.
    void OnAudioDeviceAboutToStart(IDeviceManager* devices) override;
    // IRoutingInfo::Listener
    void onRoutingOptionChanged(IRoutingInfo* routing) override;
    // IPryxTimer::Listener: also reports lost blocks.
    void OnTimer(int timerId) override;

    uint32_t GetChunkId() override { return ChunkId; }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return false; }
    // After a load the input selection is checked against the device and echo 1 becomes 0.
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

protected:
    juce::File PrepareLoopTakeFile() override;

private:
    struct PendingBlock
    {
        juce::AudioBuffer<float> samples;
        int64_t firstSample = 0;
        bool waveformAdded = false;
    };

    void Attach();
    bool WriteToWriter(const juce::AudioBuffer<float>& block);
    void AddWaveform(int64_t firstSample, const juce::AudioBuffer<float>& block);
    void ReportLostBlocks();

    std::mutex writerLock;
    juce::AudioBuffer<float> captureBuffer;
    juce::TimeSliceThread writerThread { "AudioRecorder Writer Thread" };
    std::shared_ptr<WaveformReceiver> waveform;
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> threadedWriter;
    juce::AudioFormatWriter::ThreadedWriter* activeWriter = nullptr;
    juce::AudioFormatWriter* fileWriter = nullptr;
    int writerChannels = 0;
    juce::File recordingFile;
    std::deque<PendingBlock> pendingBlocks;
    std::atomic<size_t> pendingCount { 0 };
    int64_t pendingSamples = 0;
    bool inputLost = false;
    int32_t savedInput = 0;
    int32_t savedChannel = 0;
    int32_t savedEcho = 0;
    std::atomic<int64_t> refusedBlocks { 0 };
    std::atomic<int64_t> lostBlocks { 0 };
    int64_t reportedLoss = 0;
    IDeviceManager* deviceManager = nullptr;
};
} // namespace pryx
