#include "Controller/PluginCatalog.h"

#include "PryxShared/Platform/FileReplace.h"
#include "PryxShared/Platform/ProcessInfo.h"
#include "PryxShared/Utils/GuardedXml.h"
#include "PryxShared/Utils/Log.h"

#include <map>

namespace pryx
{
namespace
{
// XML 1.0 has no way to carry these, not even as character references: a file holding one would
// not be readable again.
bool IsXmlChar(juce::juce_wchar c)
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c < 0xfffe && (c < 0xd800 || c > 0xdfff)) || c >= 0x10000;
}

bool IsXmlSafe(const juce::String& text)
{
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        if (!IsXmlChar(p.getAndAdvance()))
            return false;
    return true;
}

juce::String XmlSafe(const juce::String& text)
{
    if (IsXmlSafe(text))
        return text;
    juce::String cleaned;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        if (const auto c = p.getAndAdvance(); IsXmlChar(c))
            cleaned += juce::String::charToString(c);
    return cleaned;
}

// JUCE's duplicate test with the numbers compared first: reading a large catalog checks every
// entry against all before it.
bool SameEntry(const juce::PluginDescription& a, const juce::PluginDescription& b)
{
    return a.uniqueId == b.uniqueId && a.deprecatedUid == b.deprecatedUid && a.fileOrIdentifier == b.fileOrIdentifier;
}

std::unique_ptr<juce::XmlElement> PluginElement(const PryxPluginDescription& description)
{
    auto element = description.createXml();
    element->setAttribute("scanProcessArchitecture", description.scanProcessArchitecture);
    if (description.slug.isNotEmpty())
        element->setAttribute("slug", description.slug);
    if (description.zbSynthType.isNotEmpty())
        element->setAttribute("zbSynthType", description.zbSynthType);
    return element;
}

bool WriteXml(const juce::XmlElement& root, const juce::File& file)
{
    // The framework's standard form: UTF-8 declaration, CR LF line ends, wrapped at 60 columns.
    const auto text = root.toString();
    if (pz::Platform::FileReplace::ReplaceFileText(file, text))
        return true;
    pz::Error::LogText(pz::Error::LogLevel::Error, ("The plug-in catalog could not be written to " + file.getFullPathName()).toStdString());
    return false;
}

void LogUnreadable(const juce::File& file, const pz::Utils::GuardedXml::Parsed& parsed, const char* what, const char* fallback)
{
    const auto message = pz::Utils::GuardedXml::Unreadable(file, parsed, what, parsed.IsDamaged(), fallback);
    pz::Error::LogText(pz::Error::LogLevel::Error, message.toStdString());
}
} // namespace

PluginCatalog::PluginCatalog()
    : processArchitecture(pz::Platform::ProcessInfo::IsEmulated() ? 1 : 0)
{
}

bool PluginCatalog::Load(const juce::File& catalogFile, const juce::File& assetsFile)
{
    namespace GuardedXml = pz::Utils::GuardedXml;
    auto catalog = GuardedXml::ReadFile(catalogFile);
    if (catalog.status != GuardedXml::Status::Ok)
    {
        if (catalog.IsDamaged())
        {
            LogUnreadable(catalogFile, catalog, "plug-in catalog", "the plug-ins are scanned again");
            GuardedXml::SetAside(catalogFile);
        }
        return false;
    }

    auto assets = GuardedXml::ReadFile(assetsFile);
    // A file that is there but out of reach must not be replaced by defaults on the next save.
    if (assets.status == GuardedXml::Status::Unreadable)
        return false;
    const bool assetsLost = assets.status != GuardedXml::Status::Ok;
    if (assetsLost)
    {
        if (assets.IsDamaged())
        {
            LogUnreadable(assetsFile, assets, "plug-in asset catalog", "the plug-ins' settings start from their defaults");
            GuardedXml::SetAside(assetsFile);
        }
        assets.root = std::make_unique<juce::XmlElement>("ASSETCATALOG");
    }

    if (!ReadPluginCatalog(*catalog.root, *assets.root))
        return false;
    if (assetsLost)
        SetAssetCatalogChanged(true);
    return true;
}

