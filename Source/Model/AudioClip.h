#pragma once

// The clip of an audio track: plays a stretch of an audio file through the regions of the media
// clip, with loops and fades. The file is decoded on the message thread into memory when it is
// opened, once for all clips of that file (MediaCache), so the audio thread only reads samples.
// Persisted as chunk "aclp".
#include "Engine/Source/AudioStretch.h"
#include "Model/MediaCache.h"
#include "Model/MediaClip.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace pryx
{
// "a/b\c" -> "a-b-c": names that become file names.
juce::String ReplacePathSeparators(const juce::String& text);

class AudioClip : public MediaClip, public AudioStretchBase::IInputProvider
{
public:
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("aclp");
    static constexpr const char* PersistClassName = "pryx::AudioClip";
    // Longer sources are refused rather than held in memory.
    static constexpr int64_t MaxSourceSamples = MediaCache::MaxSourceSamples;

    AudioClip();
    // Shares the other clip's media when its file is unchanged.
    AudioClip(const AudioClip& other);
    AudioClip& operator=(const AudioClip&) = delete;
    ~AudioClip() override;

    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return &audioPersistAdapter; }
    pz::Result PersistAudioClip(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx);
    pz::Result OnAudioClipPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx);

    int GetClipType() const override { return ClipType_Audio; }
    bool IsMetronomeClip() const override { return m_bIsMetronomeClip; }
    void SetMetronomeClip(bool on) noexcept { m_bIsMetronomeClip = on; }
    bool IsPreview() const noexcept { return m_bIsPreview; }
    void SetPreview(bool on) noexcept { m_bIsPreview = on; }

    // Opens a WAV, FLAC or Ogg file; null with `error` set when it is missing or not audio.
    static std::shared_ptr<juce::AudioFormatReader> OpenReader(const juce::File& file, juce::String& error);
    // Decodes the whole reader for this clip alone (empty: no source). False with an error when it
    // cannot be held.
    bool SetAudioSource(std::shared_ptr<juce::AudioFormatReader> reader);
    // The shared reader of the clip's media (message thread only); null without a source.
    std::shared_ptr<juce::AudioFormatReader> GetAudioSource() const { return source != nullptr ? source->reader : nullptr; }
    // The decoded media, shared with every clip of the same file.
    std::shared_ptr<const MediaCache::Media> GetMedia() const { return source; }
    bool IsAudioSourceMissing() const noexcept { return source == nullptr; }
    // Opens the clip's file in its media folder; false (the clip stays silent) with an error.
    bool OpenMediaFile();
    // Plays `file` through the shared media cache; false (the clip stays silent) with an error.
    bool OpenAudioFile(const juce::File& file);
    // Why the source is missing; empty when it is present.
    const juce::String& GetSourceError() const noexcept { return sourceError; }
    int GetNumChannels() const noexcept { return m_nNumChannels; }

    // ---- Stretching (message thread) ----
    // Follow tempo: the clip plays its data in musical time, stretched to the project tempo.
    void SetFollowTempoStretched(bool on) override;
    // Default stretch: region 0's default sync points map source times to timeline times.
    void SetDefaultStretched(bool on) override;
    void ApplySyncPoints(const RegionSyncPoints& points) override;
    Time GetDataLengthStretched() const override;
    // Rebuilds the follow-tempo sync points from the tempo map (and the stretcher for a new rate).
    void OnTimeManagerChanged() override;
    // Makes the stretcher for the engine rate when a stretch flag is set; sizes everything it needs.
    void CreateStretcher();
    // Positions the stretcher for timeline time `t`.
    void SyncStretchToTime(const Time& t);
    void SeekStretchSource(const Time& offset);
    bool HasStretcher() const;
    // After loading: rebuilds the stretcher from the stored flags and points.
    void RefreshStretch();
    // The stretcher's source (audio thread, from inside the stretched render).
    void ReadInput(int64_t position, int frames, float* destination) override;

    double GetOriginalTempo() const override { return m_dOriginalTempo; }
    void SetOriginalTempo(double bpm) { m_dOriginalTempo = bpm; }
    bool HasJsonSidecar() const;
    // Fingerprint of the media: its name, its size and its first 1024 bytes; cached until cleared.
    // Reads the file, so never call it from the audio thread.
    juce::String GetAssetMD5() const override;
    void DeleteMediaFiles() override;

    // -1 (as 0xFFFFFFFF) without a source.
    int AddRegion(const Time& position, const Time& dataStart, const Time& dataLength, const Time& end) override;

    // Audio thread. Writes one region into a block starting at `blockStart`; the lock is only
    // tried, and a busy clip leaves the block as it was.
    pz::Result RenderRegion(int index, const Time& blockStart, int64_t numFrames, juce::AudioBuffer<float>& out,
                            int64_t& firstWrittenFrame, int sampleRate);
    // Audio thread, preview bus: a single-region clip in seconds.
    pz::Result ReadPreview(int64_t position, int64_t endFrame, juce::AudioBuffer<float>& out, int64_t startFrame,
                           int sampleRate, bool loop);

