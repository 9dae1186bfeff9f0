#include "Model/MediaClipVector.h"

#include "Model/ClipClock.h"
#include "UlvoPersistLog.h"

#include <algorithm>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Model/MediaClipVector";
} // namespace

size_t MediaClipVectorBase::GetClipCount() const
{
    std::scoped_lock lock(mutex);
    return clips.size();
}

bool MediaClipVectorBase::AreAllClipsEmptied() const
{
    std::scoped_lock lock(mutex);
    return std::all_of(clips.begin(), clips.end(), [](const auto& clip) { return clip->IsEmptied(); });
}

juce::String MediaClipVectorBase::GetMediaFolder() const
{
    std::scoped_lock lock(mutex);
    return mediaFolder;
}

void MediaClipVectorBase::SetMediaFolder(const juce::String& folder)
{
    std::scoped_lock lock(mutex);
    mediaFolder = folder;
    for (auto& clip : clips)
        clip->SetMediaFolder(folder);
}

void MediaClipVectorBase::WidenExtent(const MediaClip& clip)
{
    // On a tie the clip's own time is kept: the comparisons return their second argument.
    tEnd = ClipClock::Later(tEnd, clip.GetEnd());
    tStart = ClipClock::Earlier(tStart, clip.GetStart());
}

void MediaClipVectorBase::UpdateExtent()
{
    if (!extentDirty.load())
        return;
    std::scoped_lock lock(mutex);
    tStart = Time::FromSeconds(0.0);
    tEnd = Time::FromSeconds(0.0);
    for (const auto& clip : clips)
        if (clip->GetRegionCount() > 0)
            WidenExtent(*clip);
    extentDirty.store(false);
}

Time MediaClipVectorBase::GetStart() const
{
    std::scoped_lock lock(mutex);
    return tStart;
}

Time MediaClipVectorBase::GetEnd() const
{
    std::scoped_lock lock(mutex);
    return tEnd;
}

std::vector<std::shared_ptr<MediaClip>> MediaClipVectorBase::CopyClips() const
{
    std::scoped_lock lock(mutex);
    return clips;
}

std::shared_ptr<MediaClip> MediaClipVectorBase::ClipAt(uint32_t index) const
{
    std::scoped_lock lock(mutex);
    return index < clips.size() ? clips[index] : nullptr;
}

std::shared_ptr<MediaClip> MediaClipVectorBase::ClipById(const juce::Uuid& id) const
{
    std::scoped_lock lock(mutex);
    for (const auto& clip : clips)
        if (clip->GetId() == id)
            return clip;
    return nullptr;
}

const juce::Uuid& MediaClipVectorBase::Add(std::shared_ptr<MediaClip> clip)
{
    std::scoped_lock lock(mutex);
    WidenExtent(*clip);
    clips.push_back(std::move(clip));
    return clips.back()->GetId();
}

std::shared_ptr<MediaClip> MediaClipVectorBase::RemoveById(const juce::Uuid& id)
{
    std::scoped_lock lock(mutex);
    const auto found = std::find_if(clips.begin(), clips.end(), [&](const auto& clip) { return clip->GetId() == id; });
    if (found == clips.end())
        return nullptr;
    auto removed = *found;
    clips.erase(found);
    extentDirty.exchange(true);
    return removed;
}

void MediaClipVectorBase::DropEmptiedClips()
{
    std::scoped_lock lock(mutex);
    for (auto it = clips.begin(); it != clips.end();)
    {
        if (!(*it)->IsEmptied())
        {
            ++it;
            continue;
        }
        (*it)->DeleteMediaFiles();
        it = clips.erase(it);
        extentDirty.exchange(true);
    }
}

void MediaClipVectorBase::RecomputeAfterLoad()
{
    std::scoped_lock lock(mutex);
    extentDirty.exchange(true);
    UpdateExtent();
}

pz::Result MediaClipVectorBase::PersistClips(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx, ClipFactory factory,
                                             const char* function)
{
    if (version != 0)
    {
        pz::Error::LogResult(pz::Result_Error, SourcePath, function, __LINE__);
        return pz::Result_Error;
    }
    std::scoped_lock lock(mutex);
    const bool saving = ddx.IsSaving();
    if (!saving)
        clips.clear();

    int32_t count = static_cast<int32_t>(clips.size());
    ULVO_RETURN_IF_FAILED(ddx.Xfer(count), SourcePath, function);
    if (!saving)
    {
        // Each clip is a chunk with at least its header, so a count the bytes cannot hold is damage.
        if (!pz::UlvoPersist::CountFits(ddx.GetStream(), count, pz::UlvoPersist::ChunkHeaderSize))
            ULVO_RETURN_IF_FAILED(pz::Result_BadRead, SourcePath, function);
        // Clips of a kind that cannot be made yet are refused, never dropped.
        if (count > 0 && factory == nullptr)
            ULVO_RETURN_IF_FAILED(pz::Result_NotImpl, SourcePath, function);
    }
    for (int32_t i = 0; i < count; ++i)
    {
        std::shared_ptr<MediaClip> clip;
        if (saving)
            clip = clips[static_cast<size_t>(i)];
        else
        {
            clip = factory();
            if (clip == nullptr)
                ULVO_RETURN_IF_FAILED(pz::Result_Memory, SourcePath, function);
            clips.push_back(clip);
            clip->SetMediaFolder(mediaFolder);
        }
        ULVO_RETURN_IF_FAILED(ddx.Xfer(clip->GetPersistObject()), SourcePath, function);
    }
    return pz::Result_Success;
}
} // namespace pryx
