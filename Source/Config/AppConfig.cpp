#include "Config/AppConfig.h"
#include "Config/AppConfigText.h"

#include "Controller/PluginCatalog.h"
#include "PryxShared/View/Presentation/Themes/ThemeFileServices.h"
#include "PryxShared/Features/UpdateManager.h"
#include "PryxShared/Interchange/AssetXferFlags.h"
#include "PryxShared/Online/ApiClient.h"
#include "PryxShared/Platform/CrashHooks.h"
#include "PryxShared/Platform/FileReplace.h"
#include "PryxShared/Platform/Folders.h"
#include "PryxShared/Platform/ProcessInfo.h"
#include "PryxShared/Platform/ProtectedStore.h"
#include "PryxShared/Utils/GuardedXml.h"
#include "PryxShared/Utils/Log.h"
#include "PryxShared/Utils/Result.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cmath>
#include <ctime>
#include <exception>
#include <functional>
#include <mutex>

namespace pryx
{
namespace
{
const char* const kApplicationName = "Ostra";
const char* const kProductCode = "QOST100";
const char* const kRefreshTokenName = "ApiRefreshToken";
// The device manager's name for all MIDI inputs.
const char* const kAllMidiInputs = "@";
constexpr int kSaveDelayMs = 3000;
constexpr int64_t kCacheSizeAtStart = 512000000;


[[noreturn]] void TerminateHandler()
{
    auto* app = juce::JUCEApplicationBase::getInstance();
    if (auto current = std::current_exception())
    {
        try
        {
            std::rethrow_exception(current);
        }
        catch (const std::exception& e)
        {
            if (app != nullptr)
                app->unhandledException(&e, __FILE__, __LINE__);
        }
        catch (...)
        {
            if (app != nullptr)
                app->unhandledException(nullptr, __FILE__, __LINE__);
        }
    }
    else if (app != nullptr)
    {
        app->unhandledException(nullptr, __FILE__, __LINE__);
    }
    std::abort();
}

thread_local bool threadHandlerInstalled = false;

void CloseCurrentLogger()
{
    // The program installs no logger of its own; one left by someone else is closed here.
    if (auto* logger = juce::Logger::getCurrentLogger())
    {
        juce::Logger::setCurrentLogger(nullptr);
        delete logger;
    }
}

juce::String ApplicationVersion()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        return app->getApplicationVersion();
    return PRYX_VERSION_STRING;
}
} // namespace

juce::String AppConfig::FormatTimeText(int64_t msSince1970, int utcOffsetSeconds)
{
    const int64_t localMs = msSince1970 + static_cast<int64_t>(utcOffsetSeconds) * 1000;
    int64_t seconds = localMs / 1000;
    int64_t millis = localMs % 1000;
    if (millis < 0)
    {
        millis += 1000;
        --seconds;
    }
    const std::time_t asTime = static_cast<std::time_t>(seconds);
    std::tm fields {};
    gmtime_r(&asTime, &fields);

    auto text = juce::String::formatted("%04d%02d%02dT%02d%02d%06.03f", fields.tm_year + 1900, fields.tm_mon + 1,
                                        fields.tm_mday, fields.tm_hour, fields.tm_min,
                                        fields.tm_sec + static_cast<double>(millis) / 1000.0);
    if (utcOffsetSeconds == 0)
        return text + "Z";
    const int absoluteMinutes = std::abs(utcOffsetSeconds) / 60;
    return text + juce::String::formatted("%c%02d%02d", utcOffsetSeconds < 0 ? '-' : '+', absoluteMinutes / 60,
                                          absoluteMinutes % 60);
}

//==============================================================================
// A properties file whose saves go through a temporary file, fsync and rename. JUCE's own writer
// is switched off (doNotSave); the 3-second delay after the last change is kept here. JUCE's own
// reader never sees the file either (its base is given no file): the content is read through the
// guarded reader, and a damaged per-user file is set aside so that its bytes survive the next save.
class AppConfig::SettingsFile : public juce::PropertiesFile
{
public:
    SettingsFile(const juce::File& file, const Options& options, bool writableFile)
        : juce::PropertiesFile(juce::File(), options), target(file), writable(writableFile)
    {
        Load();
        saveTimer.onTimer = [this] { WriteIfNeeded(); };
    }

    ~SettingsFile() override
    {
        saveTimer.stopTimer();
        WriteIfNeeded();
    }

