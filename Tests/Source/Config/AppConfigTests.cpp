#include "ConfigTestFixture.h"

#include "PryxShared/Online/ApiClient.h"
#include "PryxShared/View/Presentation/Themes/ThemeFileServices.h"

#include <cstring>
#include <functional>
#include <juce_events/juce_events.h>

namespace pryx::test
{
using AppConfigLifecycle = ConfigTest;

TEST_F(AppConfigLifecycle, CleanExitLeavesTheRunHistoryInTheFile)
{
    {
        auto config = Started();
        EXPECT_TRUE(config->DidLastRunEndNormally()); // the very first run
        EXPECT_TRUE(config->GetIsInitialLaunch());
        config->SetIsInitialLaunch(false);
        config->Exit();
    }

    auto values = ReadSettings(UserSettingsFile());
    EXPECT_EQ(values["NormalExit"], "1");
    EXPECT_EQ(values["IsInitialLaunch"], "0");
    EXPECT_EQ(values["LastRunBuildNumber"], PRYX_VERSION_STRING);
    EXPECT_EQ(values["CacheSize"], "512000000");
    EXPECT_EQ(values["EnableDebugLogging"], "1");
    EXPECT_EQ(values["PromptOnError"], "1");
    for (const char* key : { "LastAppOpenTime", "LastAppCloseTime" })
        EXPECT_TRUE(values[key].matchesWildcard("????????T??????.???*", false)) << key << ": " << values[key];

    auto next = Started();
    EXPECT_TRUE(next->DidLastRunEndNormally());
}

TEST_F(AppConfigLifecycle, RunWithoutExitIsReportedAsAbnormalNextTime)
{
    {
        auto config = Started();
        config->SetIsInitialLaunch(false);
        // Destroyed without Exit, as when the process is killed after its last save.
    }
    EXPECT_EQ(ReadSettings(UserSettingsFile()).count("NormalExit"), 0u);

    auto config = Started();
    EXPECT_FALSE(config->DidLastRunEndNormally());
    config->Exit();

    auto after = Started();
    EXPECT_TRUE(after->DidLastRunEndNormally());
}

TEST_F(AppConfigLifecycle, SecondInitChangesNothing)
{
    auto config = Started();
    EXPECT_TRUE(config->DidLastRunEndNormally());
    config->SetIsInitialLaunch(false);
    config->Init();
    // A second start-up would have read the now-false "IsInitialLaunch" with "NormalExit" gone.
    EXPECT_TRUE(config->DidLastRunEndNormally());
}

TEST_F(AppConfigLifecycle, UserCacheLimitSurvivesStartAndMissingOneGetsTheStandardLimit)
{
    WriteSettings(UserSettingsFile(), { { "CacheSize", "1000" } });
    EXPECT_EQ(Started()->GetCacheSize(), 1000);

    UserSettingsFile().deleteFile();
    EXPECT_EQ(Started()->GetCacheSize(), 512000000);
}

TEST_F(AppConfigLifecycle, CorruptFileGivesDefaultsAndIsReplacedOnSave)
{
    UserSettingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE(UserSettingsFile().replaceWithText("<PROPERTIES><VALUE name=\"TrackHeadersPaneWidth\" val="));
    auto config = Started();
    EXPECT_EQ(config->GetTrackHeadersPaneWidth(), 320);
    config->Exit();
    EXPECT_EQ(ReadSettings(UserSettingsFile())["NormalExit"], "1");
}

TEST_F(AppConfigLifecycle, DamagedFileIsSetAsideAndTheDefaultsApply)
{
    const auto fixture = [](const char* name) {
        juce::MemoryBlock bytes;
        EXPECT_TRUE(juce::File(PRYX_SOURCE_DIR).getChildFile("Tests/Fixtures").getChildFile(name).loadFileAsData(bytes));
        return bytes;
    };
    const auto text = [](const char* t) { return juce::MemoryBlock(t, std::strlen(t)); };
    const auto bad = UserSettingsFile().getSiblingFile("Ostra.settings.bad");
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "parser hang", fixture("settings-xml-parser-hang.settings") },
        { "heap overread", fixture("settings-xml-heap-overread.settings") },
        { "truncated", text("<PROPERTIES><VALUE name=\"TrackHeadersPaneWidth\" val=\"400\"/><VAL") },
        { "other root", text("<SETTINGS><VALUE name=\"TrackHeadersPaneWidth\" val=\"400\"/></SETTINGS>") },
        { "empty", juce::MemoryBlock() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        UserSettingsFile().getParentDirectory().createDirectory();
        // An older set-aside copy is replaced by the newer one.
        ASSERT_TRUE(bad.replaceWithText("older damage"));
        {
            // Not replaceWithData: it deletes the file for no bytes.
            UserSettingsFile().deleteFile();
            juce::FileOutputStream out(UserSettingsFile());
            ASSERT_TRUE(out.openedOk());
            ASSERT_TRUE(out.write(c.bytes.getData(), c.bytes.getSize()));
        }

        auto config = Started();
        EXPECT_EQ(config->GetTrackHeadersPaneWidth(), 320);
        EXPECT_TRUE(config->GetIsInitialLaunch());
        EXPECT_EQ(config->GetCacheSize(), 512000000);

        juce::MemoryBlock kept;
        ASSERT_TRUE(bad.loadFileAsData(kept));
        EXPECT_EQ(kept, c.bytes);

        config->Exit();
        EXPECT_EQ(ReadSettings(UserSettingsFile())["NormalExit"], "1");
        juce::MemoryBlock keptAfterSave;
        EXPECT_TRUE(bad.loadFileAsData(keptAfterSave));
        EXPECT_EQ(keptAfterSave, c.bytes);
        config.reset();
        UserSettingsFile().deleteFile();
    }
}

