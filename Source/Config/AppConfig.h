#pragma once

// The program's settings object: two properties files (the per-user one and a read-only
// machine-wide fallback), transient values, recent files and the program's folders.
#include "Config/IAppConfig.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <shared_mutex>
#include <string>

namespace pryx
{
// Marks the one-instance classes of the program.
template <typename T> class Singleton
{
};

class AppConfig : public IAppConfig, public Singleton<AppConfig>
{
public:
    AppConfig();
    AppConfig(const AppConfig&) = delete;
    AppConfig& operator=(const AppConfig&) = delete;

    void Init() override;
    void Exit() override;
    void ClearTransientValues() override;
    void Save() override;
    std::string GetProductCode() override;
    std::string GetApplicationName() override;
    int GetUpdateCheckOstra() override;
    void SetUpdateCheckOstra(int seconds) override;
    void SetLastRunBuildNumber(const std::string& version) override;
    std::string GetLastRunBuildNumber() override;
    void SetLastProcessArchitecture(int mode, const juce::String& description) override;
    int GetLastProcessArchitecture(juce::String& description) override;
    void SetLastTrelmarEngineVersion(const std::string& version) override;
    std::string GetLastTrelmarEngineVersion() override;
    void SetIncludeHiddenTrelmarEffects(bool include) override;
    bool GetIncludeHiddenTrelmarEffects() override;
    bool DidLastRunEndNormally() override;
    bool GetEnableDebugLogging() override;
    void SetEnableDebugLogging(bool enable) override;
    std::string GetLogFilePath() override;
    void SetPromptOnError(bool prompt) override;
    bool GetPromptOnError() override;
    void SetLoggingLevel(int level) override;
    int GetLoggingLevel() override;
    bool GetEnableAppExceptionHandling() override;
    void SetEnableAppExceptionHandling(bool enable) override;
    void InstallThreadExceptionHandler() override;
    int GetHungAppTimeoutSec() override;
    int GetPluginScanTimeoutSec() override;
    void SetPluginScanTimeoutSec(int seconds) override;
    std::string GetRenderingEngine() override;
    void SetRenderingEngine(const std::string& engine) override;
    void SetCacheSize(int64_t bytes) override;
    int GetCacheSize() override;
    void TrimProjectsCache() override;
    std::string GetProjectsFolder(bool create) override;
    pz::Result SetProjectsFolder(const std::string& path) override;
    std::string GetUserProjectsFolder(bool create) override;
    std::string GetProjectDataFolder(const std::string& projectFilePath, bool create) override;
    std::string GetProjectAudioFolder(const std::string& projectFilePath, bool create) override;
    std::string GetProjectThumbnailFolder(const std::string& projectFilePath, bool create) override;
    std::string GetProjectRendersFolder(const std::string& projectFilePath, bool create) override;
    void DeletePeakFiles(bool audio, bool thumbnails) override;
    std::string GetProjectsCacheFolder(bool create) override;
    pz::Result SetLoopCacheFolder(const std::string& path) override;
    std::string GetLoopCacheFolder(bool create) override;
    std::string GetAccountFolder(bool create) override;
    std::string GetAppDataFolder(bool perUser, bool create) override;
    std::string GetKeyMappingsFile() override;
    std::string GetMp3EncoderPath() override;
    std::string GetPluginScannerPath() override;
    std::string GetServicesHelperPath() override;
    std::string GetPluginCatalogFile() override;
    std::string GetPluginAssetsFile() override;
    std::string GetPluginTagsFile() override;
    std::string GetProjectTagsFile() override;
    std::string GetTrackTemplateTagsFile() override;
    std::string GetDownloadsFolder() override;
    std::string GetEffectsFolder() override;
    std::string GetSoundbanksFolder() override;
    std::string GetUserTemplatesFolder() override;
    std::string GetFactoryTemplatesFolder() override;
    std::string GetTrackTemplatesFolder(bool factory) override;
    std::string GetTrackTemplateImagesFolder() override;
    std::string GetTemplateImageName() override;
    bool GetSaveTrackTemplatesToFactoryFolder() override;
    std::string GetProjectTemplatesFolder(bool factory) override;
    bool AddPluginUserLocation(const std::string& folder) override;
    bool RemovePluginUserLocation(const std::string& folder) override;
    std::vector<std::string> GetPluginUserLocations() override;
    std::string GetPluginUserLocationText() override;
    std::string GetCrashReportsFolder() override;
    std::string GetUserCacheFolder(const std::string& userName) override;
    std::string GetUserImagesFolder(const std::string& userName) override;
    bool GetProfileImageCached(const std::string& userName) override;
    void SetProfileImageCached(const std::string& userName, bool cached) override;
    std::string GetArrangerTemplatesFolder(bool factory) override;
    std::string GetDemoProjectsFolder() override;
    int GetStartupProject() override;
    void SetStartupProject(int value) override;
    std::string GetDefaultProjectPath() override;
    void SetDefaultProjectPath(const std::string& path) override;
    void SetShowStartScreenOnLaunch(bool show) override;
    bool GetShowStartScreenOnLaunch() override;
    void SetOpenRecentOnLaunch(bool open) override;
    bool GetOpenRecentOnLaunch() override;
    juce::RecentlyOpenedFilesList& GetRecentFiles() override;
    void AddRecentFile(const std::string& path) override;
    void RemoveRecentFile(const std::string& path) override;
    void CleanRecentFiles() override;
    int FillRecentFilesMenu(juce::PopupMenu& menu) override;
    bool GetEnableProjectBackups() override;
    void SetEnableProjectBackups(bool enable) override;
    PluginCatalog& GetPluginCatalog() override;
    void SetPluginScanOnStartup(bool scan) override;
    bool GetPluginScanOnStartup() override;
    bool GetPluginScanOption() override;
    void SetVSTPluginFormat(bool enable) override;
    bool GetVSTPluginFormat() override;
    void SetVST3PluginFormat(bool enable) override;
    bool GetVST3PluginFormat() override;
    bool GetRemoveMissingPluginsOnStartup() override;
    void SetShowPluginEditorOnInsert(bool show) override;
    bool GetShowPluginEditorOnInsert() override;
    void SetAutoHidePluginEditorOnTrackSelect(bool hide) override;
    bool GetAutoHidePluginEditorOnTrackSelect() override;
    void SetSelectedPluginFormats(const juce::String& browser, const std::vector<juce::String>& formats) override;
    std::vector<juce::String> GetSelectedPluginFormats(const juce::String& browser) override;
    juce::String GetProjectFileExtension() override;
    juce::String GetProjectTemplateExtension() override;
    juce::String GetTrackTemplateExtension() override;
    juce::String GetInterchangeFileExtension() override;
    juce::String GetMlFileExtension() override;
    juce::String GetOnlineProjectFileExtension() override;
    juce::String GetZBXMixdownFileExt() override;
    void SetZBXMixdownFileExt(const juce::String& extension) override;
    juce::String GetAudioFileExtensions() override;
    juce::String GetMidiFileExtensions() override;
    juce::String GetPeakFileExtension() override;
    juce::String GetDefaultAudioFileExtension() override;
    juce::String GetArrangerTemplateExtension() override;
    std::string GetLastProjectPath() override;
    void SetLastProjectPath(const std::string& path) override;
    juce::Uuid GetLastProjectUuid() override;
    void SetLastProjectUuid(const juce::Uuid& id) override;
    int GetLoginFlow() override;
    void SetLoginFlow(int flow) override;
    std::string GetApiRefreshToken() override;
    std::string GetApiClientKey(bool testEndpoints) override;
    juce::String GetThemeDigestSalt() override;
    void SetApiRefreshToken(const std::string& token) override;
    std::string GetUserName() override;
    void SetUserName(const std::string& name) override;
    std::string GetCreatorName() override;
    void SetCreatorName(const std::string& name) override;
    std::string GetUserId() override;
    void SetUserId(const std::string& id) override;
    std::string GetUserDataField(int kind) override;
    void SetUserData(const std::string& json) override;
    bool GetAllowUserVariants() override;
    int GetIdleTimerFrequencyMs() override;
    void SetIdleTimerFrequencyMs(int ms) override;
    bool GetIsInitialLaunch() override;
    void SetIsInitialLaunch(bool initial) override;
    bool GetDidInitialPluginScan() override;
    void SetDidInitialPluginScan(bool done) override;
    bool GetDidInitialSignIn() override;
    void SetDidInitialSignIn(bool done) override;
    bool GetPerformedInitialOnboarding() override;
    void SetPerformedInitialOnboarding(bool done) override;
    void SetViewData(const juce::Rectangle<int>& bounds, int displayMode) override;
    void GetViewData(juce::Rectangle<int>& bounds, int& displayMode) override;
    int GetTrackHeadersPaneWidth() override;
    void SetTrackHeadersPaneWidth(int width) override;
    int GetBusPaneHeight() override;
    std::string GetAssetXferFlags(int direction) override;
    void SetAssetXferFlags(int direction, const std::string& json) override;
    bool GetInputEcho() override;
    void SetInputEcho(bool echo) override;
    double GetAudioLatencyCompensation() override;
    void SetAudioLatencyCompensation(double ms) override;
    bool GetSuspendEngineWithFocus() override;
    void SetSuspendEngineWithFocus(bool suspend) override;
    std::string GetDefaultMidiInputDevice() override;
    void SetDefaultMidiInputDevice(const std::string& name) override;
    bool GetLoopRecordingAsGroup() override;
    void SetLoopRecordingAsGroup(bool group) override;
    bool GetMutePreviousTakes() override;
    void SetMutePreviousTakes(bool mute) override;
    std::string GetRecordingFormatExtension() override;
    void SetRecordingFormatExtension(const std::string& extension) override;
    int GetRecordingFormatBitDepth() override;
    void SetRecordingFormatBitDepth(int bits) override;
    bool GetMidiOverdub() override;
    void SetMidiOverdub(bool overdub) override;
    bool GetTransportSmoothScroll() override;
    void SetTransportSmoothScroll(bool smooth) override;
    bool GetTimelinePlayheadFollowing(int viewId) override;
    void SetTimelinePlayheadFollowing(int viewId, bool follow) override;
    bool GetTransportResumeAtLastStart() override;
    void SetTransportResumeAtLastStart(bool resume) override;
    bool GetTransportStopOnDropout() override;
    void SetTransportStopOnDropout(bool stop) override;
    bool GetShowLanesWithActiveAutomation() override;
    void SetShowLanesWithActiveAutomation(bool show) override;
    float GetWindowScale() override;
    std::string GetWindowState() override;
    void SetWindowState(const std::string& state) override;
    std::string GetGlobalViewLayout() override;
    void SetGlobalViewLayout(const std::string& layout) override;
    int GetVirtualMIDIControllerType() override;
    void SetVirtualMIDIControllerType(int type) override;
    int GetVMCKeyUnit() override;
    void SetVMCKeyUnit(int unit) override;
    int GetTitleBarHeight() override;
    int GetToolbarHeight() override;
    bool GetApplyColorToSelection() override;
    void SetApplyColorToSelection(bool apply) override;
    int GetMultiInspectorMode() override;
    void SetMultiInspectorMode(int mode) override;
    int GetEngineThreadMode() override;
    void SetEngineThreadMode(int mode) override;
    int GetCoreSelectionMethod() override;
    void SetCoreSelectionMethod(int method) override;
    bool GetExcludeEfficiencyCores() override;
    void SetExcludeEfficiencyCores(bool exclude) override;
    int GetPRVClipHandlesHeight() override;
    void SetPRVClipHandlesHeight(int height) override;
    int GetPRVNoteHeight() override;
    void SetPRVNoteHeight(int height) override;
    bool IncreasePRVNoteHeight() override;
    bool DecreasePRVNoteHeight() override;
    bool GetQuantizeStartTimes() override;
    bool GetQuantizeEndTimes() override;
    void SetQuantizeStartTimes(bool quantize) override;
    void SetQuantizeEndTimes(bool quantize) override;
    int GetNoteColoration() override;
    void SetNoteColoration(int scheme) override;
    bool GetAimAssist() override;
    void SetAimAssist(bool assist) override;
    float GetTimeRulerZoomIncrement() override;
    void SetTimeRulerZoomIncrement(float increment) override;
    void SetTrackNumberingIsIndexed(bool indexed) override;
    bool GetTrackNumberingIsIndexed() override;
    void SetTrackNumberingIsDisplayed(bool displayed) override;
    bool GetTrackNumberingIsDisplayed() override;
    void SetCurrentAppSetting(const std::string& page) override;
    std::string GetCurrentAppSetting() override;
    void SetCurrentStartScreenTab(const std::string& tab) override;
    std::string GetCurrentStartScreenTab() override;
    void SetLoopBrowserEnabled(bool enabled) override;
    bool GetLoopBrowserEnabled() override;
    void SetAudioExportProperties(const juce::XmlElement& properties) override;
    std::unique_ptr<juce::XmlElement> GetAudioExportProperties() override;
    void SetDefaultInputEchoState(int inputIndex, int state) override;
    int GetDefaultInputEchoState(int inputIndex) override;
    void SetAutoSuppressScrollbars(bool suppress) override;
    bool GetAutoSuppressScrollbars() override;
    void SetUseWindowsClassicTitleBar(bool use) override;
    bool GetUseWindowsClassicTitleBar() override;
    void SetDefaultLoopedAudioClipShouldFollowTempo(bool follow) override;
    bool GetDefaultLoopedAudioClipShouldFollowTempo() override;
    void SetShouldDetectAudioTempoOnImport(int mode) override;
    int GetShouldDetectAudioTempoOnImport() override;
    std::vector<juce::String> GetSuppressedNotifications() override;
    bool IsNotificationSuppressed(const juce::String& id) override;
    void SuppressNotification(const juce::String& id) override;
    void SetNotificationData(const juce::String& text) override;
    void SetNotificationPostOverride(bool override) override;
    bool GetNotificationPostOverride() override;
    bool GetAutoShowNotifications() override;
    void SetAutoShowNotifications(bool show) override;
    bool GetIgnoreDeviceChangeNotifications() override;
    void SetIgnoreDeviceChangeNotifications(bool ignore) override;
    void SetUseTestEndpoints(int bits) override;
    int GetUseTestEndpoints() override;
    void SetShortConnectionTimeoutMs(int ms) override;
    int GetShortConnectionTimeoutMs() override;
    void SetLongConnectionTimeoutMs(int ms) override;
    int GetLongConnectionTimeoutMs() override;
    void SetConnectionDelayMs(int ms) override;
    int GetConnectionDelayMs() override;
    void SetShowLoopIteration(bool show) override;
    bool GetShowLoopIteration() override;
    void SetAutoArmTracks(bool arm) override;
    bool GetAutoArmTracks() override;
    void SetRippleMode(int mode) override;
    int GetRippleMode() override;
    void SetSelectionAfterSplit(int selection) override;
    int GetSelectionAfterSplit() override;
    void SetPunchRecordEnabled(bool enabled) override;
    bool GetPunchRecordEnabled() override;
    void SetQuickStartList(const juce::String& name, const std::vector<juce::String>& values) override;
    std::vector<juce::String> GetQuickStartList(const juce::String& name) override;
    void SetProjectFolders(const std::vector<std::string>& folders, const std::map<std::string, std::string>& friendlyNames) override;
    void GetProjectFolders(std::vector<std::string>& folders, std::map<std::string, std::string>& friendlyNames) override;
    void SetSelectedProjectFolder(const std::string& folder) override;
    std::string GetSelectedProjectFolder() override;
    void SetMeterFlags(int flags) override;
    int GetMeterFlags() override;
    ~AppConfig() override;

