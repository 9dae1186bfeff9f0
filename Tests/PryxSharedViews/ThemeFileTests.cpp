// Theme files: what is written, what is accepted, and what a refused file leaves behind.
#include "PryxShared/Platform/Folders.h"
#include "PryxShared/View/Presentation/Themes/ColorScheme.h"
#include "PryxShared/View/Presentation/Themes/ThemeFileServices.h"

#include "ThemeTestSupport.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <cstdlib>

using namespace pz::View::Presentation::Themes;

namespace
{
using theme_test::Hint;
using theme_test::HintRecorder;


// A machine data folder of its own, and messages caught instead of shown.
class ThemeFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sandbox.Create("themes"));
        SetThemeFileServices({ {}, [this](const juce::String& title, const juce::String& message) {
                                  messages.push_back(title + ": " + message);
                              } });
    }

    void TearDown() override
    {
        SetThemeFileServices({});
        sandbox.Restore();
    }

public:
    static juce::String Sign(juce::var root)
    {
        auto* object = root.getDynamicObject();
        object->removeProperty("623678D2");
        const auto digest = juce::SHA256((GetBuiltInThemeDigestSalt() + juce::JSON::toString(root)).toUTF8()).toHexString();
        object->setProperty("623678D2", digest);
        return juce::JSON::toString(root);
    }

protected:
    // A theme that differs from the defaults in every part a file carries.
    static void Customise(ColorScheme& scheme)
    {
        scheme.GetSettings().SetShowButtonBackgrounds(true);
        scheme.SetPaletteColour(10008, juce::Colour(0xFF00AA11u), false);
        scheme.SetPaletteColour(10000, juce::Colour(0x0000000Fu), false);
        scheme.Rebuild();
        scheme.SetElementColour(4002, juce::Colour(0xFF123456u), false);
        scheme.SetElementColour(4011, juce::Colour(0xFF654321u), false);
        scheme.Rebuild();
    }

    juce::File SaveCustomTheme(const juce::String& name = "Mine.QMTheme")
    {
        ColorScheme scheme;
        Customise(scheme);
        const auto file = work.getChildFile(name);
        EXPECT_TRUE(scheme.SaveToFile(file.getFullPathName()));
        return file;
    }

    theme_test::DataFolderSandbox sandbox;
    juce::File& root = sandbox.root;
    juce::File& work = sandbox.work;
    std::vector<juce::String> messages;
};

TEST_F(ThemeFiles, SavedFileHasTheFormatAndReadsBack)
{
    ColorScheme saved;
    Customise(saved);
    HintRecorder savedHints(saved);
    const auto file = work.getChildFile("Mine.QMTheme");
    ASSERT_TRUE(saved.SaveToFile(file.getFullPathName()));
    EXPECT_EQ(savedHints.hints, (std::vector<Hint> { Hint::Saved }));
    EXPECT_EQ(saved.GetName(), "Mine");
    EXPECT_TRUE(saved.IsPaletteColourModified(10008)) << "saving keeps the baseline";

    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE(text.startsWith("{\r\n  \"version\": 3,\r\n  \"options\": {\r\n    \"showButtonBackgrounds\": true,"));
    EXPECT_FALSE(text.replace("\r\n", "").containsChar('\n')) << "every line ends in CRLF";
    EXPECT_NE(static_cast<juce::uint8>(bytes[0]), 0xEF) << "no byte-order mark";

    const auto parsed = juce::JSON::parse(text);
    const auto& properties = parsed.getDynamicObject()->getProperties();
    ASSERT_EQ(properties.size(), 5);
    EXPECT_EQ(properties.getName(0).toString(), "version");
    EXPECT_EQ(properties.getName(4).toString(), "623678D2");
    const auto digest = properties.getValueAt(4).toString();
    EXPECT_EQ(digest.length(), 64);
    EXPECT_TRUE(digest.containsOnly("0123456789abcdef"));
    const auto* palette = parsed["palette"].getArray();
    const auto* overrides = parsed["overrides"].getArray();
    ASSERT_EQ(palette->size(), 10);
    ASSERT_EQ(overrides->size(), 42);
    EXPECT_EQ((*palette)[0]["argb"].toString(), "f") << "lower-case, no leading zeros";
    EXPECT_EQ((*palette)[8]["argb"].toString(), "ff00aa11");
    const std::vector<int> expectedOrder { 4002, 4003, 4004, 4005, 4006, 4007, 4008, 4009, 4010, 4011, 4012, 4013, 4014, 4015,
                                           4016, 4017, 4018, 4019, 4020, 4037, 4038, 4043, 4042, 4021, 4022, 4023, 4024, 4039,
                                           4040, 4041, 4025, 4029, 4033, 4026, 4030, 4034, 4027, 4031, 4035, 4028, 4032, 4036 };
    for (int i = 0; i < overrides->size(); ++i)
        EXPECT_EQ(static_cast<int>((*overrides)[i]["id"]), expectedOrder[static_cast<size_t>(i)]);

    ColorScheme loaded;
    HintRecorder loadedHints(loaded);
    ASSERT_TRUE(loaded.LoadFromFile(file.getFullPathName()));
    EXPECT_EQ(loadedHints.hints, (std::vector<Hint> { Hint::Loaded }));
    loaded.Rebuild();
    EXPECT_TRUE(loaded.GetSettings().GetShowButtonBackgrounds());
    EXPECT_EQ(loaded.GetName(), "Mine");
    EXPECT_EQ(loaded.GetData().path, file.getFullPathName());
    for (int32_t id = 10000; id <= 10009; ++id)
        EXPECT_EQ(loaded.GetPaletteColour(id), saved.GetPaletteColour(id)) << id;
    for (const auto& [id, value] : saved.GetElementTable())
        EXPECT_EQ(loaded.GetElementColour(id), saved.GetElementColour(id)) << id;
    EXPECT_TRUE(loaded.HasElementOverride(4002));
    EXPECT_FALSE(loaded.IsPaletteColourModified(10008)) << "the loaded file is the new baseline";
}

