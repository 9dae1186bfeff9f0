#pragma once

// A named set of user tags (label and colour) kept in a JSON file, plus the two built-in tags "All"
// and the favourites star. Labels are unique without regard to ASCII letter case and kept in that
// order. Any thread may call it; notifications go out after the data lock is released.
#include "PryxShared/Utils/Broadcaster.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pz::Media
{
// The payload of every hint is the tag's juce::Uuid.
enum class ETagCollectionNotificationHint : int32_t
{
    TagAdded = 0,
    TagRemoved = 1,
    TagChanged = 2,
};

// Orders labels by their bytes with ASCII letters lowered; a prefix sorts first.
bool CompareTagLabels(const juce::String& a, const juce::String& b);

class PryxTagCollection : public Utils::Broadcaster<ETagCollectionNotificationHint>
{
public:
    struct Tag
    {
        juce::Uuid id;
        juce::String label;
        uint32_t color = 0xff33affeu;
        bool visible = true;
        bool favorite = false;
        double weight = 0.0;
        bool builtIn = false;
    };

    static constexpr uint32_t DefaultColour = 0xff33affeu;
    static constexpr uint32_t FavouritesColour = 0xffffd618u;
    static const juce::Uuid AllTagId;
    static const juce::Uuid FavouritesTagId;

    PryxTagCollection(juce::String name, juce::File file);
    ~PryxTagCollection() override;

    // Guards the tags; recursive, so a holder may call every operation below.
    std::recursive_mutex& GetLock() const noexcept { return lock; }

    juce::String GetName() const;
    void SetName(const juce::String& newName);
    juce::File GetFile() const { return file; }

    // Stored tags in label order; the built-in tags are not among them.
    std::vector<Tag> GetTags() const;
    Tag GetAllTag() const;
    Tag GetFavoritesTag() const;
    // The favourites tag is found like a stored one; "All" only through GetAllTag.
    std::optional<Tag> FindTagById(const juce::Uuid& id) const;
    // Labels compared after upper-casing every character, not only ASCII letters.
    std::optional<Tag> FindTagByLabel(const juce::String& label) const;
    juce::String GetTagLabel(const juce::Uuid& id) const;
    // DefaultColour when no tag has the id.
    uint32_t GetTagColor(const juce::Uuid& id) const;
    // The null id when no tag has the label.
    juce::Uuid GetTagIdByLabel(const juce::String& label) const;
    bool IsTagLabelFree(const juce::String& label) const;

    // Adds, writes the file and broadcasts TagAdded. An empty label gives the null id; a label the
    // collection already has gives that tag's id and changes nothing.
    juce::Uuid AddTag(const juce::String& label, uint32_t colour);
    // Stores a complete record without writing or broadcasting; refused when its id or its label is
    // taken or the label is empty.
    juce::Result AddTagInternal(std::unique_ptr<Tag> tag);
    // Each writes the file on success; TagChanged goes out either way.
    juce::Result RenameTag(const juce::Uuid& id, const juce::String& label);
    juce::Result SetTagColor(const juce::Uuid& id, uint32_t color);
    // Built-in tags cannot be removed.
    juce::Result RemoveTag(const juce::Uuid& id);

    // The whole file replaced at once; a failed write leaves the old file untouched.
    juce::Result WriteToFile();
    juce::var ToVar() const;
    // Appends the tags of a parsed document; a document without "name" or "tags" loads nothing.
    juce::Result LoadFromVar(const juce::var& document);
    // Loads the collection's file when it exists.
    juce::Result LoadFromFile();

private:
    Tag* FindStored(const juce::Uuid& id);
    void Resort();

    mutable std::recursive_mutex lock;
    std::mutex writeLock;
    juce::String name;
    const juce::File file;
    std::vector<Tag> tags;
    Tag allTag;
    Tag favouritesTag;
    std::vector<juce::Uuid> recentlyUsed;
};
} // namespace pz::Media
