#pragma once

// The descriptive record of a project: identity, texts, tags, images, times, tempo and meter, grid
// modes and file assets. Stored as "prat" in the project and shown as a JSON object.
#include "Model/IProjectAttributes.h"
#include "Time/Time.h"
#include "Time/TimeSignature.h"
#include "UlvoPersistObject.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace juce
{
class Component;
class Image;
}

namespace pryx
{
class Project;

class ProjectAttributes : public IProjectAttributes, public pz::UlvoPersist::UlvoPersistObject<ProjectAttributes>
{
public:
    static constexpr const char* PersistClassName = "pryx::Project::ProjectAttributes";

    class Tag : public pz::UlvoPersist::UlvoPersistObject<Tag>
    {
    public:
        static constexpr const char* PersistClassName = "pryx::Project::ProjectAttributes::Tag";
        Tag() = default;
        explicit Tag(std::string tagText) : text(std::move(tagText)) {}
        uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("itag"); }
        pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;
        std::string text;
    };

    class FileAsset : public pz::UlvoPersist::UlvoPersistObject<FileAsset>
    {
    public:
        static constexpr const char* PersistClassName = "pryx::Project::ProjectAttributes::FileAsset";
        uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("fast"); }
        pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;
        juce::String path;
        juce::Uuid id;
    };

    class ProjectAssets : public pz::UlvoPersist::UlvoPersistObject<ProjectAssets>
    {
    public:
        static constexpr const char* PersistClassName = "pryx::Project::ProjectAttributes::ProjectAssets";
        uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("past"); }
        pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;
        // Keyed by path; a path already present keeps its first asset.
        std::map<juce::String, FileAsset> assets;
    };

    // Without an owner the record is standalone: it answers its stored values.
    explicit ProjectAttributes(Project* owner = nullptr);

    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("prat"); }
    uint16_t GetMaxVersion() override { return 1; }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

    void SetViewMode2(int32_t value) override { viewMode2 = value; }
    int32_t GetViewMode2() const override { return viewMode2; }
    void SetLaneViewMode(int32_t value) override { laneViewMode = value; }
    int32_t GetLaneViewMode() const override { return laneViewMode; }
    const juce::Uuid& GetProjectUuid() const override { return projectUuid; }
    void SetProjectUuid(const juce::Uuid& id) override { projectUuid = id; }
    void SetFlag(bool value) override { flag = value; }
    bool GetFlag() const override { return flag; }
    const juce::Uuid& GetSongId() const override { return songId; }
    void SetSongId(const juce::Uuid& id) override { songId = id; }
    const juce::Uuid& GetAuxiliaryId() const override { return auxiliaryId; }
    void SetAuxiliaryId(const juce::Uuid& id) override { auxiliaryId = id; }
    const juce::Uuid& GetRevisionId() const override { return revisionId; }
    void SetRevisionId(const juce::Uuid& id) override { revisionId = id; }
    const juce::Uuid& GetParentRevisionId() const override { return parentRevisionId; }
    void SetParentRevisionId(const juce::Uuid& id) override { parentRevisionId = id; }
    const std::string& GetName() const override { return name; }
    void SetName(std::string value) override { name = std::move(value); }
    const std::string& GetPath() const override { return path; }
    // With relocate, the icon, snapshot and preview files follow into the new project folder.
    void SetPath(const juce::String& newPath, bool relocate) override;
    const std::string& GetIconPath() const override { return iconPath; }
    void SetIconPath(std::string value) override { iconPath = std::move(value); }
    const std::string& GetSnapshotPath() const override { return snapshotPath; }
    void SetSnapshotPath(std::string value) override { snapshotPath = std::move(value); }
    static constexpr const char* SnapshotFileName = "ProjectSnapshot.png";
    // Writes "Images/ProjectSnapshot.png" in the project folder from the main window's content
    // (none: nothing is drawn) and points snapshotPath at it.
    void TakeSnapshot(const juce::File& projectFolder, juce::Component* content) override;
    // Pictures larger than 256 pixels either way are fitted, centred, into a transparent 256 x 256.
    static juce::Image FitSnapshot(const juce::Image& picture);
    void SetImageChoice(int32_t value) override { imageChoice = value; }
    int32_t GetImageChoice() const override { return imageChoice; }
    const std::string& GetPreviewPath() const override { return previewPath; }
    void SetPreviewPath(std::string value) override { previewPath = std::move(value); }
    const std::string& GetStatus() const override { return status; }
    void SetStatus(std::string value) override { status = std::move(value); }
    const std::string& GetAuthorName() const override { return authorName; }
    void SetAuthorName(std::string value) override { authorName = std::move(value); }
    const std::string& GetGenre() const override { return genre; }
    void SetGenre(std::string value) override { genre = std::move(value); }
    const std::string& GetAlbum() const override { return album; }
    void SetAlbum(std::string value) override { album = std::move(value); }
    const std::string& GetDescription() const override { return description; }
    void SetDescription(std::string value) override { description = std::move(value); }
    void SetJson(const juce::var& value) override { jsonText = juce::JSON::toString(value, true).toStdString(); }
    juce::var GetJson() const override { return juce::JSON::parse(juce::String::fromUTF8(jsonText.c_str())); }
    const std::string& GetText1() const override { return text1; }
    void SetText1(std::string value) override { text1 = std::move(value); }
    int32_t GetNumber3() const override { return number3; }
    void SetNumber3(int32_t value) override { number3 = value; }
    int32_t GetNumber4() const override { return number4; }
    void SetNumber4(int32_t value) override { number4 = value; }
    int32_t GetNumber5() const override { return number5; }
    void SetNumber5(int32_t value) override { number5 = value; }
    void GetTags(juce::StringArray& out) const override;
    std::set<std::string> GetTagSet() const override;
    void SetTags(const std::set<std::string>& texts) override;
    std::vector<juce::var> GetExtraList() const override { return extraList; }
    void SetGridMode(int32_t key, const GridMode& mode) override { gridModes[key] = mode; }
    // A missing key answers the fields 0, 7, 0.
    GridMode GetGridMode(int32_t key) const override;
    int64_t GetModifiedOn() const override { return modifiedOn; }
    void SetModifiedOn(int64_t value) override { modifiedOn = value; }
    int64_t GetCreatedOn() const override { return createdOn; }
    void SetCreatedOn(int64_t value) override { createdOn = value; }
    const std::string& GetText3() const override { return text3; }
    void SetText3(std::string value) override { text3 = std::move(value); }
    const std::string& GetText2() const override { return text2; }
    void SetText2(std::string value) override { text2 = std::move(value); }
    int32_t GetTrackCount() const override;
    int32_t GetContentTrackCount() const override;
    const Time& GetDuration() const override { return duration; }
    void SetDurationValue(const Time& value) { duration = value; }
    // Live from the owner's tempo and meter maps when there are any, else the stored values.
    double GetTempo() const override;
    void SetSchema1Number(int32_t value) override { schema1Number = value; }
    int32_t GetSchema1Number() const override { return schema1Number; }
    int32_t GetMeterNumerator() const override;
    int32_t GetMeterDenominator() const override;
    pz::UlvoPersist::UlvoPersistStream& GetPersist() override { return *this; }
    ProjectAssets& GetAssets() { return assets; }

    // The object shown by the start screen and the inspectors; an empty pointer gives an error object.
    static juce::var ToVar(const ProjectAttributes* attributes);
    // "hh:mm:ss" of the whole seconds of a duration.
    static juce::String FormatDuration(double seconds);
    // Reads the attributes of a project file that is not open; the file is left untouched.
    static pz::Result ReadFromFile(const juce::File& projectFile, ProjectAttributes& into);

