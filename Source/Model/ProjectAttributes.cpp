#include "Model/ProjectAttributes.h"

#include "Includes/UlvoPersistTools.h"
#include "Model/IProjectFileParts.h"
#include "Model/Project.h"
#include "Time/TimeSignature.h"
#include "PryxShared/Platform/FileReplace.h"
#include "UlvoPersistDDX.h"
#include "UlvoPersistLog.h"
#include "UlvoPersistTOC.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Model/Project";
constexpr const char* Schema0 = "pryx::Project::ProjectAttributes::persistSchema0";
constexpr const char* Schema1 = "pryx::Project::ProjectAttributes::persistSchema1";
constexpr const char* AttributesPersist = "pryx::Project::ProjectAttributes::Persist";
constexpr const char* TagPersist = "pryx::Project::ProjectAttributes::Tag::Persist";
constexpr const char* AssetPersist = "pryx::Project::ProjectAttributes::FileAsset::Persist";
constexpr const char* AssetsPersist = "pryx::Project::ProjectAttributes::ProjectAssets::Persist";
// Size of one record of the retired list that old files may still carry.
constexpr uint64_t RetiredRecordSize = 13;
// The sample rate a time is read at when no device says otherwise.
constexpr double FallbackSampleRate = 44100.0;

juce::String FromUtf8(const std::string& text) { return juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size())); }

double ToSeconds(const Time& time, double tempo)
{
    switch (time.GetKind())
    {
        case Time::Seconds:
            return time.GetValue();
        case Time::Samples:
            return time.GetValue() / FallbackSampleRate;
        case Time::UTicks:
            return tempo > 0.0 ? static_cast<double>(time.GetUTicks()) / static_cast<double>(Time::UTicksPerQuarter) * 60.0 / tempo : 0.0;
        default:
            return 0.0;
    }
}
} // namespace

pz::Result ProjectAttributes::Tag::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
        return pz::Result_Error;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(text), SourcePath, TagPersist);
    return pz::Result_Success;
}

pz::Result ProjectAttributes::FileAsset::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
        return pz::Result_Error;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(path), SourcePath, AssetPersist);
    ULVO_RETURN_IF_FAILED(PersistUuid(id, ddx), SourcePath, AssetPersist);
    return pz::Result_Success;
}

pz::Result ProjectAttributes::ProjectAssets::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
        return pz::Result_Error;
    uint32_t count = static_cast<uint32_t>(assets.size());
    ULVO_RETURN_IF_FAILED(ddx.Xfer(count), SourcePath, AssetsPersist);
    if (ddx.IsSaving())
    {
        for (auto& [key, asset] : assets)
            ULVO_RETURN_IF_FAILED(ddx.Xfer(asset), SourcePath, AssetsPersist);
        return pz::Result_Success;
    }
    assets.clear();
    // The count comes from the file: each asset is read before anything is kept, so a count
    // larger than the chunk fails at the first missing chunk.
    for (uint32_t i = 0; i < count; ++i)
    {
        FileAsset asset;
        ULVO_RETURN_IF_FAILED(ddx.Xfer(asset), SourcePath, AssetsPersist);
        auto [it, inserted] = assets.try_emplace(asset.path);
        if (inserted)
        {
            it->second.path = asset.path;
            it->second.id = asset.id;
        }
    }
    return pz::Result_Success;
}

ProjectAttributes::ProjectAttributes(Project* ownerProject) : owner(ownerProject) {}

pz::Result ProjectAttributes::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    switch (version)
    {
        case 0:
            return persistSchema0(ddx);
        case 1:
            return persistSchema1(ddx);
        default:
            pz::Error::LogResult(pz::Result_Error, SourcePath, AttributesPersist, __LINE__);
            return pz::Result_Error;
    }
}