bool PluginCatalog::ReadPluginCatalog(const juce::XmlElement& pluginRoot, const juce::XmlElement& assetRoot)
{
    const std::lock_guard guard(lock);
    entries.clear();
    pluginCatalogChanged = assetCatalogChanged = false;
    quarantined.clear();

    if (!assetRoot.hasTagName("ASSETCATALOG"))
        return false;

    // The first element for an id wins.
    std::map<int32_t, PluginAssets> assetsById;
    for (const auto* element : assetRoot.getChildWithTagNameIterator("ASSETS"))
    {
        const auto id = static_cast<int32_t>(element->getStringAttribute("pluginId").getHexValue32());
        assetsById.emplace(id, ReadPluginAssetsXml(*element));
    }

    if (!pluginRoot.hasTagName("PLUGINCATALOG"))
        return false;

    for (const auto* element : pluginRoot.getChildIterator())
    {
        if (element->hasTagName("QUARANTINED"))
        {
            quarantined.add(element->getStringAttribute("id"));
            continue;
        }
        PryxPluginDescription description;
        if (!description.loadFromXml(*element))
            continue;
        description.scanProcessArchitecture = element->hasAttribute("scanProcessArchitecture")
                                                  ? element->getIntAttribute("scanProcessArchitecture")
                                                  : processArchitecture;
        description.assets = assetsById.try_emplace(description.uniqueId).first->second;
        description.assetFormat = element->getStringAttribute("format");
        description.assetManufacturer = element->getStringAttribute("manufacturer");
        description.assetFile = element->getStringAttribute("file");
        description.category = element->getStringAttribute("category");
        description.slug = element->getStringAttribute("slug");
        description.zbSynthType = element->getStringAttribute("zbSynthType");
        AddPlugin(description);
    }

    pluginCatalogChanged = assetCatalogChanged = false;
    return true;
}

PluginAssets PluginCatalog::ReadPluginAssetsXml(const juce::XmlElement& element)
{
    PluginAssets assets;
    assets.tags = element.getStringAttribute("tags");
    assets.isDPIAware = element.getBoolAttribute("isDPIAware", false);
    assets.isVisible = element.getBoolAttribute("isVisible", true);
    assets.scaleFactor = element.getDoubleAttribute("scaleFactor", 1.0);
    assets.trackTemplateType = element.getIntAttribute("trackTemplateType", 0);
    return assets;
}

std::unique_ptr<juce::XmlElement> PluginCatalog::WritePluginAssetsXml(const PluginAssets& assets, int32_t uniqueId)
{
    auto element = std::make_unique<juce::XmlElement>("ASSETS");
    element->setAttribute("pluginId", juce::String::toHexString(static_cast<int>(uniqueId)));
    element->setAttribute("tags", assets.tags);
    element->setAttribute("isDPIAware", assets.isDPIAware ? "1" : "0");
    element->setAttribute("isVisible", assets.isVisible ? "1" : "0");
    element->setAttribute("scaleFactor", assets.scaleFactor);
    element->setAttribute("trackTemplateType", static_cast<int>(assets.trackTemplateType));
    return element;
}

std::pair<std::unique_ptr<juce::XmlElement>, std::unique_ptr<juce::XmlElement>>
PluginCatalog::WritePluginCatalogXml(bool writePlugins, bool writeAssets) const
{
    std::unique_ptr<juce::XmlElement> pluginRoot = writePlugins ? std::make_unique<juce::XmlElement>("PLUGINCATALOG") : nullptr;
    std::unique_ptr<juce::XmlElement> assetRoot = writeAssets ? std::make_unique<juce::XmlElement>("ASSETCATALOG") : nullptr;
    juce::StringArray quarantinedCopy;
    {
        const std::lock_guard guard(lock);
        for (const auto& entry : entries)
        {
            if (pluginRoot != nullptr)
                pluginRoot->addChildElement(PluginElement(entry).release());
            if (assetRoot != nullptr)
                assetRoot->addChildElement(WritePluginAssetsXml(entry.assets, entry.uniqueId).release());
        }
        quarantinedCopy = quarantined;
    }
    if (pluginRoot != nullptr)
        for (const auto& text : quarantinedCopy)
            pluginRoot->createNewChildElement("QUARANTINED")->setAttribute("id", text);
    return { std::move(pluginRoot), std::move(assetRoot) };
}

bool PluginCatalog::Save(const juce::File& catalogFile, const juce::File& assetsFile)
{
    bool writePlugins = false;
    bool writeAssets = false;
    {
        const std::lock_guard guard(lock);
        writePlugins = pluginCatalogChanged;
        writeAssets = assetCatalogChanged;
    }
    if (!writePlugins && !writeAssets)
        return true;

    auto [pluginRoot, assetRoot] = WritePluginCatalogXml(writePlugins, writeAssets);
    if (pluginRoot != nullptr)
    {
        if (!WriteXml(*pluginRoot, catalogFile))
            return false;
        SetPluginCatalogChanged(false);
    }
    if (assetRoot != nullptr)
    {
        if (!WriteXml(*assetRoot, assetsFile))
            return false;
        SetAssetCatalogChanged(false);
    }
    return true;
}

