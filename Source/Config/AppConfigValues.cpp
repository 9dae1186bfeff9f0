// The settings object's recent-files list and its structured values (JSON, XML, Base64, lists).
#include "Config/AppConfig.h"
#include "Config/AppConfigText.h"

#include "PryxShared/Interchange/AssetXferFlags.h"
#include "PryxShared/Utils/GuardedXml.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <algorithm>
#include <optional>

namespace pryx
{
namespace
{
constexpr int kRecentFilesMax = 200;
constexpr int kRecentFilesMenuMax = 20;
constexpr int kRecentFilesFirstItemId = 1000;

juce::StringArray Entries(const juce::RecentlyOpenedFilesList& list)
{
    juce::StringArray lines;
    lines.addLines(list.toString());
    return lines;
}

void Restore(juce::RecentlyOpenedFilesList& list, const juce::StringArray& entries)
{
    list.restoreFromString(entries.joinIntoString("\n"));
}

juce::var ArrayOf(const std::vector<juce::String>& texts)
{
    juce::Array<juce::var> array;
    for (const auto& text : texts)
        array.add(text);
    return array;
}

std::vector<juce::String> TextsOf(const juce::var& value)
{
    std::vector<juce::String> texts;
    if (const auto* array = value.getArray())
        for (const auto& element : *array)
            texts.push_back(element.toString());
    return texts;
}

const char* const kUserDataFields[] = { "collaborationStatus", "createdOn", "email", "language", "name", "username" };

// Notice ids are written both dashed and as 32 bare hex digits: two texts of one UUID are one id.
bool SameNotificationId(const juce::String& a, const juce::String& b)
{
    const auto asUuid = [](const juce::String& text) -> std::optional<juce::Uuid> {
        const auto digits = text.removeCharacters("-{}");
        if (digits.length() != 32 || ! digits.containsOnly("0123456789abcdefABCDEF"))
            return std::nullopt;
        return juce::Uuid(digits);
    };
    const auto left = asUuid(a);
    const auto right = asUuid(b);
    if (left && right)
        return *left == *right;
    return a == b;
}

bool HoldsNotificationId(const std::vector<juce::String>& ids, const juce::String& id)
{
    return std::any_of(ids.begin(), ids.end(), [&id](const auto& held) { return SameNotificationId(held, id); });
}
} // namespace

//==============================================================================
// Recent files

juce::RecentlyOpenedFilesList& AppConfig::GetRecentFiles()
{
    return *recentFiles;
}

void AppConfig::StoreRecentFiles()
{
    WriteValue("RecentlyOpenedFilesList", Entries(*recentFiles).joinIntoString("\n"));
}

void AppConfig::AddRecentFileEntry(const juce::String& path)
{
    auto entries = Entries(*recentFiles);
    entries.removeString(path);
    entries.insert(0, path);
    Restore(*recentFiles, entries);
}

void AppConfig::AddRecentFile(const std::string& path)
{
    AddRecentFileEntry(FromStd(path));
    StoreRecentFiles();
    Save();
}

void AppConfig::RemoveRecentFile(const std::string& path)
{
    auto entries = Entries(*recentFiles);
    entries.removeString(FromStd(path));
    Restore(*recentFiles, entries);
    StoreRecentFiles();
    Save();
}

void AppConfig::CleanRecentFiles()
{
    if (versionChanged)
    {
        auto entries = Entries(*recentFiles);
        juce::StringArray migrated;
        for (const auto& entry : juce::StringArray(entries))
        {
            if (!juce::File::isAbsolutePath(entry))
                continue;
            const juce::File file(entry);
            if (file.getFileExtension().equalsIgnoreCase(".zxp"))
            {
                entries.removeString(entry);
                migrated.insert(0, file.withFileExtension("qop").getFullPathName());
            }
        }
        Restore(*recentFiles, entries);
        for (const auto& path : migrated)
            AddRecentFileEntry(path);
    }

    auto entries = Entries(*recentFiles);
    for (int i = entries.size(); --i >= 0;)
        if (entries[i].isEmpty() || !juce::File::isAbsolutePath(entries[i]) || !juce::File(entries[i]).existsAsFile())
            entries.remove(i);
    recentFiles->setMaxNumberOfItems(kRecentFilesMax);
    Restore(*recentFiles, entries);
    StoreRecentFiles();
}

int AppConfig::FillRecentFilesMenu(juce::PopupMenu& menu)
{
    CleanRecentFiles();
    recentFiles->setMaxNumberOfItems(kRecentFilesMenuMax);

    const auto entries = Entries(*recentFiles);
    int added = 0;
    for (int i = 0; i < entries.size(); ++i)
    {
        if (!juce::File(entries[i]).existsAsFile())
            continue;
        menu.addItem(kRecentFilesFirstItemId + i, entries[i].fromLastOccurrenceOf("/", false, false), true, false);
        ++added;
    }
    return added;
}

//==============================================================================
// JSON values

juce::var AppConfig::ReadJsonObject(const char* key) const
{
    const auto parsed = juce::JSON::parse(ReadText(key, {}, {}));
    return parsed.isObject() ? parsed : juce::var(new juce::DynamicObject());
}

void AppConfig::WriteJsonProperty(const char* key, const juce::String& property, const juce::var& value, bool singleLine)
{
    if (property.isEmpty())
        return;
    auto object = ReadJsonObject(key);
    object.getDynamicObject()->setProperty(juce::Identifier(property), value);
    WriteValue(key, juce::JSON::toString(object, singleLine, 15));
}

std::string AppConfig::GetSelectedProjectFolder()
{
    return ToStd(ReadJsonObject("QuickStart").getProperty("SelectedProjectFolder", {}).toString());
}

void AppConfig::SetSelectedProjectFolder(const std::string& folder)
{
    WriteJsonProperty("QuickStart", "SelectedProjectFolder", FromStd(folder), true);
}

std::vector<juce::String> AppConfig::GetQuickStartList(const juce::String& name)
{
    if (name.isEmpty())
        return {};
    return TextsOf(ReadJsonObject("QuickStart").getProperty(juce::Identifier(name), {}));
}

void AppConfig::SetQuickStartList(const juce::String& name, const std::vector<juce::String>& values)
{
    WriteJsonProperty("QuickStart", name, ArrayOf(values), true);
}

void AppConfig::GetProjectFolders(std::vector<std::string>& folders, std::map<std::string, std::string>& friendlyNames)
{
    folders.clear();
    const auto userProjects = FromStd(GetUserProjectsFolder(true));
    if (userProjects.isNotEmpty() && juce::File(userProjects).isDirectory())
        folders.push_back(ToStd(userProjects));

    const auto quickStart = ReadJsonObject("QuickStart");
    if (const auto* array = quickStart.getProperty("ProjectFolders", {}).getArray())
    {
        for (const auto& element : *array)
        {
            const auto name = element.getProperty("Name", {}).toString();
            const auto friendly = element.getProperty("FriendlyName", {}).toString();
            if (name.isEmpty() || name.equalsIgnoreCase(userProjects) || !juce::File::isAbsolutePath(name)
                || !juce::File(name).exists())
                continue;
            folders.push_back(ToStd(name));
            if (friendly.isNotEmpty())
                friendlyNames[ToStd(name)] = ToStd(friendly);
        }
    }

    const auto selected = GetSelectedProjectFolder();
    if (!selected.empty() && std::find(folders.begin(), folders.end(), selected) == folders.end())
        SetSelectedProjectFolder({});
}

void AppConfig::SetProjectFolders(const std::vector<std::string>& folders,
                                  const std::map<std::string, std::string>& friendlyNames)
{
    juce::Array<juce::var> array;
    for (const auto& folder : folders)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty("Name", FromStd(folder));
        if (auto it = friendlyNames.find(folder); it != friendlyNames.end() && !it->second.empty())
            entry->setProperty("FriendlyName", FromStd(it->second));
        array.add(juce::var(entry));
    }
    WriteJsonProperty("QuickStart", "ProjectFolders", array, true);
}

