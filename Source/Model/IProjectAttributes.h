#pragma once

// The descriptive record of a project as its users see it: the project's own attributes, the
// attributes read from a project file that is not open, and those of track templates.
#include "Time/Time.h"
#include "Time/TimeSignature.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace juce
{
class Component;
}

namespace pz::UlvoPersist
{
class UlvoPersistStream;
}

namespace pryx
{
class IProjectAttributes
{
public:
    virtual ~IProjectAttributes() = default;

    virtual void SetViewMode2(int32_t value) = 0;
    virtual int32_t GetViewMode2() const = 0;
    virtual void SetLaneViewMode(int32_t value) = 0;
    virtual int32_t GetLaneViewMode() const = 0;
    virtual const juce::Uuid& GetProjectUuid() const = 0;
    virtual void SetProjectUuid(const juce::Uuid& id) = 0;
    virtual void SetFlag(bool value) = 0;
    virtual bool GetFlag() const = 0;
    virtual const juce::Uuid& GetSongId() const = 0;
    virtual void SetSongId(const juce::Uuid& id) = 0;
    virtual const juce::Uuid& GetAuxiliaryId() const = 0;
    virtual void SetAuxiliaryId(const juce::Uuid& id) = 0;
    virtual const juce::Uuid& GetRevisionId() const = 0;
    virtual void SetRevisionId(const juce::Uuid& id) = 0;
    virtual const juce::Uuid& GetParentRevisionId() const = 0;
    virtual void SetParentRevisionId(const juce::Uuid& id) = 0;
    virtual const std::string& GetName() const = 0;
    virtual void SetName(std::string value) = 0;
    virtual const std::string& GetPath() const = 0;
    // With relocate, the icon, snapshot and preview files follow into the new project folder.
    virtual void SetPath(const juce::String& newPath, bool relocate) = 0;
    virtual const std::string& GetIconPath() const = 0;
    virtual void SetIconPath(std::string value) = 0;
    virtual const std::string& GetSnapshotPath() const = 0;
    virtual void SetSnapshotPath(std::string value) = 0;
    // The caller hands in the main window's content; without one nothing is drawn.
    virtual void TakeSnapshot(const juce::File& projectFolder, juce::Component* content) = 0;
    virtual void SetImageChoice(int32_t value) = 0;
    virtual int32_t GetImageChoice() const = 0;
    virtual const std::string& GetPreviewPath() const = 0;
    virtual void SetPreviewPath(std::string value) = 0;
    virtual const std::string& GetStatus() const = 0;
    virtual void SetStatus(std::string value) = 0;
    virtual const std::string& GetAuthorName() const = 0;
    virtual void SetAuthorName(std::string value) = 0;
    virtual const std::string& GetGenre() const = 0;
    virtual void SetGenre(std::string value) = 0;
    virtual const std::string& GetAlbum() const = 0;
    virtual void SetAlbum(std::string value) = 0;
    virtual const std::string& GetDescription() const = 0;
    virtual void SetDescription(std::string value) = 0;
    virtual void SetJson(const juce::var& value) = 0;
    virtual juce::var GetJson() const = 0;
    virtual const std::string& GetText1() const = 0;
    virtual void SetText1(std::string value) = 0;
    virtual int32_t GetNumber3() const = 0;
    virtual void SetNumber3(int32_t value) = 0;
    virtual int32_t GetNumber4() const = 0;
    virtual void SetNumber4(int32_t value) = 0;
    virtual int32_t GetNumber5() const = 0;
    virtual void SetNumber5(int32_t value) = 0;
    virtual void GetTags(juce::StringArray& out) const = 0;
    virtual std::set<std::string> GetTagSet() const = 0;
    virtual void SetTags(const std::set<std::string>& texts) = 0;
    virtual std::vector<juce::var> GetExtraList() const = 0;
    virtual void SetGridMode(int32_t key, const GridMode& mode) = 0;
    virtual GridMode GetGridMode(int32_t key) const = 0;
    virtual int64_t GetModifiedOn() const = 0;
    virtual void SetModifiedOn(int64_t value) = 0;
    virtual int64_t GetCreatedOn() const = 0;
    virtual void SetCreatedOn(int64_t value) = 0;
    virtual const std::string& GetText3() const = 0;
    virtual void SetText3(std::string value) = 0;
    virtual const std::string& GetText2() const = 0;
    virtual void SetText2(std::string value) = 0;
    virtual int32_t GetTrackCount() const = 0;
    virtual int32_t GetContentTrackCount() const = 0;
    virtual const Time& GetDuration() const = 0;
    virtual double GetTempo() const = 0;
    virtual void SetSchema1Number(int32_t value) = 0;
    virtual int32_t GetSchema1Number() const = 0;
    virtual int32_t GetMeterNumerator() const = 0;
    virtual int32_t GetMeterDenominator() const = 0;
    virtual pz::UlvoPersist::UlvoPersistStream& GetPersist() = 0;
};
} // namespace pryx
