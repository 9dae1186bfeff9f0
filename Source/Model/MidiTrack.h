#pragma once

// The instrument track: a track source that plays the track's MIDI clips through its instrument and
// mixer strip, and owns the recorder that takes MIDI input. Persisted as "mdtk" (version 1 adds the
// piano-roll note height).
#include "Engine/Source/MidiTrackSource.h"
#include "Model/ITrackKindServices.h"
#include "Model/MediaClipVector.h"
#include "Model/Track.h"

namespace pryx
{
class MidiTrack final : public Track,
                        public pz::Utils::Listener<ESelectionHint>,
                        public pz::UlvoPersist::UlvoPersistObject<MidiTrack>
{
public:
    static constexpr const char* PersistClassName = "pryx::MidiTrack";
    static constexpr uint32_t KindChunkId = pz::UlvoPersist::MakeChunkId("mdtk");

    // A new, empty track; its track source is made in the graph when there is one.
    explicit MidiTrack(std::shared_ptr<IProcessorGraph> graph,
                       std::shared_ptr<ITrackServices> services = GetTrackServices(),
                       std::shared_ptr<ITrackKindServices> kindServices = GetTrackKindServices());
    // A copy: with shareSource it uses the other track's very source, otherwise a new one made from
    // it. Clips are not copied yet (the track holds none).
    MidiTrack(const MidiTrack& other, std::shared_ptr<IProcessorGraph> graph, bool shareSource, bool copyClips);
    ~MidiTrack() override;

    std::shared_ptr<IMixerSource> GetProcessor() const override { return trackSource; }
    std::shared_ptr<IMixerSource> GetMixerSource() const override { return trackSource; }
    int32_t GetType() const override { return TrackType_Instrument; }
    void SetName(const juce::String& newName) override;
    bool AreAllClipsReady() const override { return clips->AreAllClipsReady(); }
    std::shared_ptr<IRecorderSource> GetRecorder() const override { return GetMidiRecorder(); }
    std::shared_ptr<IRecorderSource> GetAudioRecorder() const override { return GetMidiRecorder(); }
    bool IsArmed() const override;
    bool IsOutputConnected() const override;

    // Whether the online format can take the track as regions and effects instead of a mix-down:
    // never without a real instrument, and instruments arrive with the chain racks.
    bool CanTransferWithoutMixdown(bool ignoreClipLengths, bool ignoreEffects) const { return false; }

    // A change of the recorder's "Track Arm"; arrives on the audio thread. Arming or disarming while
    // recording is engaged punches in or out; the recorder's take is left to the recorder.
    void RecorderParameterChanged(const UPID& upid, double value);

    // Listeners of the track source and of its recorder.
    void AddProcessorListener(IProcessor::Listener* listener);
    void RemoveProcessorListener(IProcessor::Listener* listener);

    // The height of the track's piano-roll rows; the "PRVNoteHeight" setting while not above 0.
    int32_t GetNoteHeight() const;
    int32_t GetStoredNoteHeight() const noexcept { return noteHeight; }
    void SetNoteHeight(int32_t value) noexcept { noteHeight = value; }

    const std::shared_ptr<MidiTrackSource>& GetTrackSource() const noexcept { return trackSource; }
    std::shared_ptr<MidiRecorderSource> GetMidiRecorder() const;
    const std::shared_ptr<MediaClipVector<MidiClip>>& GetClips() const noexcept { return clips; }

    uint32_t GetChunkId() override { return KindChunkId; }
    uint16_t GetMaxVersion() override { return 1; }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

protected:
    // A change of the track selection tells the recorder whether its track is selected.
    void onNotification(const pz::Utils::Notification<ESelectionHint>& notification) override;

private:
    void NameSource();

    std::shared_ptr<ITrackKindServices> kindServices;
    std::shared_ptr<MidiTrackSource> trackSource;
    std::shared_ptr<MediaClipVector<MidiClip>> clips = std::make_shared<MediaClipVector<MidiClip>>();
    int32_t noteHeight = -1;
};
} // namespace pryx