std::vector<juce::String> AppConfig::GetSelectedPluginFormats(const juce::String& browser)
{
    if (!HasStorage() || browser.isEmpty())
        return {};
    auto formats = TextsOf(ReadJsonObject("SelPluginFormats").getProperty(juce::Identifier(browser), {}));
    for (auto& format : formats)
        if (format == "Quarlon")
            format = "BuiltIn";
    return formats;
}

void AppConfig::SetSelectedPluginFormats(const juce::String& browser, const std::vector<juce::String>& formats)
{
    WriteJsonProperty("SelPluginFormats", browser, ArrayOf(formats), false);
}

std::string AppConfig::GetAssetXferFlags(int direction)
{
    auto flags = MakeAssetXferFlags();
    if (direction == 0)
        for (const char* name : { "EmptyTracks", "TrackRegions", "TrackEffects", "SamplerKitSamples" })
            SetAssetXferFlag(flags, name, true);
    else if (direction == 1)
        SetAssetXferFlag(flags, "ProjectMixdown", true);

    const auto stored = ReadText(direction != 0 ? "UploadAssetXferFlags" : "DownloadAssetXferFlags", {}, {});
    if (stored.isNotEmpty())
    {
        const auto parsed = juce::JSON::parse(stored);
        if (auto* object = parsed.getDynamicObject(); object != nullptr && parsed.isObject())
            for (const auto& property : object->getProperties())
                SetAssetXferFlag(flags, property.name.toString(), static_cast<bool>(property.value));
    }
    return ToStd(juce::JSON::toString(flags, true, 15));
}

void AppConfig::SetAssetXferFlags(int direction, const std::string& json)
{
    WriteValue(direction != 0 ? "UploadAssetXferFlags" : "DownloadAssetXferFlags", FromStd(json));
}

