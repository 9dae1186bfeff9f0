#include "Model/MediaClip.h"

#include "Config/IAppConfig.h"
#include "Includes/UlvoPersistTools.h"
#include "Model/ClipClock.h"
#include "UlvoPersistLog.h"

#include <atomic>
#include <optional>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Model/MediaClip";
constexpr const char* PersistName = "pryx::MediaClip::ObjectPersist";
// A "regn" chunk holds at least its header, seven time chunks, three flags and the sync-point count.
constexpr uint64_t MinimumRegionBytes = pz::UlvoPersist::ChunkHeaderSize + 7 * (pz::UlvoPersist::ChunkHeaderSize + 9) + 3 + 4;

std::atomic<MediaClip::ClipListChangedHook> clipListChangedHook { nullptr };

bool StopAt(pz::Result result, int line)
{
    if (result == pz::Result_Success)
        return false;
    pz::Error::LogResult(result, SourcePath, PersistName, line);
    return !pz::UlvoPersist::KeepGoingOnError;
}

// The last component of a stored path; either separator counts, since files come from both systems.
juce::String LastPathPart(const juce::String& path)
{
    const int cut = juce::jmax(path.lastIndexOfChar('\\'), path.lastIndexOfChar('/'));
    return cut < 0 ? path : path.substring(cut + 1);
}

// A stored file name is data: one path component, never "." or "..".
juce::String SafeFileName(const juce::String& stored)
{
    const juce::String name = LastPathPart(stored);
    return name == "." || name == ".." ? juce::String() : name;
}
} // namespace

MediaClip::MediaClip() : m_trackID(juce::Uuid()) {}

MediaClip::MediaClip(const MediaClip& other)
    : IPersistObjectOwner(), pz::Utils::Broadcaster<EClipChangeHint>(), pz::Utils::Listener<ETimeManagerHint>()
{
    m_trackID = other.m_trackID;
    mediaFolder = other.mediaFolder;
    SetFilePath(other.GetFilePath(true));
    SetName(other.m_strName);
    {
        const juce::ScopedReadLock lock(other.regionLock);
        regions = other.regions;
        clipStart = other.clipStart;
        clipEnd = other.clipEnd;
    }
    sourceLength = other.sourceLength;
    emptied = other.emptied;
    timebaseAbsolute = other.timebaseAbsolute;
    m_bIsDefaultStretched = other.m_bIsDefaultStretched;
    m_bIsFollowTempoStretched = other.m_bIsFollowTempoStretched;
}

MediaClip::~MediaClip()
{
    if (listenedTimeManager != nullptr)
        StopListening(listenedTimeManager);
}

pz::UlvoPersist::UlvoPersistStream* MediaClip::GetPersistObject() { return &persistAdapter; }

void MediaClip::Initialize()
{
    if (ITimeManager* manager = ClipClock::GetTimeManager(); manager != nullptr && listenedTimeManager == nullptr)
    {
        StartListening(manager);
        listenedTimeManager = manager;
    }
    m_bIsInitialized = true;
    ReanchorLoop();
}

void MediaClip::Uninitialize()
{
    if (listenedTimeManager != nullptr)
        StopListening(listenedTimeManager);
    listenedTimeManager = nullptr;
    m_bIsInitialized = false;
}

void MediaClip::onNotification(const pz::Utils::Notification<ETimeManagerHint>& notification)
{
    if (notification.hint == ETimeManagerHint::TempoChanged)
        OnTimeManagerChanged();
}

void MediaClip::SetId(const juce::Uuid& id)
{
    m_guid = id;
    OnIdChanged();
}

void MediaClip::NewId()
{
    m_guid = juce::Uuid();
    OnIdChanged();
}

void MediaClip::SetName(const juce::String& name)
{
    if (name.toStdString() == m_strName.toStdString())
        return;
    m_strName = name;
    Broadcast(EClipChangeHint::NameChanged);
}

void MediaClip::SetFilePath(const juce::String& path)
{
    fileName = SafeFileName(path);
    if (m_strName.isEmpty())
    {
        const int dot = fileName.lastIndexOfChar('.');
        SetName(dot < 0 ? fileName : fileName.substring(0, dot));
    }
}

juce::String MediaClip::GetFilePath(bool withFolder) const
{
    if (!withFolder || fileName.isEmpty() || mediaFolder.isEmpty())
        return fileName;
    if (juce::File::isAbsolutePath(mediaFolder))
        return juce::File(mediaFolder).getChildFile(fileName).getFullPathName();
    return mediaFolder.trimCharactersAtEnd("/\\") + "/" + fileName;
}

bool MediaClip::ResolveMediaFilePath(juce::File& out) const
{
    // The project document that owns a cached project's media is not reachable from here yet, so
    // only the media folder itself is searched.
    if (fileName.isEmpty() || !juce::File::isAbsolutePath(mediaFolder))
        return false;
    out = juce::File(mediaFolder).getChildFile(fileName);
    return out.existsAsFile();
}

void MediaClip::DeleteMediaFiles()
{
    // Only a file of ours: one name inside an absolute media folder.
    if (fileName.isEmpty() || !juce::File::isAbsolutePath(mediaFolder))
        return;
    const juce::File media = juce::File(mediaFolder).getChildFile(fileName);
    media.deleteFile();
    const juce::String peakExtension = GetAppConfig()->GetPeakFileExtension();
    if (peakExtension.isNotEmpty())
        media.withFileExtension(peakExtension).deleteFile();
}

