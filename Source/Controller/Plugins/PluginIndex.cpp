#include "Controller/Plugins/PluginIndex.h"

#include "Controller/PluginCatalog.h"
#include "PryxShared/Media/PryxTagCollection.h"

#include <algorithm>

namespace pryx
{
namespace
{
std::string Key(const juce::String& text)
{
    return text.toStdString();
}

juce::String LabelOf(const juce::Uuid& id, const pz::Media::PryxTagCollection* tags)
{
    // GetTagLabel takes the collection's lock itself.
    return tags != nullptr ? tags->GetTagLabel(id) : juce::String();
}

bool MakesNameAmbiguous(const PryxPluginDescription& added, const PryxPluginDescription& existing)
{
    if (added.isInstrument)
        return existing.isInstrument;
    if (added.pluginFormatName == "ZBPreset")
        return existing.pluginFormatName == "ZBPreset";
    // A built-in preset chain sharing an effect's name is not a second effect.
    const bool builtInPreset = (existing.manufacturerName == "Quarlon" || existing.manufacturerName == "Trelmar")
                               && existing.category == "Preset";
    return !existing.isInstrument && !builtInPreset;
}
} // namespace

PluginIndex::PluginIndex()
{
    columnTable = { { "Format", &format },
                    { "Function", &function },
                    { "Manufacturer", &manufacturer },
                    { "NumberOfNames", &numberOfNames },
                    { "Tag", &tag } };
}

void PluginIndex::Clear()
{
    const std::lock_guard guard(lock);
    for (auto& [name, column] : columnTable)
        column->clear();
    allByName.clear();
}

void PluginIndex::Rebuild(const PluginCatalog& catalog, const pz::Media::PryxTagCollection* tags)
{
    // The catalog's lock is held only for the copy, so it is never taken inside the index lock.
    AddCatalogEntries(catalog.GetPlugins(), tags);
}

void PluginIndex::AddCatalogEntries(const std::vector<PryxPluginDescription>& entries, const pz::Media::PryxTagCollection* tags)
{
    std::vector<PryxPluginDescription> chains, templates, others;
    for (const auto& entry : entries)
    {
        if (entry.pluginFormatName == "ZBPreset" && entry.hasSharedContainer)
            chains.push_back(entry);
        else if (entry.pluginFormatName == "ZBTemplate" && entry.hasSharedContainer)
            templates.push_back(entry);
        else
            others.push_back(entry);
    }
    AddBatch(others, tags, FunctionByInstrumentFlag);
    AddBatch(chains, tags, FunctionChain);
    AddBatch(templates, tags, FunctionTemplate);
}

void PluginIndex::AddBatch(const std::vector<PryxPluginDescription>& descriptions, const pz::Media::PryxTagCollection* tags,
                           int functionKind)
{
    if (descriptions.empty())
        return;
    const std::lock_guard guard(lock);
    total += descriptions.size();
    for (const auto& description : descriptions)
    {
        auto entry = std::make_shared<PryxPluginDescription>(description);
        const auto key = Key(entry->name);

        const auto [first, last] = allByName.equal_range(key);
        if (first != last)
        {
            if (first->second->isDuplicateOf(*entry))
                continue;
            const bool ambiguous = std::any_of(first, last, [&](const auto& element) { return MakesNameAmbiguous(*entry, *element.second); });
            if (ambiguous)
            {
                auto& shared = ambiguousNames[key];
                if (shared.empty())
                    shared.insert(first->second);
                shared.insert(entry);
            }
        }
        allByName.emplace(key, entry);

        const auto label = functionKind != FunctionByInstrumentFlag ? FunctionLabel(functionKind)
                                                                    : FunctionLabel(entry->isInstrument ? FunctionInstrument : FunctionEffect);
        function[Key(label)].insert(entry);
        FileUnderTags(entry, tags);
        manufacturer[Key(entry->manufacturerName)].insert(entry);
        format[Key(entry->pluginFormatName)].insert(entry);
        numberOfNames[key].insert(entry);
    }
}

void PluginIndex::Remove(const std::vector<PryxPluginDescription>& descriptions)
{
    const std::lock_guard guard(lock);
    for (const auto& description : descriptions)
    {
        const auto [first, last] = allByName.equal_range(Key(description.name));
        const auto found = std::find_if(first, last, [&](const auto& element) { return element.second->IsSameIndexEntry(description); });
        if (found == last)
            continue;
        const auto entry = found->second;
        allByName.erase(found);
        // Keys whose sets become empty stay: the browser keeps its groups until the next rebuild.
        for (auto& [name, column] : columnTable)
            for (auto& [key, set] : *column)
                set.erase(entry);
    }
}

void PluginIndex::FileUnderTags(const Entry& entry, const pz::Media::PryxTagCollection* tags)
{
    for (const auto& id : entry->assets.ParsePluginTags())
        tag[Key(LabelOf(id, tags))].insert(entry);
}

void PluginIndex::AddTagsOf(const Entry& entry, const pz::Media::PryxTagCollection* tags)
{
    if (entry == nullptr)
        return;
    const std::lock_guard guard(lock);
    FileUnderTags(entry, tags);
}

void PluginIndex::RemoveTag(const Entry& entry, const juce::Uuid& tagId, const pz::Media::PryxTagCollection* tags)
{
    const std::lock_guard guard(lock);
    if (const auto found = tag.find(Key(LabelOf(tagId, tags))); found != tag.end())
        found->second.erase(entry);
}

bool PluginIndex::HasAmbiguousName(const Entry& entry) const
{
    // Asked while painting: an answer that is briefly wrong beats a wait.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (lock.try_lock())
        {
            const bool ambiguous = entry != nullptr && ambiguousNames.count(Key(entry->name)) > 0;
            lock.unlock();
            return ambiguous;
        }
    return false;
}

juce::String PluginIndex::GetFunctionLabel(const Entry& entry) const
{
    if (entry == nullptr)
        return {};
    const std::lock_guard guard(lock);
    int kind = entry->isInstrument ? FunctionInstrument : FunctionEffect;
    if (const auto chains = function.find(Key(FunctionLabel(FunctionChain))); chains != function.end() && chains->second.count(entry) > 0)
        kind = FunctionChain;
    return FunctionLabel(kind);
}

juce::String PluginIndex::FunctionLabel(int kind)
{
    switch (kind)
    {
        case FunctionInstrument: return "Instrument";
        case FunctionEffect: return "Effect";
        case FunctionChain: return "Chain";
        case FunctionTemplate: return "Template";
        default: return {};
    }
}

PluginIndex::Column& PluginIndex::ColumnFor(int column)
{
    switch (column)
    {
        case ColumnFunction: return function;
        case ColumnTag:
        case ColumnTagAlso: return tag;
        case ColumnManufacturer: return manufacturer;
        case ColumnFormat: return format;
        default: return numberOfNames;
    }
}

const PluginIndex::Column& PluginIndex::GetColumnMap(int column) const
{
    return const_cast<PluginIndex*>(this)->ColumnFor(column);
}

PluginIndex::EntrySet PluginIndex::GetPlugins(int column, const juce::String& key) const
{
    const std::lock_guard guard(lock);
    const auto& map = GetColumnMap(column);
    const auto found = map.find(Key(key));
    return found != map.end() ? found->second : EntrySet();
}

PluginIndex::Column PluginIndex::GetFormats() const
{
    const std::lock_guard guard(lock);
    auto formats = format;
    formats.erase("ZBPreset");
    formats.erase("ZBTemplate");
    return formats;
}

size_t PluginIndex::CountFavourites(const pz::Media::PryxTagCollection& tags) const
{
    const std::lock_guard guard(lock);
    const auto found = tag.find(Key(tags.GetFavoritesTag().label));
    return found != tag.end() ? found->second.size() : 0;
}

bool PluginIndex::IsFavourite(const Entry& entry, const pz::Media::PryxTagCollection& tags) const
{
    const std::lock_guard guard(lock);
    const auto found = tag.find(Key(tags.GetFavoritesTag().label));
    return found != tag.end() && found->second.count(entry) > 0;
}

size_t PluginIndex::GetTotal() const
{
    const std::lock_guard guard(lock);
    return total;
}
} // namespace pryx