pz::Result ProjectAttributes::persistSchema0(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    const bool saving = ddx.IsSaving();
    ULVO_RETURN_IF_FAILED(PersistUuid(projectUuid, ddx), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(PersistUuid(songId, ddx), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(PersistUuid(auxiliaryId, ddx), SourcePath, Schema0);
    // Every save is a new revision.
    if (saving)
        revisionId = juce::Uuid();
    ULVO_RETURN_IF_FAILED(PersistUuid(revisionId, ddx), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(PersistUuid(parentRevisionId, ddx), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(viewMode2), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(laneViewMode), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(imageChoice), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(name), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(path), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(iconPath), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(snapshotPath), SourcePath, Schema0);
    std::string retiredText;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(retiredText), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(status), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(previewPath), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(authorName), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(genre), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(album), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(description), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(text1), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(number3), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(number4), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(number5), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(text3), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(text2), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(jsonText), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(createdOn), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(modifiedOn), SourcePath, Schema0);
    if (owner != nullptr)
    {
        trackCount = GetTrackCount();
        contentTrackCount = GetContentTrackCount();
    }
    ULVO_RETURN_IF_FAILED(ddx.Xfer(trackCount), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(contentTrackCount), SourcePath, Schema0);
    double durationValue = saving ? duration.GetValue() : 0.0;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(durationValue), SourcePath, Schema0);
    if (!saving)
        duration = Time::FromSeconds(durationValue);
    if (saving)
        ReadLiveTempoAndMeter(tempo, meterNumerator, meterDenominator);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(tempo), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(meterNumerator), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(meterDenominator), SourcePath, Schema0);
    // The metronome's switch and number are written for older readers and dropped on load.
    bool metronomeSwitch = false;
    int32_t metronomeNumber = 0;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(metronomeSwitch), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(metronomeNumber), SourcePath, Schema0);
    uint32_t retiredCount = 0;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(retiredCount), SourcePath, Schema0);
    if (!saving && retiredCount > 0)
    {
        // Read record by record, so a count larger than the chunk fails at its end and allocates nothing.
        uint8_t record[RetiredRecordSize];
        for (uint32_t i = 0; i < retiredCount; ++i)
            ULVO_RETURN_IF_FAILED(ddx.Xfer(RetiredRecordSize, record), SourcePath, Schema0);
    }
    // The piano roll's stored value; there is no piano roll to hand it to or take it from yet.
    int64_t pianoRollValue = -1;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(pianoRollValue), SourcePath, Schema0);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(assets), SourcePath, Schema0);
    uint32_t tagCount = static_cast<uint32_t>(tags.size());
    ULVO_RETURN_IF_FAILED(ddx.Xfer(tagCount), SourcePath, Schema0);
    if (saving)
    {
        for (auto& [text, tag] : tags)
            ULVO_RETURN_IF_FAILED(ddx.Xfer(tag), SourcePath, Schema0);
        return pz::Result_Success;
    }
    tags.clear();
    for (uint32_t i = 0; i < tagCount; ++i)
    {
        Tag tag;
        ULVO_RETURN_IF_FAILED(ddx.Xfer(tag), SourcePath, Schema0);
        tags.try_emplace(tag.text, tag.text);
    }
    return pz::Result_Success;
}

pz::Result ProjectAttributes::persistSchema1(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    ULVO_RETURN_IF_FAILED(ddx.Xfer(schema1Number), SourcePath, Schema1);
    return pz::Result_Success;
}

void ProjectAttributes::SetPath(const juce::String& newPath, bool relocate)
{
    path = newPath.toStdString();
    if (!relocate)
        return;
    const juce::File folder = juce::File::isAbsolutePath(newPath) ? juce::File(newPath).getParentDirectory() : juce::File();
    const auto relocated = [&](const std::string& current, const char* subFolder) -> std::string
    {
        const juce::String fileName = juce::File::createFileWithoutCheckingPath(FromUtf8(current)).getFileName();
        if (fileName.isEmpty())
            return current;
        return folder.getChildFile(subFolder).getChildFile(fileName).getFullPathName().toStdString();
    };
    if (folder.isDirectory())
        iconPath = relocated(iconPath, "Images");
    if (folder != juce::File() && !path.empty())
    {
        snapshotPath = relocated(snapshotPath, "Images");
        previewPath = relocated(previewPath, "Audio");
    }
}

juce::Image ProjectAttributes::FitSnapshot(const juce::Image& picture)
{
    constexpr int side = 256;
    if (picture.getWidth() <= side && picture.getHeight() <= side)
        return picture;
    juce::Image fitted(juce::Image::ARGB, side, side, true);
    juce::Graphics g(fitted);
    g.drawImageWithin(picture, 0, 0, side, side, juce::RectanglePlacement::centred);
    return fitted;
}

