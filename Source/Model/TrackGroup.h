#pragma once

// The folder track: a track of kind 4 that holds other tracks and mixes them through its own
// mixer source.
#include "Model/ITrackGroup.h"
#include "Model/Track.h"
#include "Model/TrackCollection.h"

namespace pryx
{
class MixerSource;

class TrackGroup : public Track, public ITrackGroup
{
public:
    static constexpr uint32_t GroupChunkId = pz::UlvoPersist::MakeChunkId("tkgp");
    static constexpr int32_t FolderHeight = 64;

    // Without a graph the folder has no mixer source.
    explicit TrackGroup(std::shared_ptr<IProcessorGraph> graph, std::shared_ptr<ITrackServices> services = GetTrackServices());
    TrackGroup(const TrackGroup& source, std::shared_ptr<IProcessorGraph> graph, bool copyFlag);
    ~TrackGroup() override;

    // ITrackGroup
    juce::Uuid GetContainerId() const override { return GetId(); }
    IPryxTrack* GetContainerTrack() override { return this; }

    TrackCollection& GetChildren() noexcept { return children; }
    const TrackCollection& GetChildren() const noexcept { return children; }

    bool IsOpen() const noexcept { return open; }
    // Sends hint 5 when opened, 6 when closed; nothing when the state does not change.
    void SetOpen(bool value);

    std::shared_ptr<IMixerSource> GetProcessor() const override;
    std::shared_ptr<IMixerSource> GetMixerSource() const override;
    std::shared_ptr<MixerSource> GetFolderMixer() const { return mixerSource; }
    int32_t GetType() const override { return TrackType_Folder; }
    void SetName(const juce::String& newName) override;
    void SetAudioFolder(const juce::String& folder) override;
    std::shared_ptr<IProcessorParameter> FindParameter(const UPID& upid, bool ignoreDisplayText) const override;
    // True when every child's clips are ready (an empty folder is ready).
    bool AreAllClipsReady() const override;

    // Persistence: "tkgp" holding "trck", the open state and the mixer source. Children are not in
    // it; the project writes every track of the tree and rebuilds the nesting from parent ids.
    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return &groupPersist; }
    pz::UlvoPersist::UlvoPersistStream* GetTrackPersistObject() { return Track::GetPersistObject(); }
    // Version 0 only; called through the folder's chunk.
    pz::Result PersistGroup(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx);

private:
    pz::Result GroupPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx);
    void CreateMixer(const MixerSource* templateMixer);

    TrackCollection children { this };
    bool open = false;
    std::shared_ptr<MixerSource> mixerSource;

    // The folder's own chunk; the base keeps its "trck" adapter.
    class GroupPersist : public pz::UlvoPersist::UlvoPersistObject<GroupPersist>
    {
    public:
        static constexpr const char* PersistClassName = "pryx::TrackGroup";
        explicit GroupPersist(TrackGroup& ownerGroup) : owner(ownerGroup) {}
        uint32_t GetChunkId() override { return GroupChunkId; }
        uint16_t GetMaxVersion() override { return 0; }
        uint16_t GetMinVersion() override { return 0; }
        bool IsUnindexed() override { return false; }
        pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override { return owner.PersistGroup(version, ddx); }
        pz::Result OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx) override { return owner.GroupPersistEnd(ddx); }

    private:
        TrackGroup& owner;
    };
    GroupPersist groupPersist { *this };
};
} // namespace pryx