TEST_F(AppConfigLifecycle, DamagedMachineWideFileIsIgnoredAndLeftInPlace)
{
    const auto fixture = juce::File(PRYX_SOURCE_DIR).getChildFile("Tests/Fixtures/settings-xml-heap-overread.settings");
    MachineSettingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE(fixture.copyFileTo(MachineSettingsFile()));

    auto config = Started();
    EXPECT_EQ(config->GetRecordingFormatBitDepth(), 24);
    EXPECT_EQ(config->GetTrackHeadersPaneWidth(), 320);
    EXPECT_TRUE(MachineSettingsFile().hasIdenticalContentTo(fixture));
    EXPECT_FALSE(MachineSettingsFile().getSiblingFile("Ostra.settings.bad").exists());
}

// What the settings file means survives reading it: a second run writes the same bytes, apart from
// the lines the start and the end of every run write anew.
TEST_F(AppConfigLifecycle, SavedFileReadsBackAndSavesByteForByte)
{
    const auto stableLines = [](const juce::File& file) {
        juce::MemoryBlock bytes;
        EXPECT_TRUE(file.loadFileAsData(bytes));
        juce::StringArray lines;
        lines.addTokens(bytes.toString(), "\n", {});
        juce::StringArray kept;
        for (const auto& line : lines)
            if (!line.contains("\"LastAppOpenTime\"") && !line.contains("\"LastAppCloseTime\"") && !line.contains("\"NormalExit\""))
                kept.add(line);
        return kept.joinIntoString("\n");
    };

    {
        auto config = Started();
        config->SetWindowState("<b>bold</b>");
        config->SetDefaultProjectPath("/home/u/Gr\xC3\xBC\xC3\x9F" "e & <Projekte>/\"a\".pryx");
        config->SetLastProcessArchitecture(2, "line one\nline two\ttab  ");
        config->SetViewData({ 10, 20, 800, 600 }, 2);
        juce::XmlElement exportSettings("AUDIOEXPORTPROPERTIES");
        exportSettings.createNewChildElement("BOUNCEFORMAT")->setAttribute("sampleRate", 48000);
        config->SetAudioExportProperties(exportSettings);
        config->SetCurrentAppSetting("");
        config->Exit();
    }
    const auto first = stableLines(UserSettingsFile());
    {
        auto config = Started();
        config->Exit();
    }
    EXPECT_EQ(stableLines(UserSettingsFile()), first);
    EXPECT_TRUE(first.contains("<VALUE name=\"ViewData\">")) << first;
}