void ProjectAttributes::TakeSnapshot(const juce::File& projectFolder, juce::Component* content)
{
    const auto images = projectFolder.getChildFile("Images");
    if (!images.isDirectory() && !images.createDirectory().wasOk())
        return;
    if (content == nullptr)
        return;
    const auto picture = FitSnapshot(content->createComponentSnapshot(content->getLocalBounds(), true, 1.0f));
    const auto file = images.getChildFile(SnapshotFileName);
    juce::MemoryOutputStream encoded;
    juce::PNGImageFormat png;
    // The old snapshot is replaced only by a complete new one.
    if (png.writeImageToStream(picture, encoded))
        pz::Platform::FileReplace::ReplaceFileContents(file, encoded.getData(), encoded.getDataSize());
    snapshotPath = file.getFullPathName().toStdString();
}

void ProjectAttributes::GetTags(juce::StringArray& out) const
{
    for (const auto& [text, tag] : tags)
        out.add(FromUtf8(text));
}

std::set<std::string> ProjectAttributes::GetTagSet() const
{
    std::set<std::string> result;
    for (const auto& [text, tag] : tags)
        result.insert(text);
    return result;
}

void ProjectAttributes::SetTags(const std::set<std::string>& texts)
{
    tags.clear();
    for (const auto& text : texts)
        tags.try_emplace(text, text);
}

GridMode ProjectAttributes::GetGridMode(int32_t key) const
{
    const auto it = gridModes.find(key);
    return it != gridModes.end() ? it->second : GridMode { 0, 7, 0 };
}

bool ProjectAttributes::ReadLiveTempoAndMeter(double& liveTempo, int32_t& liveNumerator, int32_t& liveDenominator) const
{
    auto* parts = owner != nullptr ? owner->GetFileParts() : nullptr;
    double bpm = 0.0;
    int32_t numerator = 0;
    int32_t beatCode = 0;
    if (parts == nullptr || !parts->GetStartTempoAndMeter(bpm, numerator, beatCode))
        return false;
    liveTempo = bpm;
    liveNumerator = numerator;
    // The beat note as a denominator: codes for notes of a bar or longer give 0 or 1.
    liveDenominator = static_cast<int32_t>(std::floor(1.0 / static_cast<double>(GridMode::NoteValueInWholeNotes(beatCode))));
    return true;
}

double ProjectAttributes::GetTempo() const
{
    double liveTempo = tempo;
    int32_t numerator = 0;
    int32_t denominator = 0;
    ReadLiveTempoAndMeter(liveTempo, numerator, denominator);
    return liveTempo;
}

int32_t ProjectAttributes::GetMeterNumerator() const
{
    double liveTempo = 0.0;
    int32_t numerator = meterNumerator;
    int32_t denominator = 0;
    ReadLiveTempoAndMeter(liveTempo, numerator, denominator);
    return numerator;
}

int32_t ProjectAttributes::GetMeterDenominator() const
{
    double liveTempo = 0.0;
    int32_t numerator = 0;
    int32_t denominator = meterDenominator;
    ReadLiveTempoAndMeter(liveTempo, numerator, denominator);
    return denominator;
}

int32_t ProjectAttributes::GetTrackCount() const
{
    if (owner == nullptr)
        return trackCount;
    // Stored in 16 bits by older readers.
    return static_cast<int32_t>(owner->GetTrackCount() & 0xFFFFu);
}

int32_t ProjectAttributes::GetContentTrackCount() const
{
    if (owner == nullptr)
        return contentTrackCount;
    // Clip extents join this count once tracks hold clips; input echo is known now.
    int32_t count = 0;
    for (const auto& track : owner->GetAllTracks())
        if (track->GetInputEcho() > 1)
            ++count;
    return count;
}

juce::String ProjectAttributes::FormatDuration(double seconds)
{
    const int64_t total = seconds > 0.0 && std::isfinite(seconds) ? static_cast<int64_t>(std::floor(seconds)) : 0;
    const int64_t h = total / 3600;
    const int64_t m = (total % 3600) / 60;
    const int64_t s = total % 60;
    return juce::String::formatted("%02d:%02d:%02d", static_cast<int>(h), static_cast<int>(m), static_cast<int>(s));
}