TEST_F(ThemeFiles, DefaultThemeReadsBackWithoutOverrides)
{
    ColorScheme untitled;
    const auto file = work.getChildFile("Default.QMTheme");
    ASSERT_TRUE(untitled.SaveToFile(file.getFullPathName()));
    EXPECT_EQ(juce::JSON::parse(file)["overrides"].getArray()->size(), 42);
    ColorScheme loaded;
    ASSERT_TRUE(loaded.LoadFromFile(file.getFullPathName()));
    EXPECT_TRUE(loaded.GetData().overrides.empty());
}

struct FileCase
{
    const char* name;
    std::function<juce::String(const juce::String& saved)> make;
    int32_t code;
};

juce::var Parse(const juce::String& text)
{
    return juce::JSON::parse(text);
}

class ThemeFileVariants : public ThemeFiles, public testing::WithParamInterface<FileCase>
{
};

TEST_P(ThemeFileVariants, AreAcceptedOrRefusedWithTheirCode)
{
    const auto& c = GetParam();
    const auto file = work.getChildFile("Variant.QMTheme");
    ASSERT_TRUE(file.replaceWithText(c.make(SaveCustomTheme().loadFileAsString()), false, false, nullptr));

    ColorScheme fresh;
    EXPECT_EQ(fresh.ReadThemeFile(file.getFullPathName()), c.code);

    ColorScheme scheme;
    scheme.SetPaletteColour(10003, juce::Colour(0xFF445566u), false);
    const ColorScheme::SchemeData before = scheme.GetData();
    HintRecorder hints(scheme);
    EXPECT_EQ(scheme.LoadFromFile(file.getFullPathName()), c.code == 0);
    if (c.code != 0)
    {
        EXPECT_TRUE(hints.hints.empty());
        EXPECT_EQ(scheme.GetData().palette, before.palette);
        EXPECT_EQ(scheme.GetData().path, before.path);
        EXPECT_EQ(scheme.GetSettings().GetShowButtonBackgrounds(), before.settings.GetShowButtonBackgrounds());
        EXPECT_TRUE(scheme.IsPaletteColourModified(10003)) << "baseline kept";
    }
}

juce::String WithVersion(const juce::String& saved, juce::var version)
{
    auto root = Parse(saved);
    root.getDynamicObject()->setProperty("version", version);
    return ThemeFiles::Sign(root);
}

