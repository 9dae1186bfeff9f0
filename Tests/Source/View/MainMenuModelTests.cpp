// The main window's menus: command items take their texts, keys, ticks and enabled states from the
// command manager in the order of the menu; recent projects skip missing files without shifting
// ids, open the path that was shown, and are disabled while the document is busy.
#include "View/TitleBar/MainMenuModel.h"

#include <gtest/gtest.h>

#include <map>

namespace pryx::test::main_menu_model
{
struct Command
{
    const char* name;
    bool enabled;
    bool ticked;
    int key;
};

// Serves a few transport commands with fixed information.
class Commands : public juce::ApplicationCommandTarget
{
public:
    std::map<int, Command> commands { { 71, { "Play/Pause", true, false, juce::KeyPress::spaceKey } },
                                      { 73, { "Record", false, false, 'r' } },
                                      { 74, { "Toggle Loop Playback", true, true, 'l' } },
                                      { 61, { "Stop Playback on Engine Dropout", true, false, 0 } } };

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& ids) override
    {
        for (const auto& [id, command] : commands)
            ids.add(id);
    }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        const auto& c = commands.at(id);
        info.setInfo(c.name, c.name, "Transport", 0);
        info.setActive(c.enabled);
        info.setTicked(c.ticked);
        if (c.key != 0)
            info.addDefaultKeypress(c.key, juce::ModifierKeys());
    }
    bool perform(const InvocationInfo&) override { return true; }
};

class Menus : public View::MainMenuModel
{
public:
    using View::MainMenuModel::MainMenuModel;

    juce::StringArray recent;
    bool busy = false;
    juce::StringArray opened;

protected:
    juce::StringArray GetRecentProjectPaths() const override { return recent; }
    bool IsDocumentBusy() const override { return busy; }
    void OpenRecentProject(const juce::String& path) override { opened.add(path); }
};

struct Row
{
    juce::String text;
    juce::String keys;
    bool enabled, ticked, separator;
};

std::vector<Row> Rows(const juce::PopupMenu& menu)
{
    std::vector<Row> rows;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        // What the row shows: JUCE fills an empty key text only while it draws the menu.
        rows.push_back({ item.text, item.shortcutKeyDescription, item.isEnabled, item.isTicked, item.isSeparator });
    }
    return rows;
}

const juce::PopupMenu::Item* FindSubMenu(const juce::PopupMenu& menu, const juce::String& name)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == name)
            return &it.getItem();
    return nullptr;
}

class MainMenuModelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        manager.registerAllCommandsForTarget(&commands);
        manager.getKeyMappings()->resetToDefaultMappings();
        manager.setFirstCommandTarget(&commands);
        folder.createDirectory();
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::String MakeFile(const juce::String& name)
    {
        auto file = folder.getChildFile(name);
        file.replaceWithText("project");
        return file.getFullPathName();
    }

    juce::ApplicationCommandManager manager;
    Commands commands;
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("menus", "");
    Menus menus { &manager };
};

TEST_F(MainMenuModelTest, TransportMenuShowsKnownCommandsInOrderWithTheirState)
{
    EXPECT_EQ(menus.getMenuBarNames(), juce::StringArray({ "File", "Edit", "Insert", "View", "Transport", "Help" }));
    // Unserved commands are left out; the groups stay apart by one separator each.
    const std::vector<std::tuple<juce::String, juce::String, bool, bool>> expected = {
        { "Play/Pause", "spacebar", true, false },
        { "Record", "R", false, false },
        { "---", "", false, false },
        { "Toggle Loop Playback", "L", true, true },
        { "---", "", false, false },
        { "Stop Playback on Engine Dropout", "", true, false },
    };
    std::vector<std::tuple<juce::String, juce::String, bool, bool>> items;
    for (const auto& row : Rows(menus.getMenuForIndex(4, "Transport")))
        items.emplace_back(row.separator ? "---" : row.text, row.keys, row.separator ? false : row.enabled, row.ticked);
    EXPECT_EQ(items, expected);
    EXPECT_EQ(menus.getMenuForIndex(0, "Nothing").getNumItems(), 0);
}

TEST_F(MainMenuModelTest, RecentProjectsSkipMissingFilesAndOpenThePathShown)
{
    const auto first = MakeFile("First.qop");
    const auto third = MakeFile("My.Song.qop");
    menus.recent = { first, folder.getChildFile("Gone.qop").getFullPathName(), third, "", "relative/Path.qop" };

    const auto file = menus.getMenuForIndex(0, "File");
    const auto* recent = FindSubMenu(file, "Open Recent Project");
    ASSERT_NE(recent, nullptr);
    ASSERT_NE(recent->subMenu, nullptr);
    EXPECT_TRUE(recent->isEnabled);
    std::vector<std::pair<int, juce::String>> items;
    for (juce::PopupMenu::MenuItemIterator it(*recent->subMenu); it.next();)
        items.emplace_back(it.getItem().itemID, it.getItem().text);
    EXPECT_EQ(items, (std::vector<std::pair<int, juce::String>> { { 1000, "First.qop" }, { 1002, "My.Song.qop" } }));

    // The list changes after the menu was built: the choice still opens what was shown.
    menus.recent = { third, first };
    menus.menuItemSelected(1002, 0);
    // Not the File menu, or not a recent item: nothing opens.
    menus.menuItemSelected(1000, 1);
    menus.menuItemSelected(71, 0);
    EXPECT_EQ(menus.opened, juce::StringArray(third));
}

TEST_F(MainMenuModelTest, RecentProjectsAreDisabledWhileTheDocumentIsBusy)
{
    menus.recent = { MakeFile("First.qop") };
    menus.busy = true;
    const auto file = menus.getMenuForIndex(0, "File");
    const auto* recent = FindSubMenu(file, "Open Recent Project");
    ASSERT_NE(recent, nullptr);
    EXPECT_FALSE(recent->isEnabled);

    menus.recent.clear();
    menus.busy = false;
    const auto empty = menus.getMenuForIndex(0, "File");
    const auto* none = FindSubMenu(empty, "Open Recent Project");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->subMenu->getNumItems(), 0);
}
} // namespace pryx::test::main_menu_model

namespace pryx::test::main_menu_model
{
TEST(MainMenuKeyText, ShowsEveryKeyAloneWithoutJucesShortcutWrapper)
{
    juce::ApplicationCommandManager manager;
    const struct
    {
        juce::CommandID id;
        std::vector<juce::KeyPress> keys;
        const char* text;
    } cases[] = {
        { 1, {}, "" },
        { 2, { juce::KeyPress('\\') }, "\\" },
        { 3, { juce::KeyPress('b'), juce::KeyPress(juce::KeyPress::F5Key) }, "B, F5" },
        { 4, { juce::KeyPress('m', juce::ModifierKeys::ctrlModifier, 0) }, "ctrl + M" },
    };
    for (const auto& c : cases)
    {
        juce::ApplicationCommandInfo info(c.id);
        info.setInfo("Command", "Command", "View", 0);
        for (const auto& key : c.keys)
            info.defaultKeypresses.add(key);
        manager.registerCommand(info);
        EXPECT_EQ(View::MainMenuModel::KeyText(manager, c.id), c.text) << c.id;
    }
}
} // namespace pryx::test::main_menu_model