private:
    class PersistAdapter final : public pz::UlvoPersist::UlvoPersistObject<PersistAdapter>
    {
    public:
        static constexpr const char* PersistClassName = "pryx::AudioClip";
        explicit PersistAdapter(AudioClip& clip) : owner(clip) {}
        uint32_t GetChunkId() override { return AudioClip::ChunkId; }
        uint16_t GetMaxVersion() override { return 0; }
        uint16_t GetMinVersion() override { return 0; }
        bool IsUnindexed() override { return false; }
        pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
        {
            return owner.PersistAudioClip(version, ddx);
        }
        pz::Result OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx) override { return owner.OnAudioClipPersistEnd(ddx); }

    private:
        AudioClip& owner;
    };

    using Source = MediaCache::Media;
    // Swaps in a new source (null: none) under the region lock; false with `error` when it is set.
    bool SetSource(std::shared_ptr<const Source> media, const juce::String& error);

    // Source sample at fractional frame `position` (4-point Lagrange); 0 outside unless wrapping.
    static float SampleAt(const Source& source, int channel, double position, bool wrap) noexcept;
    void ReadSource(juce::AudioBuffer<float>& out, int outOffset, int count, double sourceFrame, double step,
                    bool wrap) const noexcept;
    // Audio thread, holding the region read lock and the stretch lock: `count` stretched frames for
    // stretch position `offset` into `out` at `outOffset`; silence where the stretcher has none.
    void ReadStretched(juce::AudioBuffer<float>& out, int outOffset, int count, int64_t offset) noexcept;
    void DestroyStretcher();

    // How the stretcher's source frames map into the file; set by the render before it pulls audio.
    struct StretchInputMap
    {
        bool follow = false;
        bool wrap = false;
        int64_t loopFrames = 0; // follow tempo: the data length in frames
        int64_t phase = 0;
        int64_t dataStart = 0;
        double step = 1.0; // file frames per engine frame
    };

    PersistAdapter audioPersistAdapter { *this };
    // The decoded source; replaced only under the region write lock, read under the read lock. The
    // audio thread never holds a reference of its own, so the last release is never its.
    std::shared_ptr<const Source> source;
    juce::String sourceError;
    int32_t m_nNumChannels = 0;
    double m_dOriginalTempo = 120.0;
    bool m_bIsMetronomeClip = false;
    bool m_bIsPreview = false;

    // Guards the stretcher and what goes with it; the audio thread only tries it.
    mutable std::recursive_mutex m_stretchMutex;
    StretchInputMap stretchInput;
    std::vector<float> stretchScratch; // interleaved, sized on the message thread
    int64_t stretchNextOffset = -1; // stretch position the next rendered frame continues from
    // Last, so that it goes first: it calls back into the clip.
    std::unique_ptr<CAudioStretch> m_pAudioStretch;
};
} // namespace pryx
