#pragma once

// The common base of audio and MIDI clips: one clip on one track, with its identity, name, media
// file, time base and ordered regions. Regions live under the clip's read-write lock; edits take it
// for writing, readers for reading, and the audio thread only tries it. Persisted as chunk "clip".
#include "Model/ClipRegion.h"
#include "Model/UPID.h"
#include "PryxPersistObject.h"
#include "PryxShared/Utils/Broadcaster.h"
#include "Time/ITimeManager.h"
#include "Time/PersistableTime.h"

#include <juce_core/juce_core.h>

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pryx
{
class Automation;
class AutomationCollection;
class IProcessorParameter;

enum class EClipChangeHint : int32_t
{
    NameChanged = 0,
    RegionsChanged = 1,   // payload: int, the region index (0 for whole-clip edits)
    LoopSwitched = 2,
    TempoFollowed = 3,    // audio and MIDI clips
    TimebaseChanged = 4,
    NotesAdded = 5,
    NotesRemoved = 6,
    NotesChanged = 7,
};

// The optional field values ApplyRegionChanges writes into the first region.
struct RegionChanges
{
    std::optional<Time> position;
    std::optional<Time> renderStart;
    std::optional<Time> renderEnd;
    std::optional<Time> dataStart;
    std::optional<Time> dataLength;
    std::optional<bool> fadeInPre;
    std::optional<Time> fadeInLength;
    std::optional<bool> fadeOutPost;
    std::optional<Time> fadeOutLength;
    std::optional<bool> loop;
};

class MediaClip : public IPersistObjectOwner,
                  public pz::Utils::Broadcaster<EClipChangeHint>,
                  public pz::Utils::Listener<ETimeManagerHint>
{
public:
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("clip");
    using PersistAdapter = PryxPersistObject<MediaClip, pz::UlvoPersist::MakeChunkId("clip"), 1, 1>;

    enum ClipType : int
    {
        ClipType_Base = 0,
        ClipType_Audio = 1,
        ClipType_Midi = 2,
    };

    MediaClip();
    MediaClip(const MediaClip& other);
    MediaClip& operator=(const MediaClip&) = delete;
    ~MediaClip() override;

    // Persistence
    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override;
    pz::Result ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

    // Life on a live track: listens to the installed time manager's tempo changes.
    virtual void Initialize();
    virtual void Uninitialize();
    bool IsInitialized() const noexcept { return m_bIsInitialized; }

    virtual int GetClipType() const { return ClipType_Base; }
    virtual bool IsMetronomeClip() const { return false; }
    virtual void OnIdChanged() {}
    virtual juce::String GetAssetMD5() const { return m_AssetMD5; }
    virtual void SetFilePath(const juce::String& path);
    // Deletes the media file in the media folder and its peak-cache file; failures are ignored.
    virtual void DeleteMediaFiles();

    // Region access by index (out of range: getters give invalid/empty values, setters do nothing).
    virtual void SetTimebase(bool absolute);
    virtual int AddRegion(const Time& position, const Time& dataStart, const Time& dataLength, const Time& end);
    virtual LoopSpec GetRegionLoopSpec(int index) const;
    virtual void SetRegionDataStart(int index, const Time& t);
    virtual Time GetRegionDataStart(int index) const;
    virtual void SetRegionDataLength(int index, const Time& t);
    virtual Time GetRegionDataLength(int index) const;
    virtual void SetRegionDefaultSyncPoints(int index, const RegionSyncPoints& points);
    virtual RegionSyncPoints GetRegionDefaultSyncPoints(int index) const;
    virtual void SetRegionFollowTempoSyncPoints(int index, const RegionSyncPoints& points);
    virtual RegionSyncPoints GetRegionFollowTempoSyncPoints(int index) const;
    virtual void SetRegionRenderStart(int index, const Time& t);
    virtual Time GetRegionRenderStart(int index) const;
    virtual void SetRegionRenderEnd(int index, const Time& t);
    virtual Time GetRegionRenderEnd(int index) const;
    virtual void SetRegionPosition(int index, const Time& t);
    virtual Time GetRegionPosition(int index) const;
    virtual void SetRegionFadeInPre(int index, bool on);
    virtual bool IsRegionFadeInPre(int index) const;
    virtual void SetRegionFadeInLength(int index, const Time& length);
    virtual Time GetRegionFadeInLength(int index) const;
    virtual void SetRegionFadeOutPost(int index, bool on);
    virtual bool IsRegionFadeOutPost(int index) const;
    virtual void SetRegionFadeOutLength(int index, const Time& length);
    virtual Time GetRegionFadeOutLength(int index) const;
    virtual void SetRegionLoop(int index, bool on);

    // Stretch hooks of the audio clip; nothing here.
    virtual void SetDefaultStretched(bool) {}
    virtual void SetFollowTempoStretched(bool) {}
    virtual void ApplySyncPoints(const RegionSyncPoints&) {}
    virtual void StretchToLength(const Time&) {}
    virtual Time GetDataLengthStretched() const { return Time::MakeInvalid(); }
    virtual double GetOriginalTempo() const { return -1.0; }

    // Controller automation of the MIDI clip; the fallbacks here find nothing.
    virtual std::shared_ptr<IProcessorParameter> GetControllerParameter(const UPID&) { return {}; }
    virtual std::shared_ptr<Automation> GetAutomation(const UPID&) { return {}; }
    virtual pz::Result UpdateAutomation(const Automation&) { return pz::Result_NotFound; }
    virtual AutomationCollection* GetAutomationCollection(int) { return nullptr; }
    virtual pz::Result AddAutomation(const Automation&) { return pz::Result_NotFound; }
    virtual pz::Result AddAutomationForParameter(std::shared_ptr<IProcessorParameter> parameter)
    {
        parameter.reset();
        return pz::Result_NotFound;
    }
    virtual pz::Result RemoveAutomation(const UPID&) { return pz::Result_NotFound; }

    // Whole-clip edits.
    virtual void SetRange(const Time& start, const Time& end, bool stretch);
    virtual void SetRegionDataStartClamped(const Time& t);
    virtual void SetRenderRange(const Time& start, const Time& end);
    virtual void StretchToRange(const Time&, const Time&) {}
    virtual void Move(const Time& newStart);
    virtual void OnTimeManagerChanged() {}

    // Identity
    const juce::Uuid& GetId() const noexcept { return m_guid; }
    void SetId(const juce::Uuid& id);
    void NewId();
    const juce::Uuid& GetTrackId() const noexcept { return m_trackID; }
    void SetTrackId(const juce::Uuid& id) { m_trackID = id; }
    bool IsAudioClip() const { return GetClipType() == ClipType_Audio; }
    bool IsMidiClip() const { return GetClipType() == ClipType_Midi; }

    const juce::String& GetName() const noexcept { return m_strName; }
    void SetName(const juce::String& name);
    // The file name alone, or (withFolder) the file inside the media folder.
    juce::String GetFilePath(bool withFolder) const;
    const juce::String& GetFileName() const noexcept { return fileName; }
    const juce::String& GetMediaFolder() const noexcept { return mediaFolder; }
    void SetMediaFolder(const juce::String& folder) { mediaFolder = folder; }
    // The media file inside the media folder; false when it is missing.
    bool ResolveMediaFilePath(juce::File& out) const;

    bool IsAbsoluteTimebase() const noexcept { return timebaseAbsolute; }
    bool IsDefaultStretched() const noexcept { return m_bIsDefaultStretched; }
    bool IsFollowTempoStretched() const noexcept { return m_bIsFollowTempoStretched; }
    Time GetSourceLength() const noexcept { return sourceLength; }
    void SetSourceLength(const Time& length) { sourceLength = length; }
    bool IsEmptied() const noexcept { return emptied; }
    void SetEmptied(bool on) noexcept { emptied = on; }

    // The extent on the timeline over every region and its outside fades.
    Time GetStart() const noexcept { return clipStart; }
    Time GetEnd() const noexcept { return clipEnd; }
    void SetStart(const Time& t);
    void SetEnd(const Time& t);
    void MarkTrackClipListChanged();

    int GetRegionCount() const;
    Region GetRegion(int index) const;
    bool GetRegionLooped(int index) const;
    std::vector<PryxRange<Time>> GetFirstRegionLoopIterations(bool clipToWindow) const;
    int AppendRegion(const Region& region);
    pz::Result ReplaceRegion(const Region& region);
    void ClearRegions();
    void ApplyRegionChanges(const RegionChanges& changes);
    void FitFades(int index, bool preferFadeIn);
    void ConvertFadesToKind(int32_t kind);
    void ReanchorLoop();
    void UpdateExtent();

    std::map<juce::String, juce::String> GetDebugProperties() const;

    // The region lock, for readers outside the clip (the audio thread only tries it).
    const juce::ReadWriteLock& GetRegionLock() const noexcept { return regionLock; }

    // Called by whoever keeps the list of a track's clips: the clip's extent changed.
    using ClipListChangedHook = void (*)(const MediaClip& clip);
    static void SetClipListChangedHook(ClipListChangedHook hook) noexcept;

protected:
    void onNotification(const pz::Utils::Notification<ETimeManagerHint>& notification) override;

    // Region rules (audio clips only; the MIDI clip keeps what it is given). Callers hold the write
    // lock. Each says whether it had to change the region.
    bool NormaliseRegionTimeline(Region& region) const;
    bool NormaliseRegionData(Region& region) const;
    bool NormaliseRegionFades(Region& region) const;
    bool NormaliseRegion(Region& region) const;
    int32_t TimelineKind() const noexcept { return timebaseAbsolute ? Time::Seconds : Time::UTicks; }

    // Counts nested region edits of all clips; the outermost exit recomputes the extent.
    class RegionEditScope
    {
    public:
        explicit RegionEditScope(MediaClip& clip);
        ~RegionEditScope();
        RegionEditScope(const RegionEditScope&) = delete;
        RegionEditScope& operator=(const RegionEditScope&) = delete;

    private:
        MediaClip& clip;
    };

    juce::String m_AssetMD5;
    mutable juce::ReadWriteLock regionLock;
    bool m_bIsDefaultStretched = false;
    bool m_bIsFollowTempoStretched = false;

private:
    void SendRegionHint(int index) { Broadcast(EClipChangeHint::RegionsChanged, std::any(index)); }
    bool IsValidIndex(int index) const noexcept { return index >= 0 && index < static_cast<int>(regions.size()); }
    Time FadeLengthIn(const Time& length, int32_t kind, bool fadeIn) const;
    pz::Result PersistSchema0(pz::UlvoPersist::UlvoPersistDDX& ddx);

    PersistAdapter persistAdapter { *this };
    juce::Uuid m_guid;
    juce::Uuid m_trackID;
    bool timebaseAbsolute = false;
    std::vector<Region> regions;
    juce::String m_strName;
    PersistableTime clipStart { Time::FromUTicks(0) };
    PersistableTime clipEnd { Time::FromUTicks(0) };
    juce::String fileName;
    juce::String mediaFolder;
    Time sourceLength = Time::FromSamples(int32_t(0));
    bool emptied = false;
    bool m_bIsInitialized = false;
    ITimeManager* listenedTimeManager = nullptr;
};
} // namespace pryx