    bool WriteIfNeeded()
    {
        if (!writable)
            return !needsToBeSaved();

        std::lock_guard<std::mutex> writing(writeMutex);
        juce::StringPairArray snapshot;
        {
            const juce::ScopedLock sl(getLock());
            if (!needsToBeSaved())
                return true;
            snapshot = getAllProperties();
            setNeedsToBeSaved(false);
        }

        // The values are copied out first so that readers on other threads never wait for the disk.
        juce::XmlElement doc("PROPERTIES");
        for (int i = 0; i < snapshot.size(); ++i)
        {
            auto* element = doc.createNewChildElement("VALUE");
            element->setAttribute("name", snapshot.getAllKeys()[i]);
            const auto& value = snapshot.getAllValues()[i];
            // Only a value that is exactly one XML element is nested; text that merely starts like
            // XML would lose whatever follows the element.
            auto child = value.startsWithChar('<') ? pz::Utils::GuardedXml::ParseText(value).root : nullptr;
            if (child != nullptr && pz::Utils::GuardedXml::SingleLine(*child) == value)
                element->addChildElement(child.release());
            else
                element->setAttribute("val", value);
        }

        if (pz::Platform::FileReplace::ReplaceFileText(target, doc.toString()))
            return true;
        setNeedsToBeSaved(true);
        return false;
    }

protected:
    void propertyChanged() override
    {
        juce::PropertiesFile::propertyChanged();
        if (writable)
            saveTimer.startTimer(kSaveDelayMs);
    }

private:
    // Reads the values as JUCE's XML reader of properties files would.
    void Load()
    {
        auto parsed = pz::Utils::GuardedXml::ReadFile(target);
        if (parsed.status == pz::Utils::GuardedXml::Status::Missing)
            return;
        if (parsed.root != nullptr && !parsed.root->hasTagName("PROPERTIES"))
        {
            parsed.status = pz::Utils::GuardedXml::Status::Refused;
            parsed.error = "its root element is <" + parsed.root->getTagName() + ">, not <PROPERTIES>";
            parsed.root.reset();
        }
        if (parsed.root == nullptr)
        {
            SetAsideDamaged(parsed);
            return;
        }

        const juce::ScopedLock sl(getLock());
        for (auto* e : parsed.root->getChildWithTagNameIterator("VALUE"))
        {
            const auto name = e->getStringAttribute("name");
            if (name.isNotEmpty())
                getAllProperties().set(name, e->getFirstChildElement() != nullptr
                                                 ? pz::Utils::GuardedXml::SingleLine(*e->getFirstChildElement())
                                                 : e->getStringAttribute("val"));
        }
    }

    void SetAsideDamaged(const pz::Utils::GuardedXml::Parsed& parsed)
    {
        // The machine-wide file is not ours to move; it is only ignored.
        const auto message = pz::Utils::GuardedXml::Unreadable(target, parsed, "settings file", writable, "the defaults are used");
        pz::Error::LogText(pz::Error::LogLevel::Error, message.toStdString());
    }

    struct SaveTimer : juce::Timer
    {
        std::function<void()> onTimer;
        void timerCallback() override
        {
            stopTimer();
            onTimer();
        }
    };

    const juce::File target;
    const bool writable;
    std::mutex writeMutex;
    SaveTimer saveTimer;
};

struct AppConfig::Storage
{
    // Declared first so that it outlives the per-user file, which reads through it.
    std::unique_ptr<SettingsFile> machine;
    std::unique_ptr<SettingsFile> user;
};

//==============================================================================
IAppConfig* GetAppConfig()
{
    static AppConfig instance;
    return &instance;
}

AppConfig::AppConfig()
    : recentFiles(std::make_unique<juce::RecentlyOpenedFilesList>()),
      defaultProjectsFolder(ToStd(pz::Platform::Folders::GetDefaultProjectsFolder().getFullPathName())),
      pluginCatalog(std::make_unique<PluginCatalog>())
{
    recentFiles->setMaxNumberOfItems(200);
}

AppConfig::~AppConfig()
{
    std::unique_ptr<Storage> ending;
    {
        std::unique_lock lock(storageMutex);
        ending = std::move(storage);
    }
}

juce::File AppConfig::GetUserSettingsFile() const
{
    const auto folder = pz::Platform::Folders::GetUserSettingsFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile(juce::String(kApplicationName) + ".settings");
}

juce::File AppConfig::GetMachineSettingsFile() const
{
    const auto folder = pz::Platform::Folders::GetMachineSettingsFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile(juce::String(kApplicationName) + ".settings");
}

//==============================================================================
bool AppConfig::HasStorage() const
{
    std::shared_lock lock(storageMutex);
    return storage != nullptr;
}

juce::String AppConfig::ReadText(const char* key, const juce::String& def, const juce::String& fallback) const
{
    std::shared_lock lock(storageMutex);
    return storage != nullptr ? storage->user->getValue(key, def) : fallback;
}

int AppConfig::ReadInt(const char* key, int def, int fallback) const
{
    std::shared_lock lock(storageMutex);
    return storage != nullptr ? storage->user->getIntValue(key, def) : fallback;
}

bool AppConfig::ReadBool(const char* key, bool def, bool fallback) const
{
    std::shared_lock lock(storageMutex);
    return storage != nullptr ? storage->user->getBoolValue(key, def) : fallback;
}

double AppConfig::ReadDouble(const char* key, double def, double fallback) const
{
    std::shared_lock lock(storageMutex);
    return storage != nullptr ? storage->user->getDoubleValue(key, def) : fallback;
}

bool AppConfig::HasStoredKey(const juce::String& key) const
{
    std::shared_lock lock(storageMutex);
    return storage != nullptr && (storage->user->containsKey(key) || storage->machine->containsKey(key));
}

void AppConfig::WriteValue(const juce::String& key, const juce::var& value)
{
    std::shared_lock lock(storageMutex);
    if (storage != nullptr)
        storage->user->setValue(key, value);
}

void AppConfig::RemoveValue(const juce::String& key)
{
    std::shared_lock lock(storageMutex);
    if (storage != nullptr)
        storage->user->removeValue(key);
}