void MediaClip::SetStart(const Time& t)
{
    MarkTrackClipListChanged();
    clipStart = t;
}

void MediaClip::SetEnd(const Time& t)
{
    MarkTrackClipListChanged();
    clipEnd = t;
}

void MediaClip::SetClipListChangedHook(ClipListChangedHook hook) noexcept { clipListChangedHook.store(hook); }

void MediaClip::MarkTrackClipListChanged()
{
    if (GetClipType() == ClipType_Base && !IsMetronomeClip())
        return;
    if (const auto hook = clipListChangedHook.load())
        hook(*this);
}

std::map<juce::String, juce::String> MediaClip::GetDebugProperties() const
{
    auto yesNo = [](bool on) { return juce::String(on ? "Yes" : "No"); };
    std::map<juce::String, juce::String> properties;
    properties["m_AssetMD5"] = m_AssetMD5;
    properties["m_guid"] = m_guid.toString();
    properties["m_trackID"] = m_trackID.toString();
    properties["timebase"] = timebaseAbsolute ? "absolute" : "musical";
    properties["m_bIsDefaultStretched"] = yesNo(m_bIsDefaultStretched);
    properties["m_bIsFollowTempoStretched"] = yesNo(m_bIsFollowTempoStretched);
    properties["numRegions"] = juce::String(GetRegionCount());
    properties["m_strName"] = m_strName;
    properties["m_bIsInitialized"] = yesNo(m_bIsInitialized);
    properties["filename"] = GetFilePath(true);
    return properties;
}

pz::Result MediaClip::ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version == 0)
        return PersistSchema0(ddx);
    if (version == 1)
    {
        const pz::Result r = ddx.Xfer(m_bIsFollowTempoStretched);
        StopAt(r, __LINE__);
        return r;
    }
    pz::Error::LogResult(pz::Result_Error, SourcePath, PersistName, __LINE__);
    return pz::Result_Error;
}

pz::Result MediaClip::PersistSchema0(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    const bool saving = ddx.IsSaving();
    pz::Result result = pz::Result_Success;
    auto failed = [&](pz::Result r, int line) {
        if (r != pz::Result_Success && result == pz::Result_Success)
            result = r;
        return StopAt(r, line);
    };

    if (const auto r = PersistUuid(m_guid, ddx); r != pz::Result_Success)
    {
        if (!saving)
            m_guid = juce::Uuid();
        if (failed(r, __LINE__))
            return result;
    }
    if (failed(ddx.Xfer(m_AssetMD5), __LINE__))
        return result;

    if (!saving)
    {
        const juce::ScopedWriteLock lock(regionLock);
        RegionEditScope scope(*this);
        regions.clear();
    }
    juce::String storedName = saving ? LastPathPart(fileName) : juce::String();
    if (failed(ddx.Xfer(storedName), __LINE__))
        return result;
    if (!saving)
        fileName = SafeFileName(storedName);
    if (failed(ddx.Xfer(m_strName), __LINE__))
        return result;

    for (int i = 0; i < 2; ++i)
    {
        PersistableTime placeholder(Time::FromUTicks(15));
        if (failed(ddx.Xfer(placeholder), __LINE__))
            return result;
    }
    if (failed(ddx.Xfer(timebaseAbsolute), __LINE__))
        return result;

    if (saving)
    {
        const juce::ScopedReadLock lock(regionLock);
        if (regions.empty() || regions.front().defaultSyncPoints.empty())
            m_bIsDefaultStretched = false;
    }
    if (failed(ddx.Xfer(m_bIsDefaultStretched), __LINE__))
        return result;

    {
        const juce::ScopedWriteLock lock(regionLock);
        // A save recomputes the extent only when it had to repair a region; loading always does.
        std::optional<RegionEditScope> scope;
        if (!saving)
            scope.emplace(*this);
        int32_t count = static_cast<int32_t>(regions.size());
        if (failed(ddx.Xfer(count), __LINE__))
            return result;
        if (saving)
        {
            for (Region& region : regions)
            {
                if (NormaliseRegion(region) && !scope)
                    scope.emplace(*this);
                if (failed(ddx.Xfer(region), __LINE__))
                    return result;
            }
        }
        else
        {
            if (!pz::UlvoPersist::CountFits(ddx.GetStream(), count, MinimumRegionBytes))
            {
                failed(pz::Result_BadRead, __LINE__);
                return result;
            }
            for (int32_t i = 0; i < count; ++i)
            {
                Region region;
                if (failed(ddx.Xfer(region), __LINE__))
                    return result;
                NormaliseRegion(region);
                regions.push_back(region);
            }
        }
    }

    UPID placeholder = UPID::Placeholder();
    if (failed(PersistUPID(placeholder, ddx), __LINE__))
        return result;

    if (!saving)
    {
        bool firstLoops = false;
        {
            const juce::ScopedReadLock lock(regionLock);
            firstLoops = !regions.empty() && regions.front().isLoop;
        }
        if ((IsAudioClip() && !timebaseAbsolute && firstLoops) || (IsMidiClip() && timebaseAbsolute))
            m_bIsFollowTempoStretched = true;
    }
    return result;
}
} // namespace pryx
