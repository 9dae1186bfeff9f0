#pragma once

// The project's metronome: one audio clip per built-in click sound, holding the clicks of one bar
// as regions, played forward into the bar being rendered. It also carries the project-wide
// musical settings as its parameters (tempo, time signature, count-in, pre-roll), which other
// parts find through FindParameter. Persisted as "mtps".
#include "Engine/Source/ClipProcessorSource.h"
#include "Engine/Source/MetronomeTables.h"
#include "Engine/Source/ProcessorParameter.h"
#include "PryxShared/Utils/Broadcaster.h"
#include "Time/ITimeManager.h"
#include "UlvoPersistObject.h"

#include <atomic>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace pryx
{
class RoutingInfo;

class MetronomeProcessorSource : public ClipProcessorSource,
                                 public ProcessorAudioThreadParameterListener,
                                 public pz::Utils::Listener<ETimeManagerHint>
{
public:
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("mtps");

    // Metronome Mode values.
    enum Mode : int32_t
    {
        WhileRecording = 1,
        WhilePlaying = 2,
        Always = 3,
        Never = 4,
    };

    // The parameter ids, made once per program run (each display text a fresh lower-case Uuid).
    // Compare them with the display text ignored: a loaded parameter takes the stored text.
    static const UPID& MetronomeOnId();
    static const UPID& MetronomeModeId();
    static const UPID& MetronomeStyleId();
    static const UPID& MetronomeVolumeId();
    static const UPID& StrongBeatGainId();
    static const UPID& WeakBeatGainId();
    static const UPID& TempoId();
    static const UPID& TimeSignatureBeatId();
    static const UPID& TimeSignatureNoteId();
    static const UPID& CountInOnId();
    static const UPID& CountInLengthId();
    static const UPID& CountInUnitsId();
    static const UPID& MuteAfterCountInId();
    static const UPID& PreRollModeId();

    explicit MetronomeProcessorSource(IEngineController& engine);
    ~MetronomeProcessorSource() override;

    pz::Result Initialize() override;
    pz::Result Uninitialize() override;
    pz::Result ActivateUpstream() override;
    pz::Result DeactivateUpstream() override;
    pz::Result SetAudioSetup(const AudioSetup& setup) override;
    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override;

    // Lays the clicks of one bar into the sound clips. Render thread (or before the engine runs).
    pz::Result RebuildClicks();
    // Writes "Time Signature Beat"/"Note" into the meter, then the count-in. Message thread.
    void ApplyTimeSignature();
    // Hands "Count In Units"/"Count In Length" to the time manager.
    void ApplyCountIn();

    bool IsMetronomeOn() const;
    int GetStyle() const;
    void ToggleMetronome();
    // The project tempo; the time model attaches the tempo automation to it.
    std::shared_ptr<IProcessorParameter> GetTempoParameter() const { return tempo; }
    std::shared_ptr<IProcessorParameter> FindParameter(const UPID& upid, bool ignoreDisplayName) const override;
    // The routing of the first output pin; empty without one.
    std::shared_ptr<RoutingInfo> GetOutputRoutingInfo() const;

    const MetronomeSoundMap& GetSounds() const noexcept { return sounds; }
    const MediaClipVector<AudioClip>& GetSoundClips() const noexcept { return *soundClips; }
    bool IsRebuildPending() const noexcept { return rebuildPending.load(); }
    float GetHitGain(const AudioClip& clip, int region) const override;

    // "mtps": the "proc" chunk, then the parameter list. An empty body (files written before the
    // metronome saved itself) keeps the defaults.
    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return &metronomePersist; }
    pz::Result ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;
    using Processor::AfterLoad;
    pz::Result AfterLoad(pz::UlvoPersist::UlvoPersistDDX& ddx);

protected:
    void onNotification(const pz::Utils::Notification<ETimeManagerHint>& notification) override;
    void OnAudioThreadParameterValueChanged(const UPID& upid, double value) override;
    void OnAsyncParameterValueChanged(const UPID& upid, double value) override;

private:
    class MetronomePersist final : public pz::UlvoPersist::UlvoPersistObject<MetronomePersist>
    {
    public:
        static constexpr const char* PersistClassName = "pryx::MetronomeProcessorSource";
        explicit MetronomePersist(MetronomeProcessorSource& metronome) : owner(metronome) {}
        uint32_t GetChunkId() override { return ChunkId; }
        uint16_t GetMaxVersion() override { return 0; }
        pz::Result LoadSchema(uint32_t chunkId, uint16_t version, pz::UlvoPersist::IBasicStream* stream,
                              uint64_t bodySize) override;
        pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
        {
            return owner.ObjectPersist(version, ddx);
        }
        pz::Result OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx) override { return owner.AfterLoad(ddx); }

    private:
        MetronomeProcessorSource& owner;
    };

    struct StrongHits
    {
        std::shared_ptr<AudioClip> clip;
        std::set<int32_t> regions;
    };

    double ValueOf(const std::shared_ptr<IProcessorParameter>& parameter) const;
    void CreateParameters();
    void MakeSoundClips();
    // The clicks of the bar-one regions, moved into `bar`, mixed into the block.
    void RenderClicks(int64_t blockStart, int32_t bar, juce::AudioBuffer<float>& block);
    void MixScratch(juce::AudioBuffer<float>& block, int offset, int count, float gain);
    void FoldToMono(juce::AudioBuffer<float>& block) const;

    std::shared_ptr<MediaClipVector<AudioClip>> soundClips;
    // The clips of soundClips in sound-id order, read by the render without copying the list.
    std::vector<std::shared_ptr<AudioClip>> clipsInOrder;
    std::atomic<bool> rebuildPending { false };
    bool clipsCreated = false;

    std::shared_ptr<ProcessorParameterBool> metronomeOn;
    std::shared_ptr<ProcessorParameterInt> mode;
    std::shared_ptr<ProcessorParameterInt> style;
    std::shared_ptr<ProcessorParameterDouble> volume;
    std::shared_ptr<ProcessorParameterDouble> strongGain;
    std::shared_ptr<ProcessorParameterDouble> weakGain;
    std::shared_ptr<ProcessorParameterDouble> tempo;
    std::shared_ptr<ProcessorParameterInt> signatureBeat;
    std::shared_ptr<ProcessorParameterInt> signatureNote;
    std::shared_ptr<ProcessorParameterBool> countInOn;
    std::shared_ptr<ProcessorParameterInt> countInLength;
    std::shared_ptr<ProcessorParameterInt> countInUnits;
    std::shared_ptr<ProcessorParameterBool> muteAfterCountIn;
    std::shared_ptr<ProcessorParameterInt> preRollMode;

    MetronomeSoundMap sounds;
    MetronomePatternMap patterns;
    // Clip identity -> regions played with the strong-beat gain; the others play weak.
    std::unordered_map<const AudioClip*, StrongHits> strongHits;
    // One click rendered in block coordinates before it is mixed; sized with the audio set-up.
    juce::AudioBuffer<float> clickScratch;
    MetronomePersist metronomePersist { *this };
};
} // namespace pryx