//==============================================================================
void AppConfig::Init()
{
    {
        std::unique_lock lock(storageMutex);
        if (storage != nullptr)
            return;

        juce::PropertiesFile::Options options;
        options.applicationName = kApplicationName;
        options.filenameSuffix = ".settings";
        options.folderName = "Quarlon/Ostra";
        options.osxLibrarySubFolder = "Application Support";
        options.commonToAllUsers = false;
        options.ignoreCaseOfKeyNames = false;
        options.doNotSave = true;
        options.millisecondsBeforeSaving = -1;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.processLock = nullptr;

        auto created = std::make_unique<Storage>();
        created->machine = std::make_unique<SettingsFile>(GetMachineSettingsFile(), options, false);
        created->user = std::make_unique<SettingsFile>(GetUserSettingsFile(), options, true);
        created->user->setFallbackPropertySet(created->machine.get());
        storage = std::move(created);
    }

    versionChanged = CheckVersionChange();

    if (GetEnableAppExceptionHandling())
    {
        pz::Platform::InstallCrashHandler(&pz::Error::ReportNativeError);
        InstallThreadExceptionHandler();
    }

    GetAppDataFolder(true, true);
    if (versionChanged)
        MigrateOldExtensions();

    WriteValue("LastAppOpenTime", FormatTimeText(juce::Time::currentTimeMillis(), juce::Time::getCurrentTime().getUTCOffsetSeconds()));

    recentFiles->restoreFromString(ReadText("RecentlyOpenedFilesList", {}, {}));
    recentFiles->setMaxNumberOfItems(juce::jmax(1, recentFiles->getMaxNumberOfItems()));
    CleanRecentFiles();

    // "NormalExit" is present only after a run that reached Exit.
    if (HasStoredKey("NormalExit"))
        lastRunEndedNormally = ReadInt("NormalExit", 0, 0) != 0;
    else
        lastRunEndedNormally = ReadBool("IsInitialLaunch", true, true);
    RemoveValue("NormalExit");

    const bool debugLogging = ReadBool("EnableDebugLogging", true, true);
    CloseCurrentLogger();
    WriteValue("EnableDebugLogging", debugLogging);

    pz::Error::SetLoggingLevel(ReadInt("LoggingLevel", pz::Error::GetLoggingLevel(), pz::Error::GetLoggingLevel()));

    WriteValue("PromptOnError", ReadBool("PromptOnError", true, true));

    // The user's own limit survives a restart; a missing one gets the standard limit.
    if (!HasStoredKey("CacheSize"))
        WriteValue("CacheSize", juce::var(static_cast<juce::int64>(kCacheSizeAtStart)));

    auto& client = pz::ZBAPI::ApiClient::GetInstance();
    client.SetShortRequestTimeoutMs(GetShortConnectionTimeoutMs());
    client.SetLongRequestTimeoutMs(GetLongConnectionTimeoutMs());
    const int delay = ReadInt("ConnectionDelayMs", 0, 0);
    WriteValue("ConnectionDelayMs", delay);
    client.SetRequestDelayMs(delay);

    if (const int testEndpoints = ReadInt("UseTestEndpoints", 0, 0); testEndpoints != 0)
        SetUseTestEndpoints(testEndpoints);

    if (versionChanged)
        WriteValue("RenderingEngine", "Direct2D");
}

void AppConfig::Exit()
{
    if (!HasStorage())
        return;
    WriteValue("NormalExit", true);
    WriteValue("LastAppCloseTime", FormatTimeText(juce::Time::currentTimeMillis(), juce::Time::getCurrentTime().getUTCOffsetSeconds()));
    Save();

    std::unique_ptr<Storage> ending;
    {
        std::unique_lock lock(storageMutex);
        ending = std::move(storage);
    }
}

void AppConfig::Save()
{
    std::shared_lock lock(storageMutex);
    if (storage == nullptr)
        return;
    // The machine-wide file is only ever read: every write goes to the per-user file.
    storage->user->WriteIfNeeded();
}

void AppConfig::ClearTransientValues()
{
    transientInts.clear();
    transientBools.clear();
}

bool AppConfig::CheckVersionChange()
{
    const auto current = ApplicationVersion();
    const auto stored = ReadText("LastRunBuildNumber", {}, {});
    const bool changed = stored.toStdString() != current.toStdString();
    if (changed)
        WriteValue("LastRunBuildNumber", current);
    return changed;
}

bool AppConfig::DidLastRunEndNormally()
{
    return lastRunEndedNormally;
}

bool AppConfig::GetEnableAppExceptionHandling()
{
    if (pz::Platform::ProcessInfo::IsDebuggerAttached())
        return false;
    return ReadBool("EnableAppExceptionHandling", true, true);
}

void AppConfig::SetEnableAppExceptionHandling(bool enable)
{
    WriteValue("EnableAppExceptionHandling", enable);
}

void AppConfig::InstallThreadExceptionHandler()
{
    if (threadHandlerInstalled)
        return;
    if (GetEnableAppExceptionHandling())
        std::set_terminate(&TerminateHandler);
    threadHandlerInstalled = true;
}

PluginCatalog& AppConfig::GetPluginCatalog()
{
    return *pluginCatalog;
}

//==============================================================================
// Product and run history

std::string AppConfig::GetProductCode() { return kProductCode; }
std::string AppConfig::GetApplicationName() { return kApplicationName; }
int AppConfig::GetUpdateCheckOstra() { return ReadInt("UpdateCheckOstra", 0, 0); }
void AppConfig::SetUpdateCheckOstra(int seconds) { WriteValue("UpdateCheckOstra", seconds); }
void AppConfig::SetLastRunBuildNumber(const std::string& version) { WriteValue("LastRunBuildNumber", FromStd(version)); }
std::string AppConfig::GetLastRunBuildNumber() { return ToStd(ReadText("LastRunBuildNumber", {}, {})); }

void AppConfig::SetLastProcessArchitecture(int mode, const juce::String& description)
{
    WriteValue("LastProcessArchitecture", mode);
    WriteValue("LastProcessArchitectureDesc", description);
}