bool PluginCatalog::AddPlugin(const PryxPluginDescription& description)
{
    if (description.name.isEmpty() || !IsXmlSafe(description.fileOrIdentifier))
        return false;

    auto record = description;
    // A plug-in may report any text; one XML cannot hold would make the whole file unreadable.
    for (auto* text : { &record.name, &record.descriptiveName, &record.pluginFormatName, &record.category,
                        &record.manufacturerName, &record.version, &record.assets.tags, &record.slug, &record.zbSynthType })
        *text = XmlSafe(*text);

    const std::lock_guard guard(lock);
    for (auto& entry : entries)
        if (SameEntry(entry, record))
        {
            entry = std::move(record);
            // Whether or not the assets changed: a changed tag must reach the asset file.
            pluginCatalogChanged = assetCatalogChanged = true;
            return false;
        }
    entries.push_back(std::move(record));
    pluginCatalogChanged = assetCatalogChanged = true;
    return true;
}

void PluginCatalog::RemovePlugin(const PryxPluginDescription& description)
{
    const std::lock_guard guard(lock);
    for (auto i = entries.size(); i-- > 0;)
        if (SameEntry(entries[i], description))
        {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            pluginCatalogChanged = assetCatalogChanged = true;
        }
}

bool PluginCatalog::SetPluginAssets(const PryxPluginDescription& description, const PluginAssets& assets)
{
    const std::lock_guard guard(lock);
    for (auto& entry : entries)
        if (SameEntry(entry, description))
        {
            entry.assets = assets;
            entry.assets.tags = XmlSafe(assets.tags);
            assetCatalogChanged = true;
            return true;
        }
    return false;
}

void PluginCatalog::ClearPlugins()
{
    const std::lock_guard guard(lock);
    entries.clear();
    pluginCatalogChanged = assetCatalogChanged = false;
}

bool PluginCatalog::AddQuarantined(const juce::String& text)
{
    if (!IsXmlSafe(text))
        return false;
    const std::lock_guard guard(lock);
    if (quarantined.contains(text))
        return false;
    quarantined.add(text);
    pluginCatalogChanged = true;
    return true;
}

bool PluginCatalog::RemoveQuarantined(const juce::String& text)
{
    const std::lock_guard guard(lock);
    const auto index = quarantined.indexOf(text);
    if (index < 0)
        return false;
    quarantined.remove(index);
    pluginCatalogChanged = true;
    return true;
}

void PluginCatalog::ClearQuarantined()
{
    const std::lock_guard guard(lock);
    if (!quarantined.isEmpty())
        pluginCatalogChanged = true;
    quarantined.clear();
}

juce::StringArray PluginCatalog::GetQuarantined() const
{
    const std::lock_guard guard(lock);
    return quarantined;
}

bool PluginCatalog::IsQuarantined(const juce::String& text) const
{
    const std::lock_guard guard(lock);
    return quarantined.contains(text);
}

bool PluginCatalog::IsChanged() const
{
    const std::lock_guard guard(lock);
    return pluginCatalogChanged || assetCatalogChanged;
}

bool PluginCatalog::IsPluginCatalogChanged() const
{
    const std::lock_guard guard(lock);
    return pluginCatalogChanged;
}

bool PluginCatalog::IsAssetCatalogChanged() const
{
    const std::lock_guard guard(lock);
    return assetCatalogChanged;
}

void PluginCatalog::SetPluginCatalogChanged(bool changed)
{
    const std::lock_guard guard(lock);
    pluginCatalogChanged = changed;
}

void PluginCatalog::SetAssetCatalogChanged(bool changed)
{
    const std::lock_guard guard(lock);
    assetCatalogChanged = changed;
}

bool PluginCatalog::HasPluginWithId(int32_t id) const
{
    const std::lock_guard guard(lock);
    for (const auto& entry : entries)
        if (entry.uniqueId == id || entry.deprecatedUid == id)
            return true;
    return false;
}

std::vector<PryxPluginDescription> PluginCatalog::GetPlugins() const
{
    const std::lock_guard guard(lock);
    return entries;
}

size_t PluginCatalog::GetNumPlugins() const
{
    const std::lock_guard guard(lock);
    return entries.size();
}

std::optional<PryxPluginDescription> PluginCatalog::FindPlugin(const juce::PluginDescription& description) const
{
    const std::lock_guard guard(lock);
    for (const auto& entry : entries)
        if (SameEntry(entry, description))
            return entry;
    return std::nullopt;
}

bool PluginCatalog::ComparePlugins(const PryxPluginDescription& a, const PryxPluginDescription& b)
{
    const auto key = [](const PryxPluginDescription& d) { return d.name + d.fileOrIdentifier + juce::String(d.uniqueId); };
    return key(a).compare(key(b)) < 0;
}
} // namespace pryx