pz::Result ProjectAttributes::ReadFromFile(const juce::File& projectFile, ProjectAttributes& into)
{
    if (!projectFile.existsAsFile())
        return pz::Result_NotFound;
    // Only the table and the attributes' own chunk are read; the project is never built.
    pz::Result open = pz::Result_Error;
    pz::UlvoPersist::UlvoFileStreamTOC stream(projectFile, false, pz::UlvoPersist::MakeChunkId("docu"), &open);
    if (open != pz::Result_Success)
        return open;
    uint64_t offset = 0;
    if (stream.GetTOC().Find(into.GetChunkId(), 0, &offset) != pz::Result_Success)
        return pz::Result_Error;
    return into.LoadInstance(&stream, 0, false);
}

juce::var ReadProjectFileAttributes(const juce::File& projectFile)
{
    auto attributes = std::make_shared<ProjectAttributes>();
    if (ProjectAttributes::ReadFromFile(projectFile, *attributes) != pz::Result_Success)
        return {};
    return ProjectAttributes::ToVar(attributes.get());
}

juce::var ProjectAttributes::ToVar(const ProjectAttributes* attributes)
{
    auto* object = new juce::DynamicObject();
    juce::var result(object);
    if (attributes == nullptr)
    {
        object->setProperty("name", "Error loading attributes.");
        return result;
    }
    const auto& a = *attributes;
    object->setProperty("path", FromUtf8(a.path));
    object->setProperty("name", FromUtf8(a.name));
    object->setProperty("authorName", FromUtf8(a.authorName));
    object->setProperty("genre", FromUtf8(a.genre));
    object->setProperty("modifiedOn", juce::Time(a.modifiedOn).toString(true, true, false, false));
    object->setProperty("duration", FormatDuration(ToSeconds(a.duration, a.tempo)));

    juce::String preview;
    if (!a.projectUuid.isNull() && !a.path.empty())
    {
        const auto audioFolder = juce::File::createFileWithoutCheckingPath(FromUtf8(a.path)).getParentDirectory().getChildFile("Audio");
        const auto stem = a.projectUuid.toString();
        juce::String extension = "mp3";
        for (const auto& file : audioFolder.findChildFiles(juce::File::findFiles, false, stem + ".*"))
        {
            extension = file.getFileExtension().substring(1);
            break;
        }
        preview = audioFolder.getChildFile(stem + "." + extension).getFullPathName();
    }
    object->setProperty("previewPath", preview);
    object->setProperty("iconPath", FromUtf8(a.iconPath));
    object->setProperty("snapshotPath", FromUtf8(a.snapshotPath));
    object->setProperty("imageChoice", a.imageChoice);
    object->setProperty("album", FromUtf8(a.album));
    object->setProperty("description", FromUtf8(a.description));
    juce::Array<juce::var> tagArray;
    for (const auto& [text, tag] : a.tags)
        tagArray.add(FromUtf8(text));
    object->setProperty("tags", tagArray);
    object->setProperty("status", FromUtf8(a.status));
    return result;
}

ProjectAttributesRecord::ProjectAttributesRecord(const juce::var& json) : source(json)
{
    const auto text = [&](const char* key) -> juce::String
    {
        if (auto* object = json.getDynamicObject(); object != nullptr && object->hasProperty(key))
            return object->getProperty(key).toString();
        return {};
    };
    path = text("path");
    name = text("name");
    authorName = text("authorName");
    genre = text("genre");
    modifiedOn = text("modifiedOn");
    duration = text("duration");
    previewPath = text("previewPath");
    const auto icon = text("iconPath");
    iconPath = juce::File::isAbsolutePath(icon) ? juce::File(icon) : juce::File();
    snapshotPath = text("snapshotPath");
    album = text("album");
    description = text("description");
    status = text("status");
    if (auto* object = json.getDynamicObject())
    {
        if (object->hasProperty("imageChoice"))
            imageChoice = static_cast<int32_t>(object->getProperty("imageChoice"));
        if (auto* array = object->getProperty("tags").getArray())
            for (const auto& tag : *array)
                tags.insert(tag.toString());
    }
}
} // namespace pryx