TEST_F(AppConfigLifecycle, TextsThatLookLikeXmlComeBackUnchanged)
{
    const std::vector<std::string> texts = { "<b>bold</b> and the rest", "<open>", "<a/><b/>", "plain & <simple>" };
    for (const auto& text : texts)
    {
        {
            auto config = Started();
            config->SetWindowState(text);
            config->Exit();
        }
        EXPECT_EQ(Started()->GetWindowState(), text);
    }
}

TEST_F(AppConfigLifecycle, SaveLeavesNoTemporaryFilesBehind)
{
    auto config = Started();
    config->SetWindowState("maximised");
    config->Save();
    EXPECT_EQ(ReadSettings(UserSettingsFile())["WindowState"], "maximised");
    const auto files = UserSettingsFile().getParentDirectory().findChildFiles(juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].getFileName(), "Ostra.settings");
}

TEST_F(AppConfigLifecycle, FailedSaveKeepsTheValuesForTheNextSave)
{
    auto config = Started();
    config->Save();
    // Something in the way of the settings file: the save cannot replace it.
    UserSettingsFile().deleteFile();
    ASSERT_TRUE(UserSettingsFile().getChildFile("blocker").create());
    config->SetWindowState("kept");
    config->Save();
    EXPECT_TRUE(UserSettingsFile().isDirectory());

    UserSettingsFile().deleteRecursively();
    config->Save();
    EXPECT_EQ(ReadSettings(UserSettingsFile())["WindowState"], "kept");
}

TEST_F(AppConfigLifecycle, ChangesAreSavedThreeSecondsAfterTheLastOne)
{
    auto config = Started();
    config->Save();
    config->SetWindowState("a");
    juce::MessageManager::getInstance()->runDispatchLoopUntil(1500);
    config->SetWindowState("b"); // restarts the delay
    juce::MessageManager::getInstance()->runDispatchLoopUntil(2000);
    EXPECT_EQ(ReadSettings(UserSettingsFile()).count("WindowState"), 0u);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(1500);
    EXPECT_EQ(ReadSettings(UserSettingsFile())["WindowState"], "b");
}

TEST_F(AppConfigLifecycle, MachineWideFileAnswersAbsentKeysAndIsNeverWritten)
{
    WriteSettings(MachineSettingsFile(), { { "RecordingFormatBitDepth", "16" }, { "MidiOverdub", "1" } });
    const auto machineBefore = MachineSettingsFile().loadFileAsString();

    auto config = Started();
    EXPECT_EQ(config->GetRecordingFormatBitDepth(), 16);
    EXPECT_TRUE(config->GetMidiOverdub());
    config->SetRecordingFormatBitDepth(32);
    EXPECT_EQ(config->GetRecordingFormatBitDepth(), 32);
    config->Exit();

    EXPECT_EQ(MachineSettingsFile().loadFileAsString(), machineBefore);
    auto user = ReadSettings(UserSettingsFile());
    EXPECT_EQ(user["RecordingFormatBitDepth"], "32");
    EXPECT_EQ(user.count("MidiOverdub"), 0u);
}

TEST_F(AppConfigLifecycle, OldVersionMarksTheRunAsChangedAndStoresTheNewVersion)
{
    WriteSettings(UserSettingsFile(), { { "LastRunBuildNumber", "0.9.0" }, { "RenderingEngine", "Software" } });
    auto config = Started();
    EXPECT_TRUE(config->IsVersionChanged());
    EXPECT_EQ(config->GetLastRunBuildNumber(), PRYX_VERSION_STRING);
    EXPECT_EQ(config->GetRenderingEngine(), "Direct2D");

    config->SetRenderingEngine("Software");
    config->Exit();
    auto same = Started();
    EXPECT_FALSE(same->IsVersionChanged());
    EXPECT_EQ(same->GetRenderingEngine(), "Software");
}

