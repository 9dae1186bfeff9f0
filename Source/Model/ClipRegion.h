#pragma once

// One region of a clip: which stretch of the source plays where on the timeline, whether it
// repeats, its fades and the sync points of a stretched audio region. A plain value without a lock:
// the owning clip guards, normalises and announces every change.
#include "Time/PersistableTime.h"
#include "Time/Time.h"
#include "UlvoPersistObject.h"

#include <cstdint>
#include <vector>

namespace pryx
{
struct RegionSyncPoint
{
    PersistableTime sourceTime { Time::FromSeconds(0.0) }; // a time in the source data
    PersistableTime targetTime { Time::FromSeconds(0.0) }; // where it lands, from the data start, after stretching
    // Carried unchanged for the audio clip's time-stretcher.
    bool syncFlag1 = false;
    uint64_t syncValue = 0;
    bool syncFlag2 = false;
};

using RegionSyncPoints = std::vector<RegionSyncPoint>;

class Region final : public pz::UlvoPersist::UlvoPersistObject<Region>
{
public:
    static constexpr const char* PersistClassName = "pryx::Region";
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("regn");

    Region() = default;
    // An invalid position takes the render start.
    Region(const Time& renderStart, const Time& renderEnd, const Time& dataLength, const Time& dataStart,
           const Time& position, const Time& fadeInLength, const Time& fadeOutLength);
    Region(const Region& other) = default;
    Region& operator=(const Region& other);

    Time GetDataStart() const noexcept { return tDataStart; }
    void SetDataStart(const Time& t) noexcept { tDataStart = t; }
    Time GetDataLength() const noexcept { return tDataLength; }
    void SetDataLength(const Time& t) noexcept { tDataLength = t; }
    Time GetRenderStart() const noexcept { return tRenderStart; }
    void SetRenderStart(const Time& t) noexcept { tRenderStart = t; }
    Time GetRenderEnd() const noexcept { return tRenderEnd; }
    void SetRenderEnd(const Time& t) noexcept { tRenderEnd = t; }
    Time GetPosition() const noexcept { return tPosition; }
    void SetPosition(const Time& t) noexcept { tPosition = t; }
    Time GetFadeInLength() const noexcept { return tFadeInLength; }
    void SetFadeInLength(const Time& t) noexcept { tFadeInLength = t; }
    Time GetFadeOutLength() const noexcept { return tFadeOutLength; }
    void SetFadeOutLength(const Time& t) noexcept { tFadeOutLength = t; }
    bool IsFadeInPre() const noexcept { return isFadeInPre; }
    void SetFadeInPre(bool on) noexcept { isFadeInPre = on; }
    bool IsFadeOutPost() const noexcept { return isFadeOutPost; }
    void SetFadeOutPost(bool on) noexcept { isFadeOutPost = on; }
    bool IsLoop() const noexcept { return isLoop; }
    void SetLoop(bool on) noexcept { isLoop = on; }
    const RegionSyncPoints& GetDefaultSyncPoints() const noexcept { return defaultSyncPoints; }
    void SetDefaultSyncPoints(const RegionSyncPoints& points) { defaultSyncPoints = points; }
    const RegionSyncPoints& GetFollowTempoSyncPoints() const noexcept { return followTempoSyncPoints; }
    void SetFollowTempoSyncPoints(const RegionSyncPoints& points) { followTempoSyncPoints = points; }

    // The target time of the last default sync point, else of the last follow-tempo one, else the data length.
    Time GetDataLengthStretched() const noexcept;

    // (start, end) timeline pairs of the loop iterations, in the kind of the data length.
    std::vector<PryxRange<Time>> GetLoopIterations(double originalTempo, bool clipToWindow) const;

    uint32_t GetChunkId() override { return ChunkId; }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

    PersistableTime tDataStart { Time::FromSeconds(0.0) };
    PersistableTime tDataLength { Time::FromSeconds(0.0) };
    RegionSyncPoints defaultSyncPoints;
    RegionSyncPoints followTempoSyncPoints; // not persisted
    PersistableTime tRenderStart { Time::MakeInvalid() };
    PersistableTime tRenderEnd { Time::MakeInvalid() };
    PersistableTime tPosition { Time::MakeInvalid() }; // loop anchor; the render start unless looped
    PersistableTime tFadeInLength { Time::FromSeconds(0.0) };
    bool isFadeInPre = false;
    PersistableTime tFadeOutLength { Time::FromSeconds(0.0) };
    bool isFadeOutPost = false;
    bool isLoop = false;
};

// The flattened, read-only view of one region for loop arithmetic.
struct LoopSpec
{
    Time tPosition = Time::MakeInvalid();
    Time tRenderStart = Time::MakeInvalid();
    Time tRenderEnd = Time::MakeInvalid();
    Time tDataStart = Time::MakeInvalid();
    Time tDataLength = Time::MakeInvalid();
    Time tDataLengthStretched = Time::MakeInvalid();
    Time tTotalDataTime = Time::MakeInvalid();
    bool IsFadeInPre = false;
    Time tFadeInLength = Time::MakeInvalid();
    bool IsFadeOutPost = false;
    Time tFadeOutLength = Time::MakeInvalid();
    bool IsLoop = false;
    bool usesDefaultSyncPoints = false;
    bool usesFollowTempoSyncPoints = false;
    double originalTempo = -1.0;
    int clipType = 0;

    // The source-data time that sounds at timeline time t.
    Time TimelineToDataTime(const Time& t, bool unstretched) const;
    // How much of the region's data has played at timeline time t: 0 before the window, 1 after it.
    double DataFraction(const Time& t) const;
};

LoopSpec MakeLoopSpecFromRegion(Region region, int clipType, const Time& totalDataTime, double originalTempo);

// The timeline-to-data mapping on plain micro-tick counts.
int64_t TimelineToClipLocalUTicks(const LoopSpec& spec, int64_t uticks) noexcept;

// A duration in seconds measured in micro-ticks at a constant tempo, and the inverse; the sample
// rate is the engine's. A tempo that is not positive gives a zero length.
Time TicksAtTempo(const Time& seconds, double tempo) noexcept;
Time SecondsAtTempo(const Time& ticks, double tempo) noexcept;
} // namespace pryx