int AppConfig::GetLastProcessArchitecture(juce::String& description)
{
    description = ReadText("LastProcessArchitectureDesc", {}, {});
    return ReadInt("LastProcessArchitecture", -1, -1);
}

void AppConfig::SetLastTrelmarEngineVersion(const std::string& version) { WriteValue("LastTrelmarEngineVersion", FromStd(version)); }
std::string AppConfig::GetLastTrelmarEngineVersion() { return ToStd(ReadText("LastTrelmarEngineVersion", {}, {})); }
void AppConfig::SetIncludeHiddenTrelmarEffects(bool include) { WriteValue("IncludeHiddenTrelmarEffects", include); }
bool AppConfig::GetIncludeHiddenTrelmarEffects() { return ReadBool("IncludeHiddenTrelmarEffects", false, false); }

//==============================================================================
// Diagnostics

bool AppConfig::GetEnableDebugLogging() { return ReadBool("EnableDebugLogging", true, true); }

void AppConfig::SetEnableDebugLogging(bool enable)
{
    CloseCurrentLogger();
    WriteValue("EnableDebugLogging", enable);
}

void AppConfig::SetPromptOnError(bool prompt) { WriteValue("PromptOnError", prompt); }
bool AppConfig::GetPromptOnError() { return ReadBool("PromptOnError", true, false); }

void AppConfig::SetLoggingLevel(int level)
{
    WriteValue("LoggingLevel", level);
    pz::Error::SetLoggingLevel(level);
}

int AppConfig::GetLoggingLevel() { return ReadInt("LoggingLevel", pz::Error::GetLoggingLevel(), 0); }
int AppConfig::GetHungAppTimeoutSec() { return ReadInt("HungAppTimeoutSec", 20, 20); }
int AppConfig::GetPluginScanTimeoutSec()
{
    const int seconds = ReadInt("PluginScanTimeoutSec", 120, 120);
    return seconds < 0 ? 120 : seconds;
}
void AppConfig::SetPluginScanTimeoutSec(int seconds) { WriteValue("PluginScanTimeoutSec", juce::jmax(0, seconds)); }
std::string AppConfig::GetRenderingEngine() { return ToStd(ReadText("RenderingEngine", "Direct2D", "Direct2D")); }
void AppConfig::SetRenderingEngine(const std::string& engine) { WriteValue("RenderingEngine", FromStd(engine)); }
void AppConfig::SetCacheSize(int64_t bytes) { WriteValue("CacheSize", juce::var(static_cast<juce::int64>(bytes))); }
int AppConfig::GetCacheSize() { return ReadInt("CacheSize", 0, 0); }

//==============================================================================
// Start screen and projects

bool AppConfig::GetProfileImageCached(const std::string& userName)
{
    return ReadBool(("ProfileImageCached" + userName).c_str(), false, false);
}

void AppConfig::SetProfileImageCached(const std::string& userName, bool cached)
{
    WriteValue(FromStd("ProfileImageCached" + userName), cached);
}

int AppConfig::GetStartupProject() { return static_cast<int>(ReadDouble("StartupProject", 2.0, 2.0)); }
void AppConfig::SetStartupProject(int value) { WriteValue("StartupProject", static_cast<double>(value)); }
std::string AppConfig::GetDefaultProjectPath() { return ToStd(ReadText("DefaultProjectPath", {}, {})); }
void AppConfig::SetDefaultProjectPath(const std::string& path) { WriteValue("DefaultProjectPath", FromStd(path)); }
void AppConfig::SetShowStartScreenOnLaunch(bool show) { WriteValue("ShowStartScreenOnLaunch", show); }
bool AppConfig::GetShowStartScreenOnLaunch() { return ReadBool("ShowStartScreenOnLaunch", true, true); }
void AppConfig::SetOpenRecentOnLaunch(bool open) { WriteValue("OpenRecentOnLaunch", open); }
bool AppConfig::GetOpenRecentOnLaunch() { return ReadBool("OpenRecentOnLaunch", false, true); }
bool AppConfig::GetEnableProjectBackups() { return ReadBool("EnableProjectBackups", false, true); }
void AppConfig::SetEnableProjectBackups(bool enable) { WriteValue("EnableProjectBackups", enable); }

std::string AppConfig::GetLastProjectPath() { return ToStd(ReadText("LastProjectPath", {}, {})); }

void AppConfig::SetLastProjectPath(const std::string& path)
{
    if (FromStd(path).endsWithIgnoreCase("." + GetProjectFileExtension()))
        WriteValue("LastProjectPath", FromStd(path));
}

juce::Uuid AppConfig::GetLastProjectUuid()
{
    const auto text = ReadText("LastProjectUuid", {}, {});
    return text.isEmpty() ? juce::Uuid::null() : juce::Uuid(text);
}

void AppConfig::SetLastProjectUuid(const juce::Uuid& id) { WriteValue("LastProjectUuid", id.toString()); }
void AppConfig::SetCurrentStartScreenTab(const std::string& tab) { WriteValue("CurrentStartScreenTab", FromStd(tab)); }
std::string AppConfig::GetCurrentStartScreenTab() { return ToStd(ReadText("CurrentStartScreenTab", "ID_TEMPLATES", "ID_TEMPLATES")); }
void AppConfig::SetLoopBrowserEnabled(bool enabled) { WriteValue("LoopBrowserEnabled", enabled); }
bool AppConfig::GetLoopBrowserEnabled() { return ReadBool("LoopBrowserEnabled", false, false); }

