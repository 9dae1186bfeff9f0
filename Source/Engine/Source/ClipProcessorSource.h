#pragma once

// The processor that plays the audio clips of a clip list: in each block it renders the regions
// of the clips that overlap the block and mixes them into its single output. An audio track
// source owns one privately; the metronome derives from it.
#include "Engine/Source/Processor.h"
#include "Model/AudioClip.h"
#include "Model/MediaClipVector.h"

#include <atomic>
#include <memory>

namespace pryx
{
class ClipProcessorSource : public Processor
{
public:
    explicit ClipProcessorSource(IEngineController& engine);
    ~ClipProcessorSource() override;

    // The clips to play, those of the track (or the metronome); empty plays silence. Set under
    // the engine lock. Held shared, so a source that outlives its track never reads a freed list.
    void SetClipList(std::shared_ptr<MediaClipVector<AudioClip>> list) noexcept { clipList = std::move(list); }
    MediaClipVector<AudioClip>* GetClipList() const noexcept { return clipList.get(); }
    // While set no clip plays (the track records with its previous takes muted).
    void SetTakesMuted(bool muted) noexcept { takesMuted.store(muted); }
    bool AreTakesMuted() const noexcept { return takesMuted.load(); }
    void SetMetronomeSource(bool on) noexcept { metronomeSource = on; }
    bool IsMetronomeSource() const noexcept { return metronomeSource; }

    pz::Result SetAudioSetup(const AudioSetup& setup) override;
    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override;

    const juce::AudioBuffer<float>& GetScratchBuffer() const noexcept { return scratch; }

protected:
    // The gain of one click; the metronome answers its strong- or weak-beat gain.
    virtual float GetHitGain(const AudioClip& clip, int region) const;

private:
    int64_t BlockPosition(const BufferTimes& times) const;
    bool ShouldPlay(int64_t position) const;
    void MixScratch(juce::AudioBuffer<float>& block, int offset, float gain);

    juce::AudioBuffer<float> scratch;
    std::shared_ptr<MediaClipVector<AudioClip>> clipList;
    bool metronomeSource = false;
    std::atomic<bool> takesMuted { false };
};
} // namespace pryx
