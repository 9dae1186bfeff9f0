#pragma once

// The source processor of an instrument track: a mixer source without audio inputs whose sound
// comes from the instrument at the head of its chain. Once per block it fills the chain's MIDI
// buffer with the messages queued for the track, the live input of its recorder and the events of
// its MIDI clips. Persisted as "midt" holding "mixs" and "mrcs".
#include "Engine/Source/MidiRecorderSource.h"
#include "Engine/Source/MixerSource.h"
#include "Model/MediaClipVector.h"
#include "Model/MidiClip.h"
#include "Model/MidiClipPlayback.h"

#include <atomic>
#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>
#include <vector>

namespace pryx
{
class MidiTrackSource final : public MixerSource,
                              public pz::UlvoPersist::UlvoPersistObject<MidiTrackSource>,
                              private juce::AsyncUpdater
{
public:
    static constexpr const char* PersistClassName = "pryx::MidiTrackSource";
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("midt");
    static constexpr size_t QueueCapacity = 4096;
    static constexpr size_t MaxClipPlayers = 4096;

    // A new track's source, as the graph's factory makes it.
    MidiTrackSource(IEngineController& engine, int64_t processorId);
    // A copy with a recorder copied from the source's; no clips until SetClips.
    MidiTrackSource(const MidiTrackSource& source, bool shareChainMembers);
    // The recorder is made with the source and shares its unique id. The graph must outlive both.
    MidiTrackSource(IProcessorGraph& graph, int64_t processorId, const juce::Uuid& uniqueId);
    ~MidiTrackSource() override;

    const std::shared_ptr<MidiRecorderSource>& GetRecorder() const noexcept { return recorder; }
    std::shared_ptr<void> GetExtension() const override { return recorder; }
    // Message thread: the track's clips, shared with the track.
    void SetClips(std::shared_ptr<MediaClipVector<MidiClip>> clipList);
    void SetClipList(std::shared_ptr<MediaClipVector<MidiClip>> clipList) { SetClips(std::move(clipList)); }
    const std::shared_ptr<MediaClipVector<MidiClip>>& GetClips() const noexcept { return clips; }
    // Message thread: gives every clip of the list its playback and releases the notes of clips
    // that left the list. The render asks for this itself when the clip count changes.
    void UpdateClipPlayers();

    void SetTrackSelected(bool on) noexcept { recorder->SetTrackSelected(on); }
    // Message thread: messages for the instrument outside the clips (previews, note-offs of clips
    // that stopped sounding); time stamp = delay in samples from the next block's start. With
    // toRecorder they go with the recorder's live input; without a real instrument they are dropped.
    void QueueMidiMessages(const std::vector<juce::MidiMessage>& messages, bool toRecorder);

    ProcessorListenerList& GetListeners() noexcept { return listeners; }

    int32_t GetKind() const override { return 3; }
    pz::Result Initialize() override;
    pz::Result Uninitialize() override;
    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override;
    pz::Result ResetMixerParameters() override;

    // The transport's start, stop and jumps reach the clip players; stop and jump release their
    // sounding notes to the queue.
    void TransportStart() override;
    void TransportStop() override;
    void TransportTimeSet(const Time& previous, const Time& now) override;

    uint32_t GetChunkId() override { return ChunkId; }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return true; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

private:
    struct ClipPlayer
    {
        explicit ClipPlayer(std::shared_ptr<MidiClip> c) : clip(std::move(c)), playback(*clip) {}
        std::shared_ptr<MidiClip> clip;
        MidiClipPlayback playback;
    };

    void Setup();
    void GatherMidi(const BufferTimes& times, int n, juce::MidiBuffer& midi);
    void AddClipEvents(const BufferTimes& times, int n, juce::MidiBuffer& midi);
    bool HasRealInstrument() const;
    void handleAsyncUpdate() override;
    // The clip players' transport work waits on the event collections' locks and allocates: when
    // the tick starts, stops or moves the transport on the audio thread, it runs here afterwards.
    void PlayersTransportStart();
    void PlayersTransportStop();
    void PlayersTransportTimeSet(const Time& previous, const Time& now);

    std::shared_ptr<MidiRecorderSource> recorder;
    std::shared_ptr<MediaClipVector<MidiClip>> clips;
    std::mutex queueLock;
    std::vector<juce::MidiMessage> queue;
    bool gathered = false;

    // Guarded by playersLock: the render only tries it; the message thread holds it for a swap.
    std::atomic<bool> startPending { false };
    std::atomic<bool> stopPending { false };
    std::atomic<bool> timeSetPending { false };
    std::atomic<int64_t> timeSetPrevious { 0 };
    std::atomic<int64_t> timeSetNow { 0 };
    juce::SpinLock playersLock;
    std::vector<std::unique_ptr<ClipPlayer>> players;
    ProcessorListenerList listeners;
};
} // namespace pryx