//==============================================================================
// Online account and web services

int AppConfig::GetLoginFlow() { return ReadInt("LoginFlow", 1, 1); }

void AppConfig::SetLoginFlow(int flow)
{
    if (!HasStorage())
        return;
    WriteValue("LoginFlow", juce::jlimit(0, 1, flow));
    pz::ZBAPI::ApiClient::GetInstance().SetLoginFlow(flow);
}

std::string AppConfig::GetApiRefreshToken() { return pz::Platform::ProtectedStore::Load(kRefreshTokenName); }
void AppConfig::SetApiRefreshToken(const std::string& token) { pz::Platform::ProtectedStore::Store(kRefreshTokenName, token); }
// No key is built in: each installation supplies its own.
std::string AppConfig::GetApiClientKey(bool testEndpoints)
{
    return ToStd(ReadText(testEndpoints ? "ApiClientKeyTest" : "ApiClientKey", {}, {}));
}
juce::String AppConfig::GetThemeDigestSalt()
{
    const auto builtIn = pz::View::Presentation::Themes::GetBuiltInThemeDigestSalt();
    return ReadText("ThemeDigestSalt", builtIn, builtIn);
}
std::string AppConfig::GetUserName() { return ToStd(ReadText("UserName", {}, {})); }
void AppConfig::SetUserName(const std::string& name) { WriteValue("UserName", FromStd(name)); }

std::string AppConfig::GetCreatorName()
{
    return ToStd(ReadText("CreatorName", ReadText("UserName", {}, {}), {}));
}

void AppConfig::SetCreatorName(const std::string& name) { WriteValue("CreatorName", FromStd(name)); }
std::string AppConfig::GetUserId() { return ToStd(ReadText("UserId", {}, {})); }
void AppConfig::SetUserId(const std::string& id) { WriteValue("UserId", FromStd(id)); }
bool AppConfig::GetAllowUserVariants() { return ReadBool("AllowUserVariants", true, false); }

void AppConfig::SetUseTestEndpoints(int bits)
{
    WriteValue("UseTestEndpoints", bits);
    pz::Features::UpdateManager::GetInstance().SetUseTestEndpoint((bits & (1 << 1)) != 0);
    auto& client = pz::ZBAPI::ApiClient::GetInstance();
    client.SetUseTestRestEndpoints((bits & (1 << 2)) != 0);
    client.SetUseTestAccountsEndpoint((bits & (1 << 3)) != 0);
    client.SetUseTestServiceDeployment((bits & (1 << 5)) != 0);
    // Bits 0 and 4 are read from the setting by the start screen itself.
}

int AppConfig::GetUseTestEndpoints() { return ReadInt("UseTestEndpoints", 0, 0); }

void AppConfig::SetShortConnectionTimeoutMs(int ms)
{
    if (!HasStorage())
        return;
    if (GetShortConnectionTimeoutMs() != ms)
        WriteValue("ShortConnectionTimeoutMs", ms);
    pz::ZBAPI::ApiClient::GetInstance().SetShortRequestTimeoutMs(ms);
}

int AppConfig::GetShortConnectionTimeoutMs() { return ReadInt("ShortConnectionTimeoutMs", 15000, 15000); }

void AppConfig::SetLongConnectionTimeoutMs(int ms)
{
    if (!HasStorage())
        return;
    if (GetLongConnectionTimeoutMs() != ms)
        WriteValue("LongConnectionTimeoutMs", ms);
    pz::ZBAPI::ApiClient::GetInstance().SetLongRequestTimeoutMs(ms);
}

int AppConfig::GetLongConnectionTimeoutMs() { return ReadInt("LongConnectionTimeoutMs", 30000, 30000); }

void AppConfig::SetConnectionDelayMs(int ms)
{
    WriteValue("ConnectionDelayMs", ms);
    pz::ZBAPI::ApiClient::GetInstance().SetRequestDelayMs(ms);
}

int AppConfig::GetConnectionDelayMs() { return ReadInt("ConnectionDelayMs", 0, 0); }

//==============================================================================
// First run

int AppConfig::GetIdleTimerFrequencyMs() { return ReadText("IdleTimerFrequencyMs", "20000", "0").getIntValue(); }
void AppConfig::SetIdleTimerFrequencyMs(int ms) { WriteValue("IdleTimerFrequencyMs", ms); }
bool AppConfig::GetIsInitialLaunch() { return ReadBool("IsInitialLaunch", true, true); }
void AppConfig::SetIsInitialLaunch(bool initial) { WriteValue("IsInitialLaunch", initial); }
bool AppConfig::GetDidInitialPluginScan() { return ReadBool("DidInitialPluginScan", false, true); }
void AppConfig::SetDidInitialPluginScan(bool done) { WriteValue("DidInitialPluginScan", done); }
bool AppConfig::GetDidInitialSignIn() { return ReadBool("DidInitialSignIn", false, true); }
void AppConfig::SetDidInitialSignIn(bool done) { WriteValue("DidInitialSignIn", done); }
bool AppConfig::GetPerformedInitialOnboarding() { return ReadBool("PerformedInitialOnboarding", false, true); }
void AppConfig::SetPerformedInitialOnboarding(bool done) { WriteValue("PerformedInitialOnboarding", done); }

//==============================================================================
// Plug-ins