//==============================================================================
// Base64 and XML values

void AppConfig::SetUserData(const std::string& json)
{
    WriteValue("UserData", juce::Base64::toBase64(json.data(), json.size()));
}

std::string AppConfig::GetUserDataField(int kind)
{
    if (!HasStorage() || kind < 0 || kind >= static_cast<int>(std::size(kUserDataFields)))
        return {};
    juce::MemoryOutputStream decoded;
    if (!juce::Base64::convertFromBase64(decoded, ReadText("UserData", {}, {})))
        return {};
    const auto record = juce::JSON::parse(decoded.toUTF8());
    if (!record.isObject())
        return {};
    const auto value = record.getProperty(kUserDataFields[kind], {});
    return value.isVoid() ? std::string() : ToStd(value.toString());
}

void AppConfig::SetViewData(const juce::Rectangle<int>& bounds, int displayMode)
{
    juce::XmlElement element("ViewData");
    element.setAttribute("X", bounds.getX());
    element.setAttribute("Y", bounds.getY());
    element.setAttribute("Width", bounds.getWidth());
    element.setAttribute("Height", bounds.getHeight());
    element.setAttribute("DisplayMode", displayMode);
    WriteValue("ViewData", pz::Utils::GuardedXml::SingleLine(element));
}

void AppConfig::GetViewData(juce::Rectangle<int>& bounds, int& displayMode)
{
    const auto element = pz::Utils::GuardedXml::ParseTextIfTagMatches(ReadText("ViewData", {}, {}), "ViewData");
    if (element == nullptr)
        return;
    bounds = { element->getIntAttribute("X"), element->getIntAttribute("Y"), element->getIntAttribute("Width"),
               element->getIntAttribute("Height") };
    displayMode = element->getIntAttribute("DisplayMode");
}

void AppConfig::SetAudioExportProperties(const juce::XmlElement& properties)
{
    WriteValue("AudioExportProperties", pz::Utils::GuardedXml::SingleLine(properties));
}

std::unique_ptr<juce::XmlElement> AppConfig::GetAudioExportProperties()
{
    if (!HasStorage())
        return nullptr;
    return pz::Utils::GuardedXml::ParseText(ReadText("AudioExportProperties", {}, {})).root;
}

//==============================================================================
// Blank-separated and semicolon-separated lists

std::vector<juce::String> AppConfig::GetSuppressedNotifications()
{
    juce::StringArray ids;
    ids.addTokens(ReadText("NotificationData", {}, {}), " \n\r\t", "");
    ids.removeEmptyStrings();
    return { ids.begin(), ids.end() };
}

bool AppConfig::IsNotificationSuppressed(const juce::String& id)
{
    return HoldsNotificationId(GetSuppressedNotifications(), id);
}

void AppConfig::SuppressNotification(const juce::String& id)
{
    if (!HasStorage() || id.isEmpty())
        return;
    auto ids = GetSuppressedNotifications();
    if (HoldsNotificationId(ids, id))
        return;
    ids.push_back(id);
    juce::StringArray joined;
    for (const auto& each : ids)
        joined.add(each);
    WriteValue("NotificationData", joined.joinIntoString(" "));
}

void AppConfig::SetNotificationData(const juce::String& text)
{
    WriteValue("NotificationData", text);
}

std::string AppConfig::GetPluginUserLocationText()
{
    return ToStd(ReadText("PluginUserLocation", {}, {}));
}

std::vector<std::string> AppConfig::GetPluginUserLocations()
{
    juce::StringArray pieces;
    pieces.addTokens(ReadText("PluginUserLocation", {}, {}), ";", "\"");
    pieces.removeEmptyStrings(false);
    std::vector<std::string> locations;
    for (const auto& piece : pieces)
        locations.push_back(ToStd(piece));
    return locations;
}

bool AppConfig::AddPluginUserLocation(const std::string& folder)
{
    if (!HasStorage() || folder.empty())
        return false;
    const auto path = FromStd(folder);
    if (!juce::File::isAbsolutePath(path) || !juce::File(path).isDirectory())
        return false;
    const auto locations = GetPluginUserLocations();
    if (std::find(locations.begin(), locations.end(), folder) != locations.end())
        return false;
    WriteValue("PluginUserLocation", ReadText("PluginUserLocation", {}, {}) + path + ";");
    return true;
}

bool AppConfig::RemovePluginUserLocation(const std::string& folder)
{
    if (!HasStorage())
        return false;
    auto locations = GetPluginUserLocations();
    const auto it = std::find(locations.begin(), locations.end(), folder);
    if (it == locations.end())
        return false;
    locations.erase(it);
    juce::String text;
    for (const auto& location : locations)
        if (!location.empty())
            text << FromStd(location) << ";";
    WriteValue("PluginUserLocation", text);
    return true;
}
} // namespace pryx