TEST_F(AppConfigLifecycle, TestEndpointsAndTimeoutsReachTheWebClient)
{
    WriteSettings(UserSettingsFile(), { { "UseTestEndpoints", "44" }, { "ShortConnectionTimeoutMs", "1234" } });
    auto config = Started();
    auto& client = pz::ZBAPI::ApiClient::GetInstance();
    EXPECT_EQ(client.GetShortRequestTimeoutMs(), 1234);
    EXPECT_TRUE(client.GetUseTestRestEndpoints());     // bit 2
    EXPECT_TRUE(client.GetUseTestAccountsEndpoint());  // bit 3
    EXPECT_TRUE(client.GetUseTestServiceDeployment()); // bit 5

    config->SetUseTestEndpoints(0);
    EXPECT_FALSE(client.GetUseTestRestEndpoints());
    config->SetShortConnectionTimeoutMs(15000);
    EXPECT_EQ(client.GetShortRequestTimeoutMs(), 15000);
    config->SetLoginFlow(5);
    EXPECT_EQ(client.GetLoginFlow(), 5);
    config->Exit();
    auto stored = ReadSettings(UserSettingsFile());
    EXPECT_EQ(stored["LoginFlow"], "1");
    EXPECT_EQ(stored["ShortConnectionTimeoutMs"], "15000");
}

TEST_F(AppConfigLifecycle, ThemeDigestSaltIsTheBuiltInOneUnlessSet)
{
    {
        auto config = Started();
        EXPECT_EQ(config->GetThemeDigestSalt(), pz::View::Presentation::Themes::GetBuiltInThemeDigestSalt());
        config->Exit();
    }
    WriteSettings(UserSettingsFile(), { { "ThemeDigestSalt", "0123456789abcdef0123456789abcdef" } });
    auto config = Started();
    EXPECT_EQ(config->GetThemeDigestSalt(), "0123456789abcdef0123456789abcdef");
    config->Exit();
}

TEST_F(AppConfigLifecycle, RefreshTokenNeverReachesTheSettingsFile)
{
    auto config = Started();
    config->SetApiRefreshToken("secret-refresh-token");
    EXPECT_EQ(config->GetApiRefreshToken(), "secret-refresh-token");
    config->Exit();
    EXPECT_FALSE(UserSettingsFile().loadFileAsString().contains("secret-refresh-token"));
    AppConfig other;
    other.SetApiRefreshToken("");
    EXPECT_EQ(other.GetApiRefreshToken(), "");
}

//==============================================================================
using AppConfigKeys = ConfigTest;

TEST_F(AppConfigKeys, FallbacksBeforeInitDifferFromDefaults)
{
    struct Case
    {
        const char* name;
        std::function<int(AppConfig&)> get;
        int beforeInit;
        int afterInit;
    };
    const std::vector<Case> cases = {
        { "PerformedInitialOnboarding", [](AppConfig& c) { return int(c.GetPerformedInitialOnboarding()); }, 1, 0 },
        { "DidInitialSignIn", [](AppConfig& c) { return int(c.GetDidInitialSignIn()); }, 1, 0 },
        { "DidInitialPluginScan", [](AppConfig& c) { return int(c.GetDidInitialPluginScan()); }, 1, 0 },
        { "AutoArmTracks", [](AppConfig& c) { return int(c.GetAutoArmTracks()); }, 0, 1 },
        { "PromptOnError", [](AppConfig& c) { return int(c.GetPromptOnError()); }, 0, 1 },
        { "AutoShowNotifications", [](AppConfig& c) { return int(c.GetAutoShowNotifications()); }, 0, 1 },
        { "OpenRecentOnLaunch", [](AppConfig& c) { return int(c.GetOpenRecentOnLaunch()); }, 1, 0 },
        { "EnableProjectBackups", [](AppConfig& c) { return int(c.GetEnableProjectBackups()); }, 1, 0 },
        { "AllowUserVariants", [](AppConfig& c) { return int(c.GetAllowUserVariants()); }, 0, 1 },
        { "AutoSuppressScrollbars", [](AppConfig& c) { return int(c.GetAutoSuppressScrollbars()); }, 1, 0 },
        { "IdleTimerFrequencyMs", [](AppConfig& c) { return c.GetIdleTimerFrequencyMs(); }, 0, 20000 },
        { "RippleMode", [](AppConfig& c) { return c.GetRippleMode(); }, 1, 1 },
        { "StartupProject", [](AppConfig& c) { return c.GetStartupProject(); }, 2, 2 },
        { "LoginFlow", [](AppConfig& c) { return c.GetLoginFlow(); }, 1, 1 },
    };

    AppConfig config;
    for (const auto& c : cases)
        EXPECT_EQ(c.get(config), c.beforeInit) << c.name << " before Init";
    config.Init();
    for (const auto& c : cases)
        EXPECT_EQ(c.get(config), c.afterInit) << c.name << " after Init";
    config.Exit();
    for (const auto& c : cases)
        EXPECT_EQ(c.get(config), c.beforeInit) << c.name << " after Exit";
}