void AppConfig::SetPluginScanOnStartup(bool scan) { WriteValue("PluginScanOnStartup", scan); }
bool AppConfig::GetPluginScanOnStartup() { return ReadBool("PluginScanOnStartup", true, true); }
bool AppConfig::GetPluginScanOption() { return true; }
void AppConfig::SetVSTPluginFormat(bool enable) { WriteValue("VSTPluginFormat", enable); }
bool AppConfig::GetVSTPluginFormat() { return ReadBool("VSTPluginFormat", true, true); }
void AppConfig::SetVST3PluginFormat(bool enable) { WriteValue("VST3PluginFormat", enable); }
bool AppConfig::GetVST3PluginFormat() { return ReadBool("VST3PluginFormat", true, true); }
bool AppConfig::GetRemoveMissingPluginsOnStartup() { return ReadBool("RemoveMissingPluginsOnStartup", false, false); }
void AppConfig::SetShowPluginEditorOnInsert(bool show) { WriteValue("ShowPluginEditorOnInsert", show); }
bool AppConfig::GetShowPluginEditorOnInsert() { return ReadBool("ShowPluginEditorOnInsert", true, true); }
void AppConfig::SetAutoHidePluginEditorOnTrackSelect(bool hide) { WriteValue("AutoHidePluginEditorOnTrackSelect", hide); }
bool AppConfig::GetAutoHidePluginEditorOnTrackSelect() { return ReadBool("AutoHidePluginEditorOnTrackSelect", false, false); }

//==============================================================================
// File types

juce::String AppConfig::GetProjectFileExtension() { return "qop"; }
juce::String AppConfig::GetProjectTemplateExtension() { return "qot"; }
juce::String AppConfig::GetTrackTemplateExtension() { return "qok"; }
juce::String AppConfig::GetInterchangeFileExtension() { return "qxf"; }
juce::String AppConfig::GetMlFileExtension() { return "ml"; }
juce::String AppConfig::GetOnlineProjectFileExtension() { return "zbx"; }
juce::String AppConfig::GetZBXMixdownFileExt() { return ReadText("ZBXMixdownFileExt", "wav", "wav"); }
void AppConfig::SetZBXMixdownFileExt(const juce::String& extension) { WriteValue("ZBXMixdownFileExt", extension); }
juce::String AppConfig::GetAudioFileExtensions() { return "wav;flac;ogg;oga;mp3;m4a;aif;aiff;aifs;au;aifc;wma;mp4;aac"; }
juce::String AppConfig::GetMidiFileExtensions() { return "mid;midi"; }
juce::String AppConfig::GetPeakFileExtension() { return "ospeaks"; }
juce::String AppConfig::GetDefaultAudioFileExtension() { return "wav"; }
juce::String AppConfig::GetArrangerTemplateExtension() { return "arr"; }

//==============================================================================
// Recording and transport

bool AppConfig::GetInputEcho()
{
    if (inputEchoCache < 0)
        inputEchoCache = HasStorage() && ReadBool("InputEcho", false, false) ? 1 : 0;
    return inputEchoCache != 0;
}

void AppConfig::SetInputEcho(bool echo)
{
    WriteValue("InputEcho", echo);
    inputEchoCache = echo ? 1 : 0;
}

double AppConfig::GetAudioLatencyCompensation() { return ReadDouble("AudioLatencyCompensation", 0.0, 0.0); }
void AppConfig::SetAudioLatencyCompensation(double ms) { WriteValue("AudioLatencyCompensation", ms); }
bool AppConfig::GetSuspendEngineWithFocus() { return ReadBool("SuspendEngineWithFocus", true, true); }
void AppConfig::SetSuspendEngineWithFocus(bool suspend) { WriteValue("SuspendEngineWithFocus", suspend); }
std::string AppConfig::GetDefaultMidiInputDevice() { return ToStd(ReadText("DefaultMidiInputDevice", kAllMidiInputs, kAllMidiInputs)); }
void AppConfig::SetDefaultMidiInputDevice(const std::string& name) { WriteValue("DefaultMidiInputDevice", FromStd(name)); }
bool AppConfig::GetLoopRecordingAsGroup() { return ReadBool("LoopRecordingAsGroup", true, true); }
void AppConfig::SetLoopRecordingAsGroup(bool group) { WriteValue("LoopRecordingAsGroup", group); }
bool AppConfig::GetMutePreviousTakes() { return ReadBool("MutePreviousTakes", true, true); }
void AppConfig::SetMutePreviousTakes(bool mute) { WriteValue("MutePreviousTakes", mute); }
std::string AppConfig::GetRecordingFormatExtension() { return ToStd(ReadText("RecordingFormatExtension", ".wav", ".wav")); }
void AppConfig::SetRecordingFormatExtension(const std::string& extension) { WriteValue("RecordingFormatExtension", FromStd(extension)); }
int AppConfig::GetRecordingFormatBitDepth() { return ReadInt("RecordingFormatBitDepth", 24, 24); }
void AppConfig::SetRecordingFormatBitDepth(int bits) { WriteValue("RecordingFormatBitDepth", bits); }
bool AppConfig::GetMidiOverdub() { return ReadBool("MidiOverdub", false, false); }
void AppConfig::SetMidiOverdub(bool overdub) { WriteValue("MidiOverdub", overdub); }
bool AppConfig::GetTransportSmoothScroll() { return ReadBool("TransportSmoothScroll", false, false); }
void AppConfig::SetTransportSmoothScroll(bool smooth) { WriteValue("TransportSmoothScroll", smooth); }

bool AppConfig::GetTimelinePlayheadFollowing(int viewId)
{
    return ReadBool(("TimelinePlayheadFollowing" + std::to_string(viewId)).c_str(), true, true);
}