INSTANTIATE_TEST_SUITE_P(
    Themes, ThemeFileVariants,
    testing::Values(
        FileCase { "AsSaved", [](const juce::String& s) { return s; }, 0 },
        FileCase { "ReIndented", [](const juce::String& s) { return juce::JSON::toString(Parse(s), true); }, 0 },
        FileCase { "UnixLineBreaks", [](const juce::String& s) { return s.replace("\r\n", "\n"); }, 0 },
        FileCase { "ChangedValue", [](const juce::String& s) { return s.replace("ff00aa11", "ff00aa12"); }, 2 },
        FileCase { "AddedMember",
                   [](const juce::String& s) {
                       auto root = Parse(s);
                       root.getDynamicObject()->setProperty("extra", 1);
                       return juce::JSON::toString(root);
                   },
                   2 },
        FileCase { "ReorderedMembers",
                   [](const juce::String& s) {
                       auto root = Parse(s);
                       auto options = root["options"];
                       root.getDynamicObject()->removeProperty("options");
                       juce::DynamicObject::Ptr reordered(new juce::DynamicObject());
                       for (const auto& property : root.getDynamicObject()->getProperties())
                       {
                           if (property.name.toString() == "623678D2")
                               reordered->setProperty("options", options);
                           reordered->setProperty(property.name, property.value);
                       }
                       return juce::JSON::toString(juce::var(reordered.get()));
                   },
                   2 },
        FileCase { "UpperCaseDigest",
                   [](const juce::String& s) {
                       auto root = Parse(s);
                       root.getDynamicObject()->setProperty("623678D2", root["623678D2"].toString().toUpperCase());
                       return juce::JSON::toString(root);
                   },
                   2 },
        FileCase { "MissingDigest",
                   [](const juce::String& s) {
                       auto root = Parse(s);
                       root.getDynamicObject()->removeProperty("623678D2");
                       return juce::JSON::toString(root);
                   },
                   2 },
        FileCase { "EmptyDigest",
                   [](const juce::String& s) {
                       auto root = Parse(s);
                       root.getDynamicObject()->setProperty("623678D2", "");
                       return juce::JSON::toString(root);
                   },
                   2 },
        FileCase { "Version2", [](const juce::String& s) { return WithVersion(s, 2); }, 0 },
        FileCase { "Version4", [](const juce::String& s) { return WithVersion(s, 4); }, 3 },
        FileCase { "VersionText", [](const juce::String& s) { return WithVersion(s, "3"); }, 2 },
        FileCase { "VersionFraction", [](const juce::String& s) { return WithVersion(s, 3.0); }, 2 },
        FileCase { "MissingVersion",
                   [](const juce::String& s) {
                       auto root = Parse(s);
                       root.getDynamicObject()->removeProperty("version");
                       return ThemeFiles::Sign(root);
                   },
                   2 },
        FileCase { "NotAnObject", [](const juce::String&) { return juce::String("[1, 2, 3]"); }, 2 },
        FileCase { "NotJson", [](const juce::String&) { return juce::String("theme"); }, 2 },
        FileCase { "Oversize",
                   [](const juce::String& s) { return s + juce::String::repeatedString(" ", 1024 * 1024); }, 2 }),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST_F(ThemeFiles, PathsThatNameNoFileGiveCodeOne)
{
    for (const auto& path : { juce::String(), work.getFullPathName(), work.getChildFile("absent.QMTheme").getFullPathName() })
    {
        ColorScheme scheme;
        EXPECT_EQ(scheme.ReadThemeFile(path), ThemeFileNotAFile) << path;
        EXPECT_FALSE(scheme.LoadFromFile(path));
    }
}

TEST_F(ThemeFiles, AnotherSaltIsRefused)
{
    const auto file = SaveCustomTheme();
    SetThemeFileServices({ [] { return juce::String("0123456789abcdef0123456789abcdef"); }, {} });
    ColorScheme scheme;
    EXPECT_EQ(scheme.ReadThemeFile(file.getFullPathName()), ThemeFileInvalid);
}

TEST_F(ThemeFiles, EntriesWithoutCatalogueItemOrWrongShapeAreIgnored)
{
    auto root = Parse(SaveCustomTheme().loadFileAsString());
    auto& palette = *root["palette"].getArray();
    auto& overrides = *root["overrides"].getArray();
    const auto entry = [](int id, juce::var argb) {
        juce::DynamicObject::Ptr object(new juce::DynamicObject());
        object->setProperty("id", id);
        object->setProperty("argb", argb);
        return juce::var(object.get());
    };
    palette.add(entry(10011, "ff0000ff"));
    palette.set(9, entry(10009, 255)); // a number, not text
    overrides.add(entry(4001, "ff0000ff"));
    overrides.add(entry(4003, "ff0000ff")); // a second entry: the first counts
    overrides.add(juce::var("not an object"));
    const auto file = work.getChildFile("Odd.QMTheme");
    ASSERT_TRUE(file.replaceWithText(Sign(root)));

    ColorScheme scheme;
    ASSERT_EQ(scheme.ReadThemeFile(file.getFullPathName()), ThemeFileAccepted);
    EXPECT_EQ(scheme.GetPaletteColour(10011).getARGB(), 0xFF3D3D3Du);
    EXPECT_EQ(scheme.GetPaletteColour(10009).getARGB(), 0xFF14285Bu);
    EXPECT_FALSE(scheme.HasElementOverride(4001));
    EXPECT_FALSE(scheme.HasElementOverride(4003));
    EXPECT_EQ(scheme.GetPaletteColour(10008).getARGB(), 0xFF00AA11u);
}

TEST_F(ThemeFiles, BuiltInFolderIsNeverWritten)
{
    const auto builtIn = pz::Platform::Folders::GetMachineDataFolder().getParentDirectory();
    EXPECT_EQ(builtIn, root.getChildFile("share/Quarlon"));
    const auto themes = ColorScheme::GetBuiltInThemesFolder();
    ASSERT_TRUE(themes.createDirectory());
    EXPECT_TRUE(ColorScheme::IsInBuiltInFolder(builtIn));
    EXPECT_TRUE(ColorScheme::IsInBuiltInFolder(themes.getChildFile("Deep/Any.QMTheme")));
    EXPECT_FALSE(ColorScheme::IsInBuiltInFolder(root.getChildFile("share/Quarlon2/Any.QMTheme")));
    EXPECT_FALSE(ColorScheme::IsInBuiltInFolder(root.getChildFile("share")));

    ColorScheme scheme;
    HintRecorder hints(scheme);
    for (const auto& target : { themes.getChildFile("Mine.QMTheme"), builtIn.getChildFile("x/../Mine.QMTheme") })
    {
        messages.clear();
        EXPECT_FALSE(scheme.SaveToFile(target.getFullPathName()));
        EXPECT_EQ(messages, (std::vector<juce::String> { "Pallix Theme Editor: Themes cannot be saved in this folder." }));
    }
    EXPECT_EQ(themes.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    EXPECT_FALSE(builtIn.getChildFile("Mine.QMTheme").exists());
    EXPECT_TRUE(hints.hints.empty());
    EXPECT_FALSE(scheme.HasFile());

    const auto sibling = root.getChildFile("share/Quarlon2/Mine.QMTheme");
    ASSERT_TRUE(sibling.getParentDirectory().createDirectory());
    EXPECT_TRUE(scheme.SaveToFile(sibling.getFullPathName()));
    EXPECT_TRUE(sibling.existsAsFile());
}

TEST_F(ThemeFiles, RevertFallsBackToDefaultsWhenTheFileIsGone)
{
    ColorScheme scheme;
    ASSERT_TRUE(scheme.LoadFromFile(SaveCustomTheme().getFullPathName()));
    scheme.SetPaletteColour(10001, juce::Colour(0xFF000001u), false);
    scheme.Revert();
    EXPECT_EQ(scheme.GetPaletteColour(10001).getARGB(), 0xFFBDBDBDu) << "reloaded";
    EXPECT_EQ(scheme.GetPaletteColour(10008).getARGB(), 0xFF00AA11u);
    ASSERT_TRUE(juce::File(scheme.GetData().path).deleteFile());
    HintRecorder hints(scheme);
    scheme.Revert();
    EXPECT_EQ(hints.hints, (std::vector<Hint> { Hint::Reset }));
    EXPECT_EQ(scheme.GetPaletteColour(10008).getARGB(), 0xFF33AFFEu);
}

TEST(ThemeName, IsTheFileNameWithoutItsLastExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        { "/t/Dark.QMTheme", "Dark" },
        { "/t/My.Dark.QMTheme", "My.Dark" },
        { "/t.d/Dark", "Dark" },
        { "/t/.QMTheme", "[Untitled Theme]" },
    };
    for (const auto& [path, name] : cases)
    {
        ColorScheme scheme;
        // The name reads the stored path, which a save sets.
        juce::TemporaryFile folder;
        ASSERT_TRUE(folder.getFile().createDirectory());
        const auto target = folder.getFile().getFullPathName() + path;
        ASSERT_TRUE(juce::File(target).getParentDirectory().createDirectory());
        ASSERT_TRUE(scheme.SaveToFile(target));
        EXPECT_EQ(scheme.GetName(), name) << path;
        folder.getFile().deleteRecursively();
    }
}
} // namespace
