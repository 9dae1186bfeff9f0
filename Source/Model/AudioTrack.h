#pragma once

// The audio track: a track source that plays the track's clips through its mixer strip, and a
// recorder that feeds it: input -> recorder -> track source -> output. Persisted as "autk".
#include "Engine/Source/AudioRecorderSource.h"
#include "Engine/Source/AudioTrackSource.h"
#include "Model/ITrackKindServices.h"
#include "Model/MediaClipVector.h"
#include "Model/Track.h"

namespace pryx
{
class AudioTrack final : public Track, public pz::UlvoPersist::UlvoPersistObject<AudioTrack>
{
public:
    static constexpr const char* PersistClassName = "pryx::AudioTrack";
    static constexpr uint32_t KindChunkId = pz::UlvoPersist::MakeChunkId("autk");

    // A new, empty track; its processors are made in the graph when there is one.
    explicit AudioTrack(std::shared_ptr<IProcessorGraph> graph,
                        std::shared_ptr<ITrackServices> services = GetTrackServices(),
                        std::shared_ptr<ITrackKindServices> kindServices = GetTrackKindServices());
    // A copy: with shareProcessors it uses the other track's very processors, otherwise new ones made
    // from them. Clips are not copied yet (the track holds none).
    AudioTrack(const AudioTrack& other, std::shared_ptr<IProcessorGraph> graph, bool shareProcessors, bool copyClips);
    ~AudioTrack() override;

    std::shared_ptr<IMixerSource> GetProcessor() const override { return trackSource; }
    std::shared_ptr<IMixerSource> GetMixerSource() const override { return trackSource; }
    int32_t GetType() const override { return TrackType_Audio; }
    void SetName(const juce::String& newName) override;
    juce::String GetAudioFolder() const override { return audioFolder; }
    void SetAudioFolder(const juce::String& folder) override;
    bool AreAllClipsReady() const override { return clips->AreAllClipsReady(); }
    std::shared_ptr<IRecorderSource> GetRecorder() const override { return recorderSource; }
    std::shared_ptr<IRecorderSource> GetAudioRecorder() const override { return recorderSource; }
    bool IsArmed() const override { return recorderSource != nullptr && recorderSource->IsArmed(); }
    bool IsOutputConnected() const override;

    // Whether the online format can take the track as regions and effects instead of a mix-down.
    // The track holds no clips yet and has no effect chain, so only ignoring effects qualifies.
    bool CanTransferWithoutMixdown(bool ignoreClipLengths, bool ignoreEffects) const { return ignoreEffects; }

    const std::shared_ptr<AudioTrackSource>& GetTrackSource() const noexcept { return trackSource; }
    const std::shared_ptr<AudioRecorderSource>& GetRecorderSource() const noexcept { return recorderSource; }
    const std::shared_ptr<MediaClipVector<AudioClip>>& GetClips() const noexcept { return clips; }
    int64_t GetRecorderId() const noexcept { return recorderId; }

    // A change of the recorder's "Track Arm" or "Track Input Echo"; arrives on the audio thread.
    // Arming or disarming while recording is engaged punches in or out.
    void RecorderParameterChanged(const UPID& upid, double value);

    uint32_t GetChunkId() override { return KindChunkId; }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

private:
    void NameProcessors();
    void ConnectRecorder();

    std::shared_ptr<ITrackKindServices> kindServices;
    juce::String audioFolder;
    int64_t recorderId = -1;
    std::shared_ptr<AudioRecorderSource> recorderSource;
    std::shared_ptr<AudioTrackSource> trackSource;
    std::shared_ptr<MediaClipVector<AudioClip>> clips = std::make_shared<MediaClipVector<AudioClip>>();
};
} // namespace pryx