void AppConfig::SetTimelinePlayheadFollowing(int viewId, bool follow)
{
    WriteValue("TimelinePlayheadFollowing" + juce::String(viewId), follow);
}

bool AppConfig::GetTransportResumeAtLastStart() { return ReadBool("TransportResumeAtLastStart", true, true); }
void AppConfig::SetTransportResumeAtLastStart(bool resume) { WriteValue("TransportResumeAtLastStart", resume); }
bool AppConfig::GetTransportStopOnDropout() { return ReadBool("TransportStopOnDropout", false, false); }
void AppConfig::SetTransportStopOnDropout(bool stop) { WriteValue("TransportStopOnDropout", stop); }

void AppConfig::SetDefaultInputEchoState(int inputIndex, int state)
{
    WriteValue("DefaultInputEchoState_" + juce::String(inputIndex), state);
}

int AppConfig::GetDefaultInputEchoState(int inputIndex)
{
    return ReadInt(("DefaultInputEchoState_" + std::to_string(inputIndex)).c_str(), 0, 0);
}

//==============================================================================
// View layout and windows

// The trailing blank belongs to the key.
bool AppConfig::GetShowLanesWithActiveAutomation() { return ReadBool("ShowLanesWithActiveAutomation ", false, false); }
void AppConfig::SetShowLanesWithActiveAutomation(bool show) { WriteValue("ShowLanesWithActiveAutomation ", show); }
float AppConfig::GetWindowScale() { return 1.0f; }
std::string AppConfig::GetWindowState() { return ToStd(ReadText("WindowState", {}, {})); }
void AppConfig::SetWindowState(const std::string& state) { WriteValue("WindowState", FromStd(state)); }
std::string AppConfig::GetGlobalViewLayout() { return ToStd(ReadText("GlobalViewLayout", {}, {})); }
void AppConfig::SetGlobalViewLayout(const std::string& layout) { WriteValue("GlobalViewLayout", FromStd(layout)); }
int AppConfig::GetVirtualMIDIControllerType() { return ReadInt("VirtualMIDIControllerType", -1, -1); }
void AppConfig::SetVirtualMIDIControllerType(int type) { WriteValue("VirtualMIDIControllerType", type); }
int AppConfig::GetVMCKeyUnit() { return ReadInt("VMCKeyUnit", -1, -1); }
void AppConfig::SetVMCKeyUnit(int unit) { WriteValue("VMCKeyUnit", unit); }
int AppConfig::GetTitleBarHeight() { return 25; }
int AppConfig::GetToolbarHeight() { return 50; }
bool AppConfig::GetApplyColorToSelection() { return ReadBool("ApplyColorToSelection", false, false); }
void AppConfig::SetApplyColorToSelection(bool apply) { WriteValue("ApplyColorToSelection", apply); }
int AppConfig::GetMultiInspectorMode() { return ReadInt("MultiInspectorMode", 2, 2); }
void AppConfig::SetMultiInspectorMode(int mode) { WriteValue("MultiInspectorMode", mode); }
int AppConfig::GetTrackHeadersPaneWidth() { return juce::jlimit(210, 500, ReadInt("TrackHeadersPaneWidth", 320, 320)); }
void AppConfig::SetTrackHeadersPaneWidth(int width) { WriteValue("TrackHeadersPaneWidth", width); }
int AppConfig::GetBusPaneHeight() { return juce::jlimit(24, 960, ReadInt("BusPaneHeight", 64, 64)); }
void AppConfig::SetTrackNumberingIsIndexed(bool indexed) { WriteValue("TrackNumberingIsIndexed", indexed); }
bool AppConfig::GetTrackNumberingIsIndexed() { return ReadBool("TrackNumberingIsIndexed", true, true); }
void AppConfig::SetTrackNumberingIsDisplayed(bool displayed) { WriteValue("TrackNumberingIsDisplayed", displayed); }
bool AppConfig::GetTrackNumberingIsDisplayed() { return ReadBool("TrackNumberingIsDisplayed", true, true); }
void AppConfig::SetCurrentAppSetting(const std::string& page) { WriteValue("CurrentAppSetting", FromStd(page)); }
std::string AppConfig::GetCurrentAppSetting() { return ToStd(ReadText("CurrentAppSetting", "ID_SETTINGS_AUDIO", "ID_SETTINGS_AUDIO")); }
void AppConfig::SetAutoSuppressScrollbars(bool suppress) { WriteValue("AutoSuppressScrollbars", suppress); }
bool AppConfig::GetAutoSuppressScrollbars() { return ReadBool("AutoSuppressScrollbars", false, true); }
void AppConfig::SetUseWindowsClassicTitleBar(bool use) { WriteValue("UseWindowsClassicTitleBar", use); }
bool AppConfig::GetUseWindowsClassicTitleBar() { return ReadBool("UseWindowsClassicTitleBar", false, false); }
void AppConfig::SetShowLoopIteration(bool show) { WriteValue("ShowLoopIteration", show); }
bool AppConfig::GetShowLoopIteration() { return ReadBool("ShowLoopIteration", false, false); }
void AppConfig::SetMeterFlags(int flags) { WriteValue("MeterFlags", flags); }
int AppConfig::GetMeterFlags() { return ReadInt("MeterFlags", 0, 0); }

float AppConfig::GetTimeRulerZoomIncrement()
{
    return static_cast<float>(ReadDouble("TimeRulerZoomIncrement", 0.01, 0.01));
}