    // Whether this run is the first with a new application version (decided by Init).
    bool IsVersionChanged() const { return versionChanged; }
    // The time text of "LastAppOpenTime" and "LastAppCloseTime": local time in ISO 8601 basic form
    // with the offset from UTC ("Z" when there is none).
    static juce::String FormatTimeText(int64_t msSince1970, int utcOffsetSeconds);
    // Where the two settings files are.
    juce::File GetUserSettingsFile() const;
    juce::File GetMachineSettingsFile() const;

private:
    class SettingsFile;
    struct Storage;

    // Typed access to the per-user file with the machine-wide one as fallback. Without storage
    // the getters answer `fallback`, the setters do nothing.
    juce::String ReadText(const char* key, const juce::String& def, const juce::String& fallback) const;
    int ReadInt(const char* key, int def, int fallback) const;
    bool ReadBool(const char* key, bool def, bool fallback) const;
    double ReadDouble(const char* key, double def, double fallback) const;
    bool HasStoredKey(const juce::String& key) const;
    void WriteValue(const juce::String& key, const juce::var& value);
    void RemoveValue(const juce::String& key);
    bool HasStorage() const;

    bool CheckVersionChange();
    void MigrateOldExtensions();
    void StoreRecentFiles();
    void AddRecentFileEntry(const juce::String& path);
    juce::var ReadJsonObject(const char* key) const;
    void WriteJsonProperty(const char* key, const juce::String& property, const juce::var& value, bool singleLine);
    std::string PerUserChild(const juce::String& relativePath) const;
    std::string MachineChild(const juce::String& relativePath) const;
    std::string ProgramChild(const juce::String& stem) const;

    const int noteHeightStep = 1;
    const int noteHeightMin = 7;
    const int noteHeightMax = 100;
    const int noteHeightDefault = 10;
    std::unique_ptr<juce::RecentlyOpenedFilesList> recentFiles;
    // Guards the storage pointer: getters on any thread share it, Init and Exit own it.
    mutable std::shared_mutex storageMutex;
    std::unique_ptr<Storage> storage;
    std::string defaultProjectsFolder;
    std::unique_ptr<PluginCatalog> pluginCatalog;
    int inputEchoCache = -1;
    bool lastRunEndedNormally = true;
    bool versionChanged = false;
    std::map<std::string, int> transientInts;
    std::map<std::string, bool> transientBools;
};
} // namespace pryx
