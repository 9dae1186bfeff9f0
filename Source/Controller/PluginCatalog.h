#pragma once

// The program's memory of every plug-in it knows: one description per scanned or built-in plug-in
// and the list of quarantined files, kept in two XML files (descriptions and quarantine in one, the
// settings the user edits per plug-in in the other). The settings object owns it; the plug-in
// controller loads, changes and saves it. The entries are guarded by the catalog's own lock, which
// is always taken last.
#include "Controller/Plugins/PryxPluginDescription.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace pryx
{
class PluginCatalog
{
public:
    PluginCatalog();

    // Reads both files; when the catalog file is missing or damaged nothing changes and false is
    // returned. A damaged file is kept as "<name>.bad" first. A missing or damaged asset file does
    // not cost the catalog: the entries get default assets and the asset file is written again; one
    // that cannot be read fails the load like the catalog file.
    bool Load(const juce::File& catalogFile, const juce::File& assetsFile);
    // Replaces the whole catalog; false (and an empty catalog) when a root has the wrong tag.
    bool ReadPluginCatalog(const juce::XmlElement& pluginRoot, const juce::XmlElement& assetRoot);
    // Writes the flagged files only, each replaced whole; a failed file keeps its flag raised.
    bool Save(const juce::File& catalogFile, const juce::File& assetsFile);

    std::pair<std::unique_ptr<juce::XmlElement>, std::unique_ptr<juce::XmlElement>> WritePluginCatalogXml(bool writePlugins,
                                                                                                          bool writeAssets) const;
    static std::unique_ptr<juce::XmlElement> WritePluginAssetsXml(const PluginAssets& assets, int32_t uniqueId);
    static PluginAssets ReadPluginAssetsXml(const juce::XmlElement& element);

    // True when appended as a new entry; an entry of the same identity is overwritten instead.
    bool AddPlugin(const PryxPluginDescription& description);
    // Removes every entry of the description's identity.
    void RemovePlugin(const PryxPluginDescription& description);
    bool SetPluginAssets(const PryxPluginDescription& description, const PluginAssets& assets);
    void ClearPlugins();

    // Texts are "<path>------<format>"; each stands once. Texts XML cannot carry are refused.
    bool AddQuarantined(const juce::String& text);
    bool RemoveQuarantined(const juce::String& text);
    void ClearQuarantined();
    juce::StringArray GetQuarantined() const;
    bool IsQuarantined(const juce::String& text) const;

    bool IsChanged() const;
    bool IsPluginCatalogChanged() const;
    bool IsAssetCatalogChanged() const;
    void SetPluginCatalogChanged(bool changed);
    void SetAssetCatalogChanged(bool changed);

    bool HasPluginWithId(int32_t id) const;
    std::vector<PryxPluginDescription> GetPlugins() const;
    size_t GetNumPlugins() const;
    // The entry of the description's identity, if any.
    std::optional<PryxPluginDescription> FindPlugin(const juce::PluginDescription& description) const;

    // Name, then file, then unique id in decimal, compared with case.
    static bool ComparePlugins(const PryxPluginDescription& a, const PryxPluginDescription& b);

    // The value a read entry without "scanProcessArchitecture" takes: 1 when the program runs
    // emulated, else 0.
    void SetProcessArchitecture(int32_t architecture) { processArchitecture = architecture; }

    std::recursive_mutex& GetLock() const noexcept { return lock; }

private:
    mutable std::recursive_mutex lock;
    std::vector<PryxPluginDescription> entries;
    juce::StringArray quarantined;
    bool pluginCatalogChanged = false;
    bool assetCatalogChanged = false;
    int32_t processArchitecture = 0;
};
} // namespace pryx