TEST_F(AppConfigKeys, StoredTextsReadThroughTheirRules)
{
    struct Case
    {
        const char* key;
        const char* stored;
        std::function<int(AppConfig&)> get;
        int expected;
    };
    const std::vector<Case> cases = {
        { "TrackHeadersPaneWidth", "100", [](AppConfig& c) { return c.GetTrackHeadersPaneWidth(); }, 210 },
        { "TrackHeadersPaneWidth", "900", [](AppConfig& c) { return c.GetTrackHeadersPaneWidth(); }, 500 },
        { "TrackHeadersPaneWidth", "333", [](AppConfig& c) { return c.GetTrackHeadersPaneWidth(); }, 333 },
        { "BusPaneHeight", "3", [](AppConfig& c) { return c.GetBusPaneHeight(); }, 24 },
        { "BusPaneHeight", "5000", [](AppConfig& c) { return c.GetBusPaneHeight(); }, 960 },
        { "IdleTimerFrequencyMs", "abc", [](AppConfig& c) { return c.GetIdleTimerFrequencyMs(); }, 0 },
        { "IdleTimerFrequencyMs", "250ms", [](AppConfig& c) { return c.GetIdleTimerFrequencyMs(); }, 250 },
        { "StartupProject", "3.9", [](AppConfig& c) { return c.GetStartupProject(); }, 3 },
        { "RippleModeAll", "1", [](AppConfig& c) { return c.GetRippleMode(); }, 2 },
        { "DefaultInputEchoState_2", "1", [](AppConfig& c) { return c.GetDefaultInputEchoState(2); }, 1 },
        { "DefaultInputEchoState_2", "1", [](AppConfig& c) { return c.GetDefaultInputEchoState(3); }, 0 },
        { "TimelinePlayheadFollowing7", "0", [](AppConfig& c) { return int(c.GetTimelinePlayheadFollowing(7)); }, 0 },
        { "TimelinePlayheadFollowing7", "0", [](AppConfig& c) { return int(c.GetTimelinePlayheadFollowing(8)); }, 1 },
        { "ShowLanesWithActiveAutomation", "1", [](AppConfig& c) { return int(c.GetShowLanesWithActiveAutomation()); }, 0 },
        { "ShowLanesWithActiveAutomation ", "1", [](AppConfig& c) { return int(c.GetShowLanesWithActiveAutomation()); }, 1 },
        { "MeterFlags", "6", [](AppConfig& c) { return c.GetMeterFlags(); }, 6 },
        { "meterflags", "6", [](AppConfig& c) { return c.GetMeterFlags(); }, 0 },
        { "InputEcho", "1", [](AppConfig& c) { return int(c.GetInputEcho()); }, 1 },
        { "PluginScanTimeoutSec", "2", [](AppConfig& c) { return c.GetPluginScanTimeoutSec(); }, 2 },
        { "PluginScanTimeoutSec", "0", [](AppConfig& c) { return c.GetPluginScanTimeoutSec(); }, 0 },
        { "PluginScanTimeoutSec", "-5", [](AppConfig& c) { return c.GetPluginScanTimeoutSec(); }, 120 },
    };

    for (const auto& c : cases)
    {
        WriteSettings(UserSettingsFile(), { { c.key, c.stored }, { "LastRunBuildNumber", PRYX_VERSION_STRING } });
        auto config = Started();
        EXPECT_EQ(c.get(*config), c.expected) << c.key << " = \"" << c.stored << "\"";
    }
}