private:
    // False without an owner or without live maps.
    bool ReadLiveTempoAndMeter(double& liveTempo, int32_t& liveNumerator, int32_t& liveDenominator) const;
    pz::Result persistSchema0(pz::UlvoPersist::UlvoPersistDDX& ddx);
    pz::Result persistSchema1(pz::UlvoPersist::UlvoPersistDDX& ddx);

    Project* owner = nullptr;
    bool flag = false;
    juce::Uuid projectUuid;
    juce::Uuid songId;
    juce::Uuid auxiliaryId;
    juce::Uuid revisionId;
    juce::Uuid parentRevisionId = juce::Uuid::null();
    std::string path;
    std::string name = "New Project";
    std::string iconPath;
    std::string snapshotPath;
    int32_t imageChoice = 0;
    std::string status;
    std::string previewPath;
    std::string authorName;
    std::string genre;
    std::string album;
    std::string description;
    std::vector<juce::var> extraList;
    std::string text1;
    int32_t number3 = 0;
    std::map<std::string, Tag> tags;
    Time duration = Time::FromSeconds(0.0);
    Time durationTicks = Time::FromUTicks(0);
    double tempo = 120.0;
    int32_t meterNumerator = 4;
    int32_t meterDenominator = 4;
    int32_t schema1Number = 0;
    int64_t modifiedOn = 0;
    int64_t createdOn = juce::Time::currentTimeMillis();
    int32_t number4 = 0;
    int32_t number5 = 0;
    int32_t trackCount = 0;
    int32_t contentTrackCount = 0;
    std::string jsonText;
    std::map<int32_t, GridMode> gridModes { { 1, GridMode { 1, 7, 0 } }, { 2, GridMode { 1, 7, 0 } } };
    std::string text2;
    std::string text3;
    int32_t viewMode2 = 2;
    int32_t laneViewMode = 1;
    ProjectAssets assets;
};

// The attributes of a project file that is not open, as ToVar shows them; void when the file
// cannot be read.
juce::var ReadProjectFileAttributes(const juce::File& projectFile);

// The attributes as read back from their JSON object, for display.
struct ProjectAttributesRecord
{
    explicit ProjectAttributesRecord(const juce::var& json);

    juce::String path, name, authorName, genre, modifiedOn, duration, previewPath;
    juce::File iconPath;
    juce::String snapshotPath, album, description, status;
    int32_t imageChoice = 0;
    std::set<juce::String> tags;
    juce::var source;
};
} // namespace pryx
