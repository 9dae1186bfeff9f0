// Adding clips to tracks and removing them, and importing media files as new clips.
#include "Config/IAppConfig.h"
#include "Controller/ClipController.h"
#include "Controller/IModelController.h"
#include "Controller/SelectionController.h"
#include "Controller/TrackController.h"
#include "Model/AudioClip.h"
#include "Model/AudioTrack.h"
#include "Model/ClipClock.h"
#include "Model/ClipRegion.h"
#include "Model/IPryxTrack.h"
#include "Model/MidiClip.h"
#include "Model/MidiTrack.h"
#include "Model/Project.h"

namespace pryx
{
namespace
{
// "wav;flac" style lists; the test ignores case.
bool HasExtensionIn(const juce::File& file, const juce::String& list)
{
    const juce::String extension = file.getFileExtension().trimCharactersAtStart(".").toLowerCase();
    if (extension.isEmpty())
        return false;
    juce::StringArray entries;
    entries.addTokens(list.toLowerCase(), ";", {});
    entries.trim();
    return entries.contains(extension);
}

bool IsAudioFile(const juce::File& file)
{
    auto* config = GetAppConfig();
    return HasExtensionIn(file, config != nullptr ? config->GetAudioFileExtensions() : juce::String("wav;flac;ogg"));
}

bool IsMidiFile(const juce::File& file)
{
    auto* config = GetAppConfig();
    return HasExtensionIn(file, config != nullptr ? config->GetMidiFileExtensions() : juce::String("mid;midi"));
}

// A copy that appears under its name only once it is complete.
bool CopyComplete(const juce::File& source, const juce::File& target)
{
    juce::TemporaryFile temp(target, juce::TemporaryFile::useHiddenFile);
    if (!source.copyFileTo(temp.getFile()))
        return false;
    return temp.overwriteTargetFileWithTemporary();
}
} // namespace

// ---- Adding and removing ----------------------------------------------------------------------

juce::Uuid ClipController::InsertIntoTrack(const std::shared_ptr<IPryxTrack>& track, std::shared_ptr<MediaClip> clip, const Time& position)
{
    if (track == nullptr || clip == nullptr || clip->GetId().isNull() || IsClipRegistered(clip->GetId()))
        return juce::Uuid::null();
    const juce::Uuid trackId = track->GetId();
    auto audioTrack = std::dynamic_pointer_cast<AudioTrack>(track);
    auto midiTrack = std::dynamic_pointer_cast<MidiTrack>(track);
    auto audioClip = std::dynamic_pointer_cast<AudioClip>(clip);
    auto midiClip = std::dynamic_pointer_cast<MidiClip>(clip);
    if (!(audioTrack != nullptr && audioClip != nullptr) && !(midiTrack != nullptr && midiClip != nullptr))
        return juce::Uuid::null();

    if (!position.IsInvalid())
        clip->Move(position);
    clip->SetTrackId(trackId);
    if (audioClip != nullptr)
    {
        if (clip->GetMediaFolder().isEmpty())
            clip->SetMediaFolder(audioTrack->GetAudioFolder());
        audioTrack->GetClips()->AddClip(audioClip);
    }
    else
        midiTrack->GetClips()->AddClip(midiClip);

    const juce::Uuid clipId = clip->GetId();
    if (RegisterClip(clip, trackId) != pz::Result_Success)
    {
        if (audioClip != nullptr)
            audioTrack->GetClips()->RemoveClipById(clipId);
        else
            midiTrack->GetClips()->RemoveClipById(clipId);
        return juce::Uuid::null();
    }
    if (auto* tracks = GetTracks())
        tracks->NotifyTrack(trackId, ETrackChangeHint::ClipAdded, std::any(clipId));
    return clipId;
}

std::shared_ptr<MediaClip> ClipController::TakeFromTrack(const std::shared_ptr<IPryxTrack>& track, const juce::Uuid& clipId)
{
    std::shared_ptr<MediaClip> removed;
    if (auto* audio = dynamic_cast<AudioTrack*>(track.get()))
        removed = audio->GetClips()->RemoveClipById(clipId);
    else if (auto* midi = dynamic_cast<MidiTrack*>(track.get()))
        removed = midi->GetClips()->RemoveClipById(clipId);
    if (removed == nullptr)
        return nullptr;
    UnregisterClip(removed);
    if (auto* tracks = GetTracks())
        tracks->NotifyTrack(track->GetId(), ETrackChangeHint::ClipRemoved, std::any(clipId));
    return removed;
}

void ClipController::ClipAdded(const juce::Uuid& clipId)
{
    if (auto* model = GetModel())
        model->UpdateProjectEnd();
    if (auto* selection = GetSelection())
        selection->SelectClip(clipId, 8);
}

Time ClipController::GetTrackClipsEnd(const std::shared_ptr<IPryxTrack>& track) const
{
    Time end = Time::FromSeconds(0.0);
    if (auto* audio = dynamic_cast<AudioTrack*>(track.get()))
    {
        audio->GetClips()->UpdateExtent();
        end = audio->GetClips()->GetEnd();
    }
    else if (auto* midi = dynamic_cast<MidiTrack*>(track.get()))
    {
        midi->GetClips()->UpdateExtent();
        end = midi->GetClips()->GetEnd();
    }
    return end.IsInvalid() ? Time::FromSeconds(0.0) : end;
}

juce::Uuid ClipController::AddClipToTrack(const juce::Uuid& trackId, std::shared_ptr<MediaClip> clip, const Time& position)
{
    const juce::Uuid id = InsertIntoTrack(FindTrack(trackId), std::move(clip), position);
    if (!id.isNull())
        ClipAdded(id);
    return id;
}

juce::Uuid ClipController::CreateMidiClipFromRegion(const juce::Uuid& trackId, const juce::MidiMessageSequence& events, const Region& region)
{
    const auto track = FindTrack(trackId);
    if (track == nullptr)
        return juce::Uuid::null();
    auto clip = std::make_shared<MidiClip>(events);
    clip->AppendRegion(region);
    return AddClipToTrack(trackId, clip, Time::MakeInvalid());
}

juce::Uuid ClipController::CreateMidiClip(const juce::Uuid& trackId, const juce::MidiMessageSequence& events, const Time& position)
{
    const auto track = FindTrack(trackId);
    if (track == nullptr)
        return juce::Uuid::null();
    const Time at = position.IsInvalid() ? GetTrackClipsEnd(track) : position;
    auto clip = std::make_shared<MidiClip>(events);
    // No length: the clip covers its events.
    clip->AddRegion(at, Time::FromUTicks(0), Time::MakeInvalid(), Time::MakeInvalid());
    return AddClipToTrack(trackId, clip, Time::MakeInvalid());
}

std::shared_ptr<MediaClip> ClipController::RemoveClipFromTrack(const juce::Uuid& trackId, const juce::Uuid& clipId)
{
    if (auto* selection = GetSelection())
        selection->DeselectClip(clipId);
    const auto track = FindTrack(trackId);
    return track != nullptr ? TakeFromTrack(track, clipId) : nullptr;
}

std::shared_ptr<MediaClip> ClipController::RemoveClip(const juce::Uuid& clipId)
{
    const auto clip = GetClip(clipId);
    if (auto* selection = GetSelection())
    {
        selection->DeselectClip(clipId);
        auto& notes = selection->GetMidiNoteSelection();
        if (clip != nullptr && clip->IsMidiClip() && !notes.IsEmpty(clipId))
        {
            notes.RemoveKey(clipId);
            selection->NotifySelectionChanged(ESelectionHint_Notes);
        }
    }
    const auto track = FindTrack(GetClipTrackId(clipId));
    return track != nullptr ? TakeFromTrack(track, clipId) : nullptr;
}

// ---- Media files ------------------------------------------------------------------------------

juce::File ClipController::GetMediaFolder(const std::shared_ptr<IPryxTrack>& track) const
{
    juce::String folder = track != nullptr ? track->GetAudioFolder() : juce::String();
    if (folder.isEmpty())
        if (const Project* project = GetProject())
            folder = project->GetAudioFolder();
    return juce::File::isAbsolutePath(folder) ? juce::File(folder) : juce::File();
}

std::shared_ptr<AudioClip> ClipController::MakeAudioClip(const std::shared_ptr<IPryxTrack>& track, const juce::String& path)
{
    if (!juce::File::isAbsolutePath(path))
        return nullptr;
    const juce::File source(path);
    const juce::File folder = GetMediaFolder(track);
    if (!source.existsAsFile() || folder == juce::File() || !folder.createDirectory())
    {
        juce::Logger::writeToLog("ClipController: cannot import " + path + ": no such file or no media folder");
        return nullptr;
    }

    // A file already in the media folder is used in place; another is copied in, under a name of its
    // own unless the folder already holds the very same file.
    juce::File media = source;
    bool copied = false;
    if (source.getParentDirectory() != folder)
    {
        const juce::String name = juce::File::createLegalFileName(source.getFileName());
        if (name.isEmpty() || name == "." || name == "..")
            return nullptr;
        media = folder.getChildFile(name);
        if (media.exists() && !(media.existsAsFile() && media.hasIdenticalContentTo(source)))
            media = folder.getNonexistentChildFile(media.getFileNameWithoutExtension(), media.getFileExtension(), false);
        if (!media.existsAsFile())
        {
            if (!CopyComplete(source, media))
            {
                juce::Logger::writeToLog("ClipController: cannot copy " + path + " into " + folder.getFullPathName());
                return nullptr;
            }
            copied = true;
        }
    }

    auto clip = std::make_shared<AudioClip>();
    clip->SetMediaFolder(folder.getFullPathName());
    clip->SetFilePath(media.getFileName());
    if (!clip->OpenAudioFile(media))
    {
        const juce::String error = clip->GetSourceError();
        juce::Logger::writeToLog("ClipController: cannot import " + path + (error.isNotEmpty() ? ": " + error : juce::String()));
        if (copied)
            media.deleteFile();
        return nullptr;
    }
    // Imported audio keeps its place in seconds whatever the tempo does.
    clip->SetTimebase(true);
    return clip;
}

juce::Uuid ClipController::CreateAudioClipWithRegion(const juce::Uuid& trackId, const juce::String& path, const Region& region, bool)
{
    const auto track = FindTrack(trackId);
    if (dynamic_cast<AudioTrack*>(track.get()) == nullptr)
        return juce::Uuid::null();
    auto clip = MakeAudioClip(track, path);
    if (clip == nullptr)
        return juce::Uuid::null();
    clip->SetTimebase(region.GetRenderStart().IsSeconds());
    clip->AppendRegion(region);
    return AddClipToTrack(trackId, clip, Time::MakeInvalid());
}

std::shared_ptr<IPryxTrack> ClipController::FindOrCreateImportTrack(const juce::Uuid& trackId, const juce::String& path)
{
    if (!trackId.isNull())
        return FindTrack(trackId);
    const juce::File file(juce::File::isAbsolutePath(path) ? path : juce::String());
    const int32_t kind = IsAudioFile(file) ? TrackType_Audio : IsMidiFile(file) ? TrackType_Instrument : 0;
    Project* project = GetProject();
    if (kind == 0 || project == nullptr)
        return nullptr;
    std::shared_ptr<IPryxTrack> track;
    try
    {
        auto* tracks = GetTracks();
        track = tracks != nullptr ? tracks->AddTrack(kind, juce::Uuid::null(), juce::Uuid::null())
                                  : project->insertTrack(kind, juce::Uuid::null(), juce::Uuid::null());
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog(juce::String("ClipController: no track for the import: ") + e.what());
        return nullptr;
    }
    if (track != nullptr)
        track->SetName(file.getFileNameWithoutExtension());
    return track;
}

juce::Uuid ClipController::ImportIntoTrack(const std::shared_ptr<IPryxTrack>& track, const juce::String& path, const Time& position)
{
    if (track == nullptr)
        return juce::Uuid::null();
    const juce::File file(juce::File::isAbsolutePath(path) ? path : juce::String());
    if (dynamic_cast<AudioTrack*>(track.get()) != nullptr)
    {
        auto clip = MakeAudioClip(track, path);
        if (clip == nullptr || clip->AddRegion(position, Time::FromSeconds(0.0), Time::MakeInvalid(), Time::MakeInvalid()) < 0)
            return juce::Uuid::null();
        return InsertIntoTrack(track, clip, Time::MakeInvalid());
    }
    if (dynamic_cast<MidiTrack*>(track.get()) != nullptr && IsMidiFile(file))
    {
        auto clip = std::make_shared<MidiClip>();
        if (clip->ImportMidiFile(file.getFullPathName()) != pz::Result_Success)
            return juce::Uuid::null();
        clip->SetName(file.getFileNameWithoutExtension());
        if (clip->GetRegionCount() == 0)
            clip->AddRegion(position, Time::FromUTicks(0), Time::MakeInvalid(), Time::MakeInvalid());
        return InsertIntoTrack(track, clip, position);
    }
    return juce::Uuid::null();
}

juce::Uuid ClipController::ImportMediaFile(const juce::Uuid& trackId, const juce::String& path, int64_t, int flag)
{
    return ImportMediaFileAt(trackId, path, flag, Time::MakeInvalid());
}

juce::Uuid ClipController::ImportMediaFileAt(const juce::Uuid& trackId, const juce::String& path, int, const Time& position)
{
    const auto track = FindOrCreateImportTrack(trackId, path);
    if (track == nullptr)
        return juce::Uuid::null();
    const Time at = position.IsInvalid() ? GetTrackClipsEnd(track) : position;
    const juce::Uuid id = ImportIntoTrack(track, path, at);
    if (!id.isNull())
        ClipAdded(id);
    return id;
}
} // namespace pryx