TEST_F(AppConfigKeys, SettersStoreTheirOwnForms)
{
    auto config = Started();
    config->SetStartupProject(1);
    config->SetRippleMode(2);
    config->SetShowLanesWithActiveAutomation(true);
    config->SetCacheSize(int64_t(5) * 1000 * 1000 * 1000);
    config->SetLastProjectPath("/tmp/song.txt"); // not a project file: ignored
    config->SetLastProjectPath("/tmp/song.qop");
    const juce::Uuid id;
    config->SetLastProjectUuid(id);
    config->SetTimeRulerZoomIncrement(0.25f);
    config->SetProfileImageCached("ann", true);
    config->Exit();

    auto stored = ReadSettings(UserSettingsFile());
    EXPECT_EQ(stored["StartupProject"].getDoubleValue(), 1.0);
    EXPECT_EQ(stored["RippleModeAll"], "1");
    EXPECT_EQ(stored["ShowLanesWithActiveAutomation "], "1");
    EXPECT_EQ(stored.count("ShowLanesWithActiveAutomation"), 0u);
    EXPECT_EQ(stored["CacheSize"], "5000000000");
    EXPECT_EQ(stored["LastProjectPath"], "/tmp/song.qop");
    EXPECT_EQ(stored["LastProjectUuid"], id.toString());
    EXPECT_EQ(stored["LastProjectUuid"].length(), 32);
    EXPECT_EQ(stored["ProfileImageCachedann"], "1");

    auto again = Started();
    EXPECT_EQ(again->GetStartupProject(), 1);
    EXPECT_EQ(again->GetLastProjectUuid(), id);
    EXPECT_FLOAT_EQ(again->GetTimeRulerZoomIncrement(), 0.25f);
    EXPECT_EQ(again->GetCreatorName(), "");
    again->SetUserName("ann");
    EXPECT_EQ(again->GetCreatorName(), "ann");
}

TEST_F(AppConfigKeys, SettersWithoutStorageStoreNothing)
{
    AppConfig config;
    config.SetWindowState("x");
    EXPECT_EQ(config.GetWindowState(), "");
    EXPECT_EQ(config.SetProjectsFolder("/somewhere"), pz::Result_Error);
    config.Init();
    EXPECT_EQ(config.SetProjectsFolder(""), pz::Result_Error);
    EXPECT_EQ(config.SetProjectsFolder(root.getChildFile("p").getFullPathName().toStdString()), pz::Result_Success);
}

TEST_F(AppConfigKeys, NoteHeightAndOtherTransientValues)
{
    auto config = Started();
    EXPECT_EQ(config->GetPRVNoteHeight(), 10);
    config->SetPRVNoteHeight(0);
    EXPECT_EQ(config->GetPRVNoteHeight(), 10);
    config->SetPRVNoteHeight(3);
    EXPECT_EQ(config->GetPRVNoteHeight(), 7);
    EXPECT_FALSE(config->DecreasePRVNoteHeight());
    EXPECT_TRUE(config->IncreasePRVNoteHeight());
    EXPECT_EQ(config->GetPRVNoteHeight(), 8);
    config->SetPRVNoteHeight(100);
    EXPECT_FALSE(config->IncreasePRVNoteHeight());
    EXPECT_EQ(config->GetPRVNoteHeight(), 100);

    EXPECT_TRUE(config->GetQuantizeStartTimes());
    config->SetQuantizeStartTimes(false);
    config->SetPunchRecordEnabled(true);
    config->ClearTransientValues();
    EXPECT_EQ(config->GetPRVNoteHeight(), 10);
    EXPECT_TRUE(config->GetQuantizeStartTimes());
    EXPECT_FALSE(config->GetPunchRecordEnabled());

    config->SetPunchRecordEnabled(true);
    config->Exit();
    const auto text = UserSettingsFile().loadFileAsString();
    EXPECT_FALSE(text.contains("PunchRecordEnabled"));
    EXPECT_FALSE(text.contains("PRVNoteHeight"));
}

TEST(AppConfigTimeText, BasicFormWithOffset)
{
    // 2024-03-05 14:07:09.250 UTC
    const int64_t ms = 1709647629250;
    EXPECT_EQ(AppConfig::FormatTimeText(ms, 0), "20240305T140709.250Z");
    EXPECT_EQ(AppConfig::FormatTimeText(ms, 5 * 3600 + 30 * 60), "20240305T193709.250+0530");
    EXPECT_EQ(AppConfig::FormatTimeText(ms, -(3 * 3600 + 30 * 60)), "20240305T103709.250-0330");
    EXPECT_EQ(AppConfig::FormatTimeText(ms, -3600), "20240305T130709.250-0100");
    EXPECT_EQ(AppConfig::FormatTimeText(ms, -30 * 60), "20240305T133709.250-0030");
}
} // namespace pryx::test