void AppConfig::SetTimeRulerZoomIncrement(float increment)
{
    WriteValue("TimeRulerZoomIncrement", static_cast<double>(increment));
}

//==============================================================================
// Engine threading and editing

int AppConfig::GetEngineThreadMode() { return ReadInt("EngineThreadMode", 1, 1); }
void AppConfig::SetEngineThreadMode(int mode) { WriteValue("EngineThreadMode", mode); }
int AppConfig::GetCoreSelectionMethod() { return ReadInt("CoreSelectionMethod", 1, 1); }
void AppConfig::SetCoreSelectionMethod(int method) { WriteValue("CoreSelectionMethod", method); }
bool AppConfig::GetExcludeEfficiencyCores() { return ReadBool("ExcludeEfficiencyCores", false, false); }
void AppConfig::SetExcludeEfficiencyCores(bool exclude) { WriteValue("ExcludeEfficiencyCores", exclude); }
int AppConfig::GetPRVClipHandlesHeight() { return ReadInt("PRVClipHandlesHeight", 20, 20); }
void AppConfig::SetPRVClipHandlesHeight(int height) { WriteValue("PRVClipHandlesHeight", height); }
int AppConfig::GetNoteColoration() { return ReadInt("NoteColoration", 1, 1); }
void AppConfig::SetNoteColoration(int scheme) { WriteValue("NoteColoration", scheme); }
bool AppConfig::GetAimAssist() { return ReadBool("AimAssist", true, true); }
void AppConfig::SetAimAssist(bool assist) { WriteValue("AimAssist", assist); }
void AppConfig::SetDefaultLoopedAudioClipShouldFollowTempo(bool follow) { WriteValue("DefaultLoopedAudioClipShouldFollowTempo", follow); }
bool AppConfig::GetDefaultLoopedAudioClipShouldFollowTempo() { return ReadBool("DefaultLoopedAudioClipShouldFollowTempo", true, true); }
void AppConfig::SetShouldDetectAudioTempoOnImport(int mode) { WriteValue("ShouldDetectAudioTempoOnImport", mode); }
int AppConfig::GetShouldDetectAudioTempoOnImport() { return ReadInt("ShouldDetectAudioTempoOnImport", 3, 3); }
void AppConfig::SetAutoArmTracks(bool arm) { WriteValue("AutoArmTracks", arm); }
bool AppConfig::GetAutoArmTracks() { return ReadBool("AutoArmTracks", true, false); }
void AppConfig::SetRippleMode(int mode) { WriteValue("RippleModeAll", mode == 2); }
int AppConfig::GetRippleMode() { return ReadBool("RippleModeAll", false, false) ? 2 : 1; }
void AppConfig::SetSelectionAfterSplit(int selection) { WriteValue("SelectionAfterSplit", selection); }
int AppConfig::GetSelectionAfterSplit() { return ReadInt("SelectionAfterSplit", 1, 1); }

//==============================================================================
// Notifications

void AppConfig::SetNotificationPostOverride(bool override) { WriteValue("NotificationPostOverride", override); }
bool AppConfig::GetNotificationPostOverride() { return ReadBool("NotificationPostOverride", false, false); }
bool AppConfig::GetAutoShowNotifications() { return ReadBool("AutoShowNotifications", true, false); }
void AppConfig::SetAutoShowNotifications(bool show) { WriteValue("AutoShowNotifications", show); }
bool AppConfig::GetIgnoreDeviceChangeNotifications() { return ReadBool("IgnoreDeviceChangeNotifications", false, false); }
void AppConfig::SetIgnoreDeviceChangeNotifications(bool ignore) { WriteValue("IgnoreDeviceChangeNotifications", ignore); }

//==============================================================================
// Transient values: they live for the run only and are never written.

int AppConfig::GetPRVNoteHeight()
{
    return transientInts.emplace("PRVNoteHeight", noteHeightDefault).first->second;
}

void AppConfig::SetPRVNoteHeight(int height)
{
    if (height == 0)
        height = noteHeightDefault;
    transientInts["PRVNoteHeight"] = juce::jmax(noteHeightMin, height);
}

bool AppConfig::IncreasePRVNoteHeight()
{
    const int current = GetPRVNoteHeight();
    if (current >= noteHeightMax)
        return false;
    transientInts["PRVNoteHeight"] = juce::jlimit(noteHeightMin, noteHeightMax, current + noteHeightStep);
    return true;
}

bool AppConfig::DecreasePRVNoteHeight()
{
    const int current = GetPRVNoteHeight();
    if (current <= noteHeightMin)
        return false;
    transientInts["PRVNoteHeight"] = juce::jlimit(noteHeightMin, noteHeightMax, current - noteHeightStep);
    return true;
}

bool AppConfig::GetQuantizeStartTimes() { return transientBools.emplace("QuantizeStartTimes", true).first->second; }
bool AppConfig::GetQuantizeEndTimes() { return transientBools.emplace("QuantizeEndTimes", false).first->second; }
void AppConfig::SetQuantizeStartTimes(bool quantize) { transientBools["QuantizeStartTimes"] = quantize; }
void AppConfig::SetQuantizeEndTimes(bool quantize) { transientBools["QuantizeEndTimes"] = quantize; }
void AppConfig::SetPunchRecordEnabled(bool enabled) { transientBools["PunchRecordEnabled"] = enabled; }
bool AppConfig::GetPunchRecordEnabled() { return transientBools.emplace("PunchRecordEnabled", false).first->second; }
} // namespace pryx
