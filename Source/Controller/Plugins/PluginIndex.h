#pragma once

// The browser's index over the plug-in catalog: every description filed, as a copy of its own,
// under its function, its tag labels, its maker, its format and its name; plus the names that two
// plug-ins of one kind share, which the browser shows with more detail. One recursive lock guards
// every map; the tag collection's lock is taken inside it, the catalog's only while copying.
#include "Controller/Plugins/PryxPluginDescription.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace pz::Media
{
class PryxTagCollection;
}

namespace pryx
{
class PluginCatalog;

class PluginIndex
{
public:
    using Entry = std::shared_ptr<PryxPluginDescription>;
    // Ordered by the address of the shared record: the very copy, not an equal one.
    using EntrySet = std::set<Entry>;
    // Keys are UTF-8 texts ordered by their bytes.
    using Column = std::map<std::string, EntrySet>;

    // The column argument of the look-ups; any other value means NumberOfNames.
    enum IndexColumn : int
    {
        ColumnFunction = 1,
        ColumnTag = 2,
        ColumnManufacturer = 3,
        ColumnFormat = 4,
        ColumnTagAlso = 5,
        ColumnNumberOfNames = 6,
    };
    enum FunctionKind : int
    {
        FunctionByInstrumentFlag = 0,
        FunctionInstrument = 2,
        FunctionEffect = 4,
        FunctionChain = 8,
        FunctionTemplate = 16,
    };

    PluginIndex();

    // Empties the columns and the names; the ambiguous names and the total stay.
    void Clear();
    // Files a copy of every catalog entry taken under the catalog's lock.
    void Rebuild(const PluginCatalog& catalog, const pz::Media::PryxTagCollection* tags);
    // Chains and templates apart from the rest, each part in catalog order.
    void AddCatalogEntries(const std::vector<PryxPluginDescription>& entries, const pz::Media::PryxTagCollection* tags);
    void AddBatch(const std::vector<PryxPluginDescription>& descriptions, const pz::Media::PryxTagCollection* tags, int functionKind);
    // Takes each description's filed copy (same file and unique id) out of every column.
    void Remove(const std::vector<PryxPluginDescription>& descriptions);

    void AddTagsOf(const Entry& entry, const pz::Media::PryxTagCollection* tags);
    void RemoveTag(const Entry& entry, const juce::Uuid& tagId, const pz::Media::PryxTagCollection* tags);

    // Never waits: false when the lock stays taken for five tries.
    bool HasAmbiguousName(const Entry& entry) const;
    juce::String GetFunctionLabel(const Entry& entry) const;
    static juce::String FunctionLabel(int kind);

    EntrySet GetPlugins(int column, const juce::String& key) const;
    // The map itself: read it only while holding GetLock().
    const Column& GetColumnMap(int column) const;
    // The Format column without the built-in preset and template formats.
    Column GetFormats() const;
    // The favourites are the entries filed under the label of the collection's favourites tag.
    size_t CountFavourites(const pz::Media::PryxTagCollection& tags) const;
    bool IsFavourite(const Entry& entry, const pz::Media::PryxTagCollection& tags) const;

    // Descriptions handed to AddBatch since construction.
    size_t GetTotal() const;
    std::recursive_mutex& GetLock() const noexcept { return lock; }

private:
    Column& ColumnFor(int column);
    void FileUnderTags(const Entry& entry, const pz::Media::PryxTagCollection* tags);

    mutable std::recursive_mutex lock;
    Column function;
    Column tag;
    Column manufacturer;
    Column format;
    Column numberOfNames;
    std::map<juce::String, Column*> columnTable;
    std::map<std::string, EntrySet> ambiguousNames;
    std::multimap<std::string, Entry> allByName;
    size_t total = 0;
};
} // namespace pryx
