#pragma once

// The settings interface: one typed getter and setter per settings key, the structured values,
// the recent-files list, the file-type table and the program's data folders.
#include "PryxShared/Utils/Result.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace juce
{
class PopupMenu;
class RecentlyOpenedFilesList;
template <typename ValueType> class Rectangle;
} // namespace juce

namespace pryx
{
struct PluginCatalog;

class IAppConfig
{
public:
    virtual void Init() = 0;
    virtual void Exit() = 0;
    virtual void ClearTransientValues() = 0;
    virtual void Save() = 0;
    virtual std::string GetProductCode() = 0;
    virtual std::string GetApplicationName() = 0;
    virtual int GetUpdateCheckOstra() = 0;
    virtual void SetUpdateCheckOstra(int seconds) = 0;
    virtual void SetLastRunBuildNumber(const std::string& version) = 0;
    virtual std::string GetLastRunBuildNumber() = 0;
    virtual void SetLastProcessArchitecture(int mode, const juce::String& description) = 0;
    // Answers the mode (-1 when none stored) and hands out its description.
    virtual int GetLastProcessArchitecture(juce::String& description) = 0;
    virtual void SetLastTrelmarEngineVersion(const std::string& version) = 0;
    virtual std::string GetLastTrelmarEngineVersion() = 0;
    virtual void SetIncludeHiddenTrelmarEffects(bool include) = 0;
    virtual bool GetIncludeHiddenTrelmarEffects() = 0;
    virtual bool DidLastRunEndNormally() = 0;
    virtual bool GetEnableDebugLogging() = 0;
    virtual void SetEnableDebugLogging(bool enable) = 0;
    virtual std::string GetLogFilePath() = 0;
    virtual void SetPromptOnError(bool prompt) = 0;
    virtual bool GetPromptOnError() = 0;
    virtual void SetLoggingLevel(int level) = 0;
    virtual int GetLoggingLevel() = 0;
    virtual bool GetEnableAppExceptionHandling() = 0;
    virtual void SetEnableAppExceptionHandling(bool enable) = 0;
    virtual void InstallThreadExceptionHandler() = 0;
    virtual int GetHungAppTimeoutSec() = 0;
    // Seconds a plug-in scanner may spend on one file before the file is quarantined; 0 waits forever.
    virtual int GetPluginScanTimeoutSec() = 0;
    virtual void SetPluginScanTimeoutSec(int seconds) = 0;
    virtual std::string GetRenderingEngine() = 0;
    virtual void SetRenderingEngine(const std::string& engine) = 0;
    virtual void SetCacheSize(int64_t bytes) = 0;
    virtual int GetCacheSize() = 0;
    virtual void TrimProjectsCache() = 0;
    virtual std::string GetProjectsFolder(bool create) = 0;
    virtual pz::Result SetProjectsFolder(const std::string& path) = 0;
    virtual std::string GetUserProjectsFolder(bool create) = 0;
    virtual std::string GetProjectDataFolder(const std::string& projectFilePath, bool create) = 0;
    virtual std::string GetProjectAudioFolder(const std::string& projectFilePath, bool create) = 0;
    virtual std::string GetProjectThumbnailFolder(const std::string& projectFilePath, bool create) = 0;
    virtual std::string GetProjectRendersFolder(const std::string& projectFilePath, bool create) = 0;
    virtual void DeletePeakFiles(bool audio, bool thumbnails) = 0;
    virtual std::string GetProjectsCacheFolder(bool create) = 0;
    virtual pz::Result SetLoopCacheFolder(const std::string& path) = 0;
    virtual std::string GetLoopCacheFolder(bool create) = 0;
    virtual std::string GetAccountFolder(bool create) = 0;
    virtual std::string GetAppDataFolder(bool perUser, bool create) = 0;
    virtual std::string GetKeyMappingsFile() = 0;
    virtual std::string GetMp3EncoderPath() = 0;
    virtual std::string GetPluginScannerPath() = 0;
    virtual std::string GetServicesHelperPath() = 0;
    virtual std::string GetPluginCatalogFile() = 0;
    virtual std::string GetPluginAssetsFile() = 0;
    virtual std::string GetPluginTagsFile() = 0;
    virtual std::string GetProjectTagsFile() = 0;
    virtual std::string GetTrackTemplateTagsFile() = 0;
    virtual std::string GetDownloadsFolder() = 0;
    virtual std::string GetEffectsFolder() = 0;
    virtual std::string GetSoundbanksFolder() = 0;
    virtual std::string GetUserTemplatesFolder() = 0;
    virtual std::string GetFactoryTemplatesFolder() = 0;
    virtual std::string GetTrackTemplatesFolder(bool factory) = 0;
    virtual std::string GetTrackTemplateImagesFolder() = 0;
    virtual std::string GetTemplateImageName() = 0;
    virtual bool GetSaveTrackTemplatesToFactoryFolder() = 0;
    virtual std::string GetProjectTemplatesFolder(bool factory) = 0;
    virtual bool AddPluginUserLocation(const std::string& folder) = 0;
    virtual bool RemovePluginUserLocation(const std::string& folder) = 0;
    virtual std::vector<std::string> GetPluginUserLocations() = 0;
    virtual std::string GetPluginUserLocationText() = 0;
    virtual std::string GetCrashReportsFolder() = 0;
    virtual std::string GetUserCacheFolder(const std::string& userName) = 0;
    virtual std::string GetUserImagesFolder(const std::string& userName) = 0;
    virtual bool GetProfileImageCached(const std::string& userName) = 0;
    virtual void SetProfileImageCached(const std::string& userName, bool cached) = 0;
    virtual std::string GetArrangerTemplatesFolder(bool factory) = 0;
    virtual std::string GetDemoProjectsFolder() = 0;
    virtual int GetStartupProject() = 0;
    virtual void SetStartupProject(int value) = 0;
    virtual std::string GetDefaultProjectPath() = 0;
    virtual void SetDefaultProjectPath(const std::string& path) = 0;
    virtual void SetShowStartScreenOnLaunch(bool show) = 0;
    virtual bool GetShowStartScreenOnLaunch() = 0;
    virtual void SetOpenRecentOnLaunch(bool open) = 0;
    virtual bool GetOpenRecentOnLaunch() = 0;
    virtual juce::RecentlyOpenedFilesList& GetRecentFiles() = 0;
    virtual void AddRecentFile(const std::string& path) = 0;
    virtual void RemoveRecentFile(const std::string& path) = 0;
    virtual void CleanRecentFiles() = 0;
    virtual int FillRecentFilesMenu(juce::PopupMenu& menu) = 0;
    virtual bool GetEnableProjectBackups() = 0;
    virtual void SetEnableProjectBackups(bool enable) = 0;
    virtual PluginCatalog& GetPluginCatalog() = 0;
    virtual void SetPluginScanOnStartup(bool scan) = 0;
    virtual bool GetPluginScanOnStartup() = 0;
    virtual bool GetPluginScanOption() = 0;
    virtual void SetVSTPluginFormat(bool enable) = 0;
    virtual bool GetVSTPluginFormat() = 0;
    virtual void SetVST3PluginFormat(bool enable) = 0;
    virtual bool GetVST3PluginFormat() = 0;
    virtual bool GetRemoveMissingPluginsOnStartup() = 0;
    virtual void SetShowPluginEditorOnInsert(bool show) = 0;
    virtual bool GetShowPluginEditorOnInsert() = 0;
    virtual void SetAutoHidePluginEditorOnTrackSelect(bool hide) = 0;
    virtual bool GetAutoHidePluginEditorOnTrackSelect() = 0;
    virtual void SetSelectedPluginFormats(const juce::String& browser, const std::vector<juce::String>& formats) = 0;
    virtual std::vector<juce::String> GetSelectedPluginFormats(const juce::String& browser) = 0;
    virtual juce::String GetProjectFileExtension() = 0;
    virtual juce::String GetProjectTemplateExtension() = 0;
    virtual juce::String GetTrackTemplateExtension() = 0;
    virtual juce::String GetInterchangeFileExtension() = 0;
    virtual juce::String GetMlFileExtension() = 0;
    virtual juce::String GetOnlineProjectFileExtension() = 0;
    virtual juce::String GetZBXMixdownFileExt() = 0;
    virtual void SetZBXMixdownFileExt(const juce::String& extension) = 0;
    virtual juce::String GetAudioFileExtensions() = 0;
    virtual juce::String GetMidiFileExtensions() = 0;
    virtual juce::String GetPeakFileExtension() = 0;
    virtual juce::String GetDefaultAudioFileExtension() = 0;
    virtual juce::String GetArrangerTemplateExtension() = 0;
    virtual std::string GetLastProjectPath() = 0;
    virtual void SetLastProjectPath(const std::string& path) = 0;
    virtual juce::Uuid GetLastProjectUuid() = 0;
    virtual void SetLastProjectUuid(const juce::Uuid& id) = 0;
    virtual int GetLoginFlow() = 0;
    virtual void SetLoginFlow(int flow) = 0;
    virtual std::string GetApiRefreshToken() = 0;
    // The web client's key for the production or the test service; empty when none is set.
    virtual std::string GetApiClientKey(bool testEndpoints) = 0;
    // The salt of theme-file digests (integrity only); the built-in one unless set.
    virtual juce::String GetThemeDigestSalt() = 0;
    virtual void SetApiRefreshToken(const std::string& token) = 0;
    virtual std::string GetUserName() = 0;
    virtual void SetUserName(const std::string& name) = 0;
    virtual std::string GetCreatorName() = 0;
    virtual void SetCreatorName(const std::string& name) = 0;
    virtual std::string GetUserId() = 0;
    virtual void SetUserId(const std::string& id) = 0;
    // kind: 0 collaborationStatus, 1 createdOn, 2 email, 3 language, 4 name, 5 username.
    virtual std::string GetUserDataField(int kind) = 0;
    virtual void SetUserData(const std::string& json) = 0;
    virtual bool GetAllowUserVariants() = 0;
    virtual int GetIdleTimerFrequencyMs() = 0;
    virtual void SetIdleTimerFrequencyMs(int ms) = 0;
    virtual bool GetIsInitialLaunch() = 0;
    virtual void SetIsInitialLaunch(bool initial) = 0;
    virtual bool GetDidInitialPluginScan() = 0;
    virtual void SetDidInitialPluginScan(bool done) = 0;
    virtual bool GetDidInitialSignIn() = 0;
    virtual void SetDidInitialSignIn(bool done) = 0;
    virtual bool GetPerformedInitialOnboarding() = 0;
    virtual void SetPerformedInitialOnboarding(bool done) = 0;
    virtual void SetViewData(const juce::Rectangle<int>& bounds, int displayMode) = 0;
    // Leaves both outputs untouched when nothing is stored.
    virtual void GetViewData(juce::Rectangle<int>& bounds, int& displayMode) = 0;
    virtual int GetTrackHeadersPaneWidth() = 0;
    virtual void SetTrackHeadersPaneWidth(int width) = 0;
    virtual int GetBusPaneHeight() = 0;
    // direction: 0 download, 1 upload; answers a single-line JSON object of booleans.
    virtual std::string GetAssetXferFlags(int direction) = 0;
    virtual void SetAssetXferFlags(int direction, const std::string& json) = 0;
    virtual bool GetInputEcho() = 0;
    virtual void SetInputEcho(bool echo) = 0;
    virtual double GetAudioLatencyCompensation() = 0;
    virtual void SetAudioLatencyCompensation(double ms) = 0;
    virtual bool GetSuspendEngineWithFocus() = 0;
    virtual void SetSuspendEngineWithFocus(bool suspend) = 0;
    virtual std::string GetDefaultMidiInputDevice() = 0;
    virtual void SetDefaultMidiInputDevice(const std::string& name) = 0;
    virtual bool GetLoopRecordingAsGroup() = 0;
    virtual void SetLoopRecordingAsGroup(bool group) = 0;
    virtual bool GetMutePreviousTakes() = 0;
    virtual void SetMutePreviousTakes(bool mute) = 0;
    virtual std::string GetRecordingFormatExtension() = 0;
    virtual void SetRecordingFormatExtension(const std::string& extension) = 0;
    virtual int GetRecordingFormatBitDepth() = 0;
    virtual void SetRecordingFormatBitDepth(int bits) = 0;
    virtual bool GetMidiOverdub() = 0;
    virtual void SetMidiOverdub(bool overdub) = 0;
    virtual bool GetTransportSmoothScroll() = 0;
    virtual void SetTransportSmoothScroll(bool smooth) = 0;
    virtual bool GetTimelinePlayheadFollowing(int viewId) = 0;
    virtual void SetTimelinePlayheadFollowing(int viewId, bool follow) = 0;
    virtual bool GetTransportResumeAtLastStart() = 0;
    virtual void SetTransportResumeAtLastStart(bool resume) = 0;
    virtual bool GetTransportStopOnDropout() = 0;
    virtual void SetTransportStopOnDropout(bool stop) = 0;
    virtual bool GetShowLanesWithActiveAutomation() = 0;
    virtual void SetShowLanesWithActiveAutomation(bool show) = 0;
    virtual float GetWindowScale() = 0;
    virtual std::string GetWindowState() = 0;
    virtual void SetWindowState(const std::string& state) = 0;
    // The main window's docked program views, as Base64 of their saved layout.
    virtual std::string GetGlobalViewLayout() = 0;
    virtual void SetGlobalViewLayout(const std::string& layout) = 0;
    virtual int GetVirtualMIDIControllerType() = 0;
    virtual void SetVirtualMIDIControllerType(int type) = 0;
    virtual int GetVMCKeyUnit() = 0;
    virtual void SetVMCKeyUnit(int unit) = 0;
    virtual int GetTitleBarHeight() = 0;
    virtual int GetToolbarHeight() = 0;
    virtual bool GetApplyColorToSelection() = 0;
    virtual void SetApplyColorToSelection(bool apply) = 0;
    virtual int GetMultiInspectorMode() = 0;
    virtual void SetMultiInspectorMode(int mode) = 0;
    virtual int GetEngineThreadMode() = 0;
    virtual void SetEngineThreadMode(int mode) = 0;
    virtual int GetCoreSelectionMethod() = 0;
    virtual void SetCoreSelectionMethod(int method) = 0;
    virtual bool GetExcludeEfficiencyCores() = 0;
    virtual void SetExcludeEfficiencyCores(bool exclude) = 0;
    virtual int GetPRVClipHandlesHeight() = 0;
    virtual void SetPRVClipHandlesHeight(int height) = 0;
    virtual int GetPRVNoteHeight() = 0;
    virtual void SetPRVNoteHeight(int height) = 0;
    virtual bool IncreasePRVNoteHeight() = 0;
    virtual bool DecreasePRVNoteHeight() = 0;
    virtual bool GetQuantizeStartTimes() = 0;
    virtual bool GetQuantizeEndTimes() = 0;
    virtual void SetQuantizeStartTimes(bool quantize) = 0;
    virtual void SetQuantizeEndTimes(bool quantize) = 0;
    virtual int GetNoteColoration() = 0;
    virtual void SetNoteColoration(int scheme) = 0;
    virtual bool GetAimAssist() = 0;
    virtual void SetAimAssist(bool assist) = 0;
    virtual float GetTimeRulerZoomIncrement() = 0;
    virtual void SetTimeRulerZoomIncrement(float increment) = 0;
    virtual void SetTrackNumberingIsIndexed(bool indexed) = 0;
    virtual bool GetTrackNumberingIsIndexed() = 0;
    virtual void SetTrackNumberingIsDisplayed(bool displayed) = 0;
    virtual bool GetTrackNumberingIsDisplayed() = 0;
    virtual void SetCurrentAppSetting(const std::string& page) = 0;
    virtual std::string GetCurrentAppSetting() = 0;
    virtual void SetCurrentStartScreenTab(const std::string& tab) = 0;
    virtual std::string GetCurrentStartScreenTab() = 0;
    virtual void SetLoopBrowserEnabled(bool enabled) = 0;
    virtual bool GetLoopBrowserEnabled() = 0;
    virtual void SetAudioExportProperties(const juce::XmlElement& properties) = 0;
    virtual std::unique_ptr<juce::XmlElement> GetAudioExportProperties() = 0;
    virtual void SetDefaultInputEchoState(int inputIndex, int state) = 0;
    virtual int GetDefaultInputEchoState(int inputIndex) = 0;
    virtual void SetAutoSuppressScrollbars(bool suppress) = 0;
    virtual bool GetAutoSuppressScrollbars() = 0;
    virtual void SetUseWindowsClassicTitleBar(bool use) = 0;
    virtual bool GetUseWindowsClassicTitleBar() = 0;
    virtual void SetDefaultLoopedAudioClipShouldFollowTempo(bool follow) = 0;
    virtual bool GetDefaultLoopedAudioClipShouldFollowTempo() = 0;
    virtual void SetShouldDetectAudioTempoOnImport(int mode) = 0;
    virtual int GetShouldDetectAudioTempoOnImport() = 0;
    virtual std::vector<juce::String> GetSuppressedNotifications() = 0;
    virtual bool IsNotificationSuppressed(const juce::String& id) = 0;
    virtual void SuppressNotification(const juce::String& id) = 0;
    virtual void SetNotificationData(const juce::String& text) = 0;
    virtual void SetNotificationPostOverride(bool override) = 0;
    virtual bool GetNotificationPostOverride() = 0;
    virtual bool GetAutoShowNotifications() = 0;
    virtual void SetAutoShowNotifications(bool show) = 0;
    virtual bool GetIgnoreDeviceChangeNotifications() = 0;
    virtual void SetIgnoreDeviceChangeNotifications(bool ignore) = 0;
    virtual void SetUseTestEndpoints(int bits) = 0;
    virtual int GetUseTestEndpoints() = 0;
    virtual void SetShortConnectionTimeoutMs(int ms) = 0;
    virtual int GetShortConnectionTimeoutMs() = 0;
    virtual void SetLongConnectionTimeoutMs(int ms) = 0;
    virtual int GetLongConnectionTimeoutMs() = 0;
    virtual void SetConnectionDelayMs(int ms) = 0;
    virtual int GetConnectionDelayMs() = 0;
    virtual void SetShowLoopIteration(bool show) = 0;
    virtual bool GetShowLoopIteration() = 0;
    virtual void SetAutoArmTracks(bool arm) = 0;
    virtual bool GetAutoArmTracks() = 0;
    virtual void SetRippleMode(int mode) = 0;
    virtual int GetRippleMode() = 0;
    virtual void SetSelectionAfterSplit(int selection) = 0;
    virtual int GetSelectionAfterSplit() = 0;
    virtual void SetPunchRecordEnabled(bool enabled) = 0;
    virtual bool GetPunchRecordEnabled() = 0;
    virtual void SetQuickStartList(const juce::String& name, const std::vector<juce::String>& values) = 0;
    virtual std::vector<juce::String> GetQuickStartList(const juce::String& name) = 0;
    virtual void SetProjectFolders(const std::vector<std::string>& folders,
                                   const std::map<std::string, std::string>& friendlyNames) = 0;
    virtual void GetProjectFolders(std::vector<std::string>& folders,
                                   std::map<std::string, std::string>& friendlyNames) = 0;
    virtual void SetSelectedProjectFolder(const std::string& folder) = 0;
    virtual std::string GetSelectedProjectFolder() = 0;
    virtual void SetMeterFlags(int flags) = 0;
    virtual int GetMeterFlags() = 0;
    virtual ~IAppConfig() = default;
};

// The one settings object, created on first use (thread-safe) and destroyed when the process ends.
IAppConfig* GetAppConfig();
} // namespace pryx
