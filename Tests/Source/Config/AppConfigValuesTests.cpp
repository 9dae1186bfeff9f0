#include "ConfigTestFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace pryx::test
{
namespace
{
juce::StringArray EntriesOf(IAppConfig& config)
{
    juce::StringArray entries;
    entries.addLines(config.GetRecentFiles().toString());
    return entries;
}

juce::String Join(const std::vector<juce::String>& entries)
{
    juce::StringArray all;
    for (const auto& e : entries)
        all.add(e);
    return all.joinIntoString("|");
}

juce::String Existing(const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText("x");
    return file.getFullPathName();
}
} // namespace

using AppConfigRecentFiles = ConfigTest;

TEST_F(AppConfigRecentFiles, AddMovesToTheFrontAndRemoveComparesExactly)
{
    auto config = Started();
    const auto a = Existing(root.getChildFile("p/a.qop"));
    const auto b = Existing(root.getChildFile("p/b.qop"));
    const auto c = Existing(root.getChildFile("p/c.qop"));
    for (const auto& path : { a, b, c })
        config->AddRecentFile(path.toStdString());
    EXPECT_EQ(EntriesOf(*config).joinIntoString("|"), Join({ c, b, a }));

    config->AddRecentFile(a.toStdString());
    EXPECT_EQ(EntriesOf(*config).joinIntoString("|"), Join({ a, c, b }));

    config->RemoveRecentFile(b.toUpperCase().toStdString());
    EXPECT_EQ(EntriesOf(*config).size(), 3);
    config->RemoveRecentFile(b.toStdString());
    EXPECT_EQ(EntriesOf(*config).joinIntoString("|"), Join({ a, c }));
    // Stored and saved at once, joined by line feeds.
    EXPECT_EQ(ReadSettings(UserSettingsFile())["RecentlyOpenedFilesList"], a + "\n" + c);
}

TEST_F(AppConfigRecentFiles, StartDropsMissingFilesAndMigratesOldProjectsAfterAVersionChange)
{
    const auto kept = Existing(root.getChildFile("p/kept.qop"));
    const auto oldOne = root.getChildFile("p/one.zxp").getFullPathName();
    const auto oldTwo = root.getChildFile("p/two.ZXP").getFullPathName();
    const auto oldGone = root.getChildFile("p/gone.zxp").getFullPathName();
    Existing(root.getChildFile("p/one.qop"));
    Existing(root.getChildFile("p/two.qop"));
    const auto missing = root.getChildFile("p/missing.qop").getFullPathName();
    WriteSettings(UserSettingsFile(), { { "LastRunBuildNumber", "0.1" },
                                        { "RecentlyOpenedFilesList", kept + "\n" + oldOne + "\n\n" + missing + "\n" + oldGone + "\n" + oldTwo } });

    auto config = Started();
    EXPECT_EQ(EntriesOf(*config).joinIntoString("|"),
              Join({ root.getChildFile("p/one.qop").getFullPathName(), root.getChildFile("p/two.qop").getFullPathName(), kept }));
}

TEST_F(AppConfigRecentFiles, EmptyStoredTextGivesAnEmptyList)
{
    WriteSettings(UserSettingsFile(), { { "RecentlyOpenedFilesList", "" }, { "LastRunBuildNumber", PRYX_VERSION_STRING } });
    auto config = Started();
    EXPECT_EQ(config->GetRecentFiles().getNumFiles(), 0);
}

TEST_F(AppConfigRecentFiles, MenuKeepsTwentyEntriesAndListsExistingFilesOnly)
{
    auto config = Started();
    for (int i = 24; i >= 0; --i)
    {
        const auto file = root.getChildFile("p/f" + juce::String(i) + ".qop");
        config->AddRecentFile(Existing(file).toStdString());
    }
    root.getChildFile("p/f3.qop").deleteFile(); // 4th entry; dropped by the menu's clean-up

    juce::PopupMenu menu;
    EXPECT_EQ(config->FillRecentFilesMenu(menu), 20);
    EXPECT_EQ(config->GetRecentFiles().getNumFiles(), 20);
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        ids.push_back(it.getItem().itemID);
    ASSERT_EQ(ids.size(), 20u);
    EXPECT_EQ(ids.front(), 1000);
    EXPECT_EQ(ids.back(), 1019);
    juce::PopupMenu::MenuItemIterator first(menu);
    ASSERT_TRUE(first.next());
    EXPECT_EQ(first.getItem().text, "f0.qop");
}

//==============================================================================
using AppConfigStructured = ConfigTest;

TEST_F(AppConfigStructured, QuickStartPropertiesKeepEachOther)
{
    auto config = Started();
    config->SetQuickStartList("Recent", { "a", "b" });
    config->SetSelectedProjectFolder("/x");
    EXPECT_EQ(config->GetQuickStartList("Recent"), (std::vector<juce::String> { "a", "b" }));
    EXPECT_EQ(config->GetSelectedProjectFolder(), "/x");
    EXPECT_TRUE(config->GetQuickStartList("Absent").empty());
}

TEST_F(AppConfigStructured, ProjectFoldersDropMissingOnesAndResetTheSelection)
{
    auto config = Started();
    const auto userProjects = config->GetUserProjectsFolder(true);
    const auto extra = root.getChildFile("extra");
    const auto gone = root.getChildFile("gone");
    extra.createDirectory();
    gone.createDirectory();
    config->SetProjectFolders({ extra.getFullPathName().toStdString(), gone.getFullPathName().toStdString(),
                                juce::String(userProjects).toUpperCase().toStdString() },
                              { { extra.getFullPathName().toStdString(), "Extra" } });
    config->SetSelectedProjectFolder(gone.getFullPathName().toStdString());
    gone.deleteRecursively();

    std::vector<std::string> folders;
    std::map<std::string, std::string> names;
    config->GetProjectFolders(folders, names);
    EXPECT_EQ(folders, (std::vector<std::string> { userProjects, extra.getFullPathName().toStdString() }));
    EXPECT_EQ(names[extra.getFullPathName().toStdString()], "Extra");
    EXPECT_EQ(config->GetSelectedProjectFolder(), "");
}

TEST_F(AppConfigStructured, PluginFormatsAnswerBuiltInForTheMakersOwnFormat)
{
    auto config = Started();
    config->SetSelectedPluginFormats("Effects", { "Quarlon", "VST3" });
    EXPECT_EQ(config->GetSelectedPluginFormats("Effects"), (std::vector<juce::String> { "BuiltIn", "VST3" }));
    config->Save();
    EXPECT_TRUE(ReadSettings(UserSettingsFile())["SelPluginFormats"].contains("\"Quarlon\""));
}

TEST_F(AppConfigStructured, AssetTransferFlagsStartFromTheDirectionsDefaults)
{
    auto config = Started();
    auto flags = juce::JSON::parse(juce::String(config->GetAssetXferFlags(0)));
    for (const char* on : { "EmptyTracks", "TrackRegions", "TrackEffects", "SamplerKitSamples" })
        EXPECT_TRUE(static_cast<bool>(flags[on])) << on;
    for (const char* off : { "TrackMixdown", "BusMixdown", "ProjectMixdown" })
        EXPECT_FALSE(static_cast<bool>(flags[off])) << off;

    config->SetAssetXferFlags(0, "{\"TrackEffects\": false}");
    flags = juce::JSON::parse(juce::String(config->GetAssetXferFlags(0)));
    EXPECT_FALSE(static_cast<bool>(flags["TrackEffects"]));
    EXPECT_TRUE(static_cast<bool>(flags["EmptyTracks"]));

    config->SetAssetXferFlags(1, "not json");
    flags = juce::JSON::parse(juce::String(config->GetAssetXferFlags(1)));
    EXPECT_TRUE(static_cast<bool>(flags["ProjectMixdown"]));
    EXPECT_FALSE(static_cast<bool>(flags["EmptyTracks"]));
}

TEST_F(AppConfigStructured, UserDataIsStoredAsBase64AndReadByField)
{
    auto config = Started();
    const std::string record = R"({"email":"ann@example.org","name":"Ann \u00c5","username":null})";
    config->SetUserData(record);
    config->Save();
    const auto stored = ReadSettings(UserSettingsFile())["UserData"];
    EXPECT_EQ(stored, juce::Base64::toBase64(record.data(), record.size()));

    EXPECT_EQ(config->GetUserDataField(2), "ann@example.org");
    EXPECT_EQ(config->GetUserDataField(4), juce::CharPointer_UTF8("Ann \xc3\x85"));
    EXPECT_EQ(config->GetUserDataField(5), "");
    EXPECT_EQ(config->GetUserDataField(0), "");
    EXPECT_EQ(config->GetUserDataField(7), "");
    EXPECT_EQ(config->GetUserDataField(-1), "");

    config.reset();
    WriteSettings(UserSettingsFile(), { { "UserData", "%%%not base64" }, { "LastRunBuildNumber", PRYX_VERSION_STRING } });
    EXPECT_EQ(Started()->GetUserDataField(2), "");
}

TEST_F(AppConfigStructured, XmlValuesAreNestedInTheFileAndReadBack)
{
    {
        auto config = Started();
        juce::Rectangle<int> untouched { 1, 2, 3, 4 };
        int mode = 9;
        config->GetViewData(untouched, mode);
        EXPECT_EQ(untouched, juce::Rectangle<int>(1, 2, 3, 4));
        EXPECT_EQ(mode, 9);

        config->SetViewData({ 10, 20, 800, 600 }, 2);
        juce::XmlElement exportSettings("ExportSettings");
        exportSettings.setAttribute("Format", "flac");
        config->SetAudioExportProperties(exportSettings);
        config->Exit();
    }
    const auto doc = juce::parseXML(UserSettingsFile());
    ASSERT_NE(doc, nullptr);
    bool nested = false;
    for (auto* e : doc->getChildWithTagNameIterator("VALUE"))
        if (e->getStringAttribute("name") == "ViewData")
            nested = e->getChildByName("ViewData") != nullptr && !e->hasAttribute("val");
    EXPECT_TRUE(nested);

    auto config = Started();
    juce::Rectangle<int> bounds;
    int mode = 0;
    config->GetViewData(bounds, mode);
    EXPECT_EQ(bounds, juce::Rectangle<int>(10, 20, 800, 600));
    EXPECT_EQ(mode, 2);
    auto exportSettings = config->GetAudioExportProperties();
    ASSERT_NE(exportSettings, nullptr);
    EXPECT_EQ(exportSettings->getStringAttribute("Format"), "flac");
}

TEST_F(AppConfigStructured, SuppressedNotificationsAreBlankSeparatedAndUnique)
{
    auto config = Started();
    config->SuppressNotification("welcome");
    config->SuppressNotification("welcome");
    config->SuppressNotification("tips");
    config->Save();
    EXPECT_EQ(ReadSettings(UserSettingsFile())["NotificationData"], "welcome tips");
    EXPECT_TRUE(config->IsNotificationSuppressed("tips"));
    EXPECT_FALSE(config->IsNotificationSuppressed("tip"));

    config->SetNotificationData("a\tb\r\nc  d");
    EXPECT_EQ(config->GetSuppressedNotifications(), (std::vector<juce::String> { "a", "b", "c", "d" }));
    config->SetNotificationData("");
    EXPECT_TRUE(config->GetSuppressedNotifications().empty());
}

TEST_F(AppConfigStructured, PluginUserLocationsAreExistingFoldersEachFollowedBySemicolon)
{
    auto config = Started();
    const auto one = root.getChildFile("plugins one");
    const auto two = root.getChildFile("plugins2");
    one.createDirectory();
    two.createDirectory();
    const auto file = root.getChildFile("file.txt");
    file.replaceWithText("x");

    EXPECT_TRUE(config->AddPluginUserLocation(one.getFullPathName().toStdString()));
    EXPECT_TRUE(config->AddPluginUserLocation(two.getFullPathName().toStdString()));
    EXPECT_FALSE(config->AddPluginUserLocation(one.getFullPathName().toStdString()));
    EXPECT_FALSE(config->AddPluginUserLocation(file.getFullPathName().toStdString()));
    EXPECT_FALSE(config->AddPluginUserLocation(""));
    EXPECT_EQ(config->GetPluginUserLocationText(), (one.getFullPathName() + ";" + two.getFullPathName() + ";").toStdString());

    EXPECT_TRUE(config->RemovePluginUserLocation(one.getFullPathName().toStdString()));
    EXPECT_FALSE(config->RemovePluginUserLocation(one.getFullPathName().toStdString()));
    EXPECT_EQ(config->GetPluginUserLocations(), (std::vector<std::string> { two.getFullPathName().toStdString() }));
}
} // namespace pryx::test
