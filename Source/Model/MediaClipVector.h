#pragma once

// The ordered clip list of a track, persisted as "vclp": a signed 32-bit count, then each clip as
// its own chunk. Guarded by a short-held mutex that the audio thread takes too; the extent (the
// earliest start and latest end over the clips, and 0) is recomputed lazily when marked dirty.
//
// The list only names its clip kind: a kind makes its clips readable by setting
// MediaClipVector<Kind>::Factory (for example from its own source file). Until a kind has done
// so, a stored list that holds clips of that kind is refused rather than dropped.
#include "Model/MediaClip.h"
#include "Time/Time.h"
#include "UlvoPersistObject.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace pryx
{
class AudioClip;
class MidiClip;

class MediaClipVectorBase
{
public:
    using ClipFactory = std::shared_ptr<MediaClip> (*)();

    virtual ~MediaClipVectorBase() = default;

    size_t GetClipCount() const;
    // True when every clip is ready; true without clips.
    bool AreAllClipsReady() const { return true; }
    // True when every clip is marked emptied; true without clips.
    bool AreAllClipsEmptied() const;

    juce::String GetMediaFolder() const;
    // Stored, and handed to every clip as its media folder.
    void SetMediaFolder(const juce::String& folder);

    // Recomputes the extent when it is dirty; free when it is not.
    void UpdateExtent();
    Time GetStart() const;
    Time GetEnd() const;
    // Any thread: a clip's extent changed.
    void MarkExtentDirty() noexcept { extentDirty.exchange(true); }
    bool IsExtentDirty() const noexcept { return extentDirty.load(); }

protected:
    std::vector<std::shared_ptr<MediaClip>> CopyClips() const;
    std::shared_ptr<MediaClip> ClipAt(uint32_t index) const;
    std::shared_ptr<MediaClip> ClipById(const juce::Uuid& id) const;
    const juce::Uuid& Add(std::shared_ptr<MediaClip> clip);
    std::shared_ptr<MediaClip> RemoveById(const juce::Uuid& id);

    pz::Result PersistClips(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx, ClipFactory factory, const char* function);
    // Before a save: drops the emptied clips and deletes their media files.
    void DropEmptiedClips();
    // After a load: the extent over the clips read.
    void RecomputeAfterLoad();

private:
    void WidenExtent(const MediaClip& clip);

    mutable std::recursive_mutex mutex;
    juce::String mediaFolder;
    Time tStart = Time::FromSamples(int32_t(0));
    Time tEnd = Time::FromSamples(int32_t(0));
    std::atomic<bool> extentDirty { false };
    std::vector<std::shared_ptr<MediaClip>> clips;
};

template <class Clip>
inline constexpr const char* ClipListPersistName = "pryx::MediaClipVector::Persist";
template <>
inline constexpr const char* ClipListPersistName<AudioClip> = "pryx::MediaClipVector<class pryx::AudioClip>::Persist";
template <>
inline constexpr const char* ClipListPersistName<MidiClip> = "pryx::MediaClipVector<class pryx::MidiClip>::Persist";

template <class Clip>
class MediaClipVector final : public MediaClipVectorBase, public pz::UlvoPersist::UlvoPersistObject<MediaClipVector<Clip>>
{
public:
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("vclp");
    // Makes an empty clip of this kind for reading; null until the kind sets it.
    static inline ClipFactory Factory = nullptr;

    std::vector<std::shared_ptr<Clip>> GetClips() const
    {
        std::vector<std::shared_ptr<Clip>> result;
        for (auto& clip : CopyClips())
            result.push_back(std::static_pointer_cast<Clip>(clip));
        return result;
    }
    std::shared_ptr<Clip> GetClipAt(uint32_t index) const { return std::static_pointer_cast<Clip>(ClipAt(index)); }
    std::shared_ptr<Clip> GetClipById(const juce::Uuid& id) const { return std::static_pointer_cast<Clip>(ClipById(id)); }
    const juce::Uuid& AddClip(std::shared_ptr<Clip> clip) { return Add(std::move(clip)); }
    std::shared_ptr<Clip> RemoveClipById(const juce::Uuid& id) { return std::static_pointer_cast<Clip>(RemoveById(id)); }

    uint32_t GetChunkId() override { return ChunkId; }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
    {
        return PersistClips(version, ddx, Factory, ClipListPersistName<Clip>);
    }
    pz::Result OnPersistBegin(pz::UlvoPersist::UlvoPersistDDX& ddx) override
    {
        if (ddx.IsSaving())
            DropEmptiedClips();
        return pz::Result_Success;
    }
    pz::Result OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx) override
    {
        if (!ddx.IsSaving())
            RecomputeAfterLoad();
        return pz::Result_Success;
    }
};
} // namespace pryx
