// The theme editor window: its frame and menus, the file operations with scripted answers, the
// dirty mark, and the overrides tree's keys and selection.
#include "PryxShared/View/Components/Dialog.h"
#include "PryxShared/View/Presentation/Themes/ColorScheme.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeEditor.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeEditorContent.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeEditorPanels.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeEditorTreeView.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItem.h"
#include "PryxShared/View/Presentation/Themes/ThemeFileServices.h"
#include "PryxShared/View/UserPrompts.h"

#include "GuiTestSupport.h"
#include "ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

namespace pryx::test::theme_editor
{
using namespace pz::View::Presentation::Themes;
using ThemeEditorWindow = pz::View::Presentation::Themes::ThemeEditor::ThemeEditor;
using Answer = pryx::IUserPrompts::Answer;

constexpr int32_t paletteId = 10008;
const juce::Colour edited(0xFF00AA11u);

// Answers from queues (an empty queue cancels) and a log of every question asked.
class ScriptedPrompts final : public pryx::IUserPrompts
{
public:
    std::deque<Answer> yesNoCancel;
    std::deque<bool> yesNo;
    std::deque<juce::File> files;
    juce::StringArray asked;

    Answer AskYesNoCancel(const juce::String& title, const juce::String& message) override
    {
        asked.add("ask: " + title + " | " + message);
        return Pop(yesNoCancel, Answer::Cancel);
    }
    bool AskYesNo(const juce::String& title, const juce::String& message) override
    {
        asked.add("confirm: " + title + " | " + message);
        return Pop(yesNo, false);
    }
    juce::File ChooseFileToOpen(const juce::String& title, const juce::File&, const juce::String& patterns) override
    {
        asked.add("open: " + title + " | " + patterns);
        return Pop(files, juce::File());
    }
    juce::File ChooseFileToSave(const juce::String& title, const juce::File&, const juce::String& patterns) override
    {
        asked.add("save: " + title + " | " + patterns);
        return Pop(files, juce::File());
    }
    juce::File ChooseFolder(const juce::String&, const juce::File&) override { return {}; }
    juce::File ChooseFileOrFolder(const juce::String&, const juce::File&, const juce::String&) override { return {}; }
    void ShowMessage(const juce::String& title, const juce::String& message) override
    {
        asked.add("message: " + title + " | " + message);
    }

private:
    template <typename T>
    static T Pop(std::deque<T>& queue, T fallback)
    {
        if (queue.empty())
            return fallback;
        auto value = queue.front();
        queue.pop_front();
        return value;
    }
};

// The editor shown over a window of the test, with its own data folders and scripted prompts.
class ThemeEditorTest : public gui_test::SharedLookAndFeelTest
{
protected:
    void SetUp() override
    {
        SharedLookAndFeelTest::SetUp();
        ASSERT_TRUE(sandbox.Create("themeeditor"));
        SetThemeFileServices({ {}, [this](const juce::String& title, const juce::String& message) {
                                  prompts->asked.add("file message: " + title + " | " + message);
                              } });
        Scheme().ResetToDefaults(false);
        Scheme().Rebuild();

        owner = gui_test::MakeTopLevel({ 10, 10, 300, 200 });
        gui_test::ShowOnDesktop(*owner);
        ThemeEditorWindow::Show(owner->getPeer()->getNativeHandle());
        editor = ThemeEditorWindow::GetCurrent();
        ASSERT_NE(editor, nullptr);
        window = dynamic_cast<pz::View::Dialog*>(editor->getTopLevelComponent());
        ASSERT_NE(window, nullptr);
        gui_test::Pump();
    }

    void TearDown() override
    {
        if (ThemeEditorWindow::GetCurrent() != nullptr)
        {
            editor->SetDirty(false);
            window->closeButtonPressed();
            gui_test::PumpUntil([] { return ThemeEditorWindow::GetCurrent() == nullptr; });
        }
        owner.reset();
        Scheme().ResetToDefaults(false);
        SetThemeFileServices({});
        sandbox.Restore();
        SharedLookAndFeelTest::TearDown();
    }

    static ColorScheme& Scheme() { return ColorScheme::GetInstance(); }

    // A theme file with an edited palette colour, written by a scheme of its own.
    juce::File WriteTheme(const juce::String& name, juce::Colour colour = edited)
    {
        ColorScheme scheme;
        scheme.SetPaletteColour(paletteId, colour, false);
        scheme.Rebuild();
        const auto file = work.getChildFile(name);
        EXPECT_TRUE(scheme.SaveToFile(file.getFullPathName()));
        return file;
    }

    void Edit(juce::Colour colour = edited)
    {
        Scheme().SetPaletteColour(paletteId, colour, true);
        editor->ApplyChanges();
    }

    juce::Colour Current() const { return Scheme().GetPaletteColour(paletteId); }
    static juce::Colour Default()
    {
        ColorScheme fresh;
        return fresh.GetPaletteColour(paletteId);
    }
    // Every colour a theme file would carry.
    static juce::String Colours()
    {
        return juce::JSON::toString(Scheme().BuildPaletteEntries()) + juce::JSON::toString(Scheme().BuildOverrideEntries());
    }

    // Finds a menu item by its text; null when absent.
    static const juce::PopupMenu::Item* FindItem(const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();
        return nullptr;
    }

    juce::PopupMenu Menu(int index) { return editor->GetMenuBarModel().getMenuForIndex(index, {}); }

    void Run(int menuIndex, const juce::String& text)
    {
        const auto menu = Menu(menuIndex);
        const auto* item = FindItem(menu, text);
        ASSERT_NE(item, nullptr) << text;
        ASSERT_TRUE(item->action != nullptr) << text;
        item->action();
    }

    std::shared_ptr<ScriptedPrompts> prompts = std::make_shared<ScriptedPrompts>();
    pryx::ScopedUserPrompts scopedPrompts { prompts };
    theme_test::DataFolderSandbox sandbox;
    juce::File& root = sandbox.root;
    juce::File& work = sandbox.work;
    std::unique_ptr<juce::Component> owner;
    ThemeEditorWindow* editor = nullptr;
    pz::View::Dialog* window = nullptr;
};

TEST_F(ThemeEditorTest, OpensWithTitleSizeLimitsMenusAndPanels)
{
    EXPECT_EQ(window->getName(), "Quarlon Theme Editor - [Untitled Theme]");
    EXPECT_EQ(editor->getWidth(), 650);
    EXPECT_EQ(editor->getHeight(), 700);
    auto* limits = window->getConstrainer();
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(limits->getMinimumWidth(), 600);
    EXPECT_EQ(limits->getMinimumHeight(), 320);
    EXPECT_EQ(limits->getMaximumWidth(), 1000);
    EXPECT_EQ(limits->getMaximumHeight(), 1000);
    EXPECT_TRUE(window->isCurrentlyModal());

    EXPECT_EQ(editor->GetMenuBar().getBounds(), juce::Rectangle<int>(0, 0, 650, 25));
    EXPECT_EQ(editor->GetMenuBarModel().getMenuBarNames(), juce::StringArray({ "File", "Edit", "Options" }));
    auto* content = editor->GetContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getBounds(), juce::Rectangle<int>(0, 25, 650, 675));
    const auto& panels = content->GetPanels();
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0]->GetTitle(), "Theme");
    EXPECT_FALSE(panels[0]->IsCollapsible());
    EXPECT_EQ(panels[1]->GetTitle(), "Overrides");
    // The theme panel keeps its natural height; the overrides panel takes the rest.
    EXPECT_EQ(panels[0]->getHeight(), panels[0]->GetDesiredHeight());
    EXPECT_EQ(panels[1]->getBottom(), content->getHeight());

    // A window shorter than the menu bar keeps only what fits.
    editor->setSize(650, 20);
    EXPECT_EQ(editor->GetMenuBar().getHeight(), 20);
}

TEST_F(ThemeEditorTest, MenusFollowTheThemeState)
{
    const auto file = Menu(0);
    EXPECT_FALSE(FindItem(file, "Revert")->isEnabled);
    for (const auto* text : { "New", "Open...", "Save", "Save As...", "Exit" })
        EXPECT_TRUE(FindItem(file, text)->isEnabled) << text;
    // Colour edits are not undoable actions: Undo and Redo have nothing to act on.
    Edit();
    EXPECT_TRUE(FindItem(Menu(0), "Revert")->isEnabled);
    EXPECT_FALSE(FindItem(Menu(1), "Undo")->isEnabled);
    EXPECT_FALSE(FindItem(Menu(1), "Redo")->isEnabled);
    EXPECT_EQ(Menu(3).getNumItems(), 0);
}

TEST_F(ThemeEditorTest, ShowButtonBackgroundsTogglesAppliesAndMarksDirty)
{
    const bool before = Scheme().GetSettings().GetShowButtonBackgrounds();
    EXPECT_EQ(FindItem(Menu(2), "Show Button Backgrounds")->isTicked, before);
    Run(2, "Show Button Backgrounds");
    EXPECT_EQ(Scheme().GetSettings().GetShowButtonBackgrounds(), !before);
    EXPECT_EQ(FindItem(Menu(2), "Show Button Backgrounds")->isTicked, !before);
    EXPECT_TRUE(editor->IsDirty());
    EXPECT_EQ(window->getName(), "Quarlon Theme Editor - [Untitled Theme]*");
    // The application's look and feel took the rebuilt theme; the editor's own did not move.
    EXPECT_NE(&editor->GetEditorLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    EXPECT_TRUE(prompts->asked.isEmpty());
}

TEST_F(ThemeEditorTest, SaveAsWritesAThemeTheReaderAccepts)
{
    Edit();
    const auto target = work.getChildFile("Mine.QMTheme");
    prompts->files.push_back(target);
    Run(0, "Save As...");
    EXPECT_EQ(prompts->asked, juce::StringArray({ "save: Save Theme As | *.QMTheme" }));
    ColorScheme reread;
    EXPECT_EQ(reread.ReadThemeFile(target.getFullPathName()), ThemeFileAccepted);
    EXPECT_EQ(reread.GetPaletteColour(paletteId), edited);
    EXPECT_FALSE(editor->IsDirty());
    EXPECT_EQ(window->getName(), "Quarlon Theme Editor - Mine");
}

// Save writes in place only to an existing file outside the built-in folder; else it asks.
TEST_F(ThemeEditorTest, SaveAsksForAFileUnlessTheThemeHasAWritableOne)
{
    // Never saved: straight to the Save As dialog, cancelled.
    Edit();
    EXPECT_FALSE(editor->Save());
    EXPECT_EQ(prompts->asked, juce::StringArray({ "save: Save Theme As | *.QMTheme" }));

    // A built-in theme is never overwritten in place.
    const auto builtIn = ColorScheme::GetBuiltInThemesFolder().getChildFile("Stock.QMTheme");
    ASSERT_TRUE(builtIn.getParentDirectory().createDirectory());
    ASSERT_TRUE(WriteTheme("Stock.QMTheme").copyFileTo(builtIn));
    const auto builtInBytes = builtIn.loadFileAsString();
    ASSERT_TRUE(Scheme().LoadFromFile(builtIn.getFullPathName()));
    Edit(juce::Colour(0xFF334455u));
    prompts->asked.clear();
    const auto copy = work.getChildFile("Copy.QMTheme");
    prompts->files.push_back(copy);
    EXPECT_TRUE(editor->Save());
    EXPECT_EQ(prompts->asked, juce::StringArray({ "save: Save Theme As | *.QMTheme" }));
    EXPECT_EQ(builtIn.loadFileAsString(), builtInBytes);
    EXPECT_TRUE(copy.existsAsFile());

    // Now the theme has its own file: saved in place without a question.
    Edit(juce::Colour(0xFF556677u));
    prompts->asked.clear();
    EXPECT_TRUE(editor->Save());
    EXPECT_TRUE(prompts->asked.isEmpty());
    ColorScheme reread;
    ASSERT_EQ(reread.ReadThemeFile(copy.getFullPathName()), ThemeFileAccepted);
    EXPECT_EQ(reread.GetPaletteColour(paletteId), juce::Colour(0xFF556677u));
}

TEST_F(ThemeEditorTest, OpenOfABadDigestShowsInvalidFileAndChangesNothing)
{
    const auto file = WriteTheme("Broken.QMTheme");
    file.replaceWithText(file.loadFileAsString().replace("ff00aa11", "ff00aa12"));
    const auto before = Current();
    prompts->files.push_back(file);
    EXPECT_FALSE(editor->Open());
    EXPECT_EQ(prompts->asked, juce::StringArray({ "open: Open Theme | *.QMTheme",
                                                  "message: Invalid File | The theme file could not be opened." }));
    EXPECT_EQ(Current(), before);
    EXPECT_FALSE(Scheme().HasFile());
    EXPECT_EQ(window->getName(), "Quarlon Theme Editor - [Untitled Theme]");
}

// Every operation that would drop unsaved edits asks first; the answers and a failing save decide.
struct GuardCase
{
    const char* name;
    const char* operation; // "New", "Open", "Close"
    bool dirty;
    Answer answer;
    bool saveTargetChosen; // the Save As dialog of a Yes answer gets a file
    bool expectProceeds;
    bool expectEditKept;   // the edited colour is still the current one afterwards
};

class ThemeEditorGuards : public ThemeEditorTest, public testing::WithParamInterface<GuardCase>
{
};

TEST_P(ThemeEditorGuards, UnsavedEditsAreAskedForBeforeTheyAreDropped)
{
    const auto& c = GetParam();
    const auto other = WriteTheme("Other.QMTheme", juce::Colour(0xFF778899u));
    const auto saved = work.getChildFile("Saved.QMTheme");
    if (c.dirty)
        Edit();
    const auto edit = Current();
    if (c.dirty)
        prompts->yesNoCancel.push_back(c.answer);
    if (c.answer == Answer::Yes && c.saveTargetChosen)
        prompts->files.push_back(saved);
    if (juce::String(c.operation) == "Open")
        prompts->files.push_back(other);

    bool proceeded = false;
    if (juce::String(c.operation) == "New")
    {
        editor->New();
        proceeded = !editor->IsDirty() && !Scheme().HasFile() && Current() == Default();
        proceeded = proceeded && (!c.dirty || Current() != edit);
    }
    else if (juce::String(c.operation) == "Open")
        proceeded = editor->Open();
    else
        proceeded = editor->CanClose();

    EXPECT_EQ(proceeded, c.expectProceeds);
    if (c.dirty)
        EXPECT_EQ(prompts->asked[0], "ask: Quarlon Theme Editor | Save changes to [Untitled Theme]?");
    else
        EXPECT_FALSE(prompts->asked.joinIntoString("\n").contains("ask:"));
    EXPECT_EQ(Current() == edit, c.expectEditKept);
    if (c.answer == Answer::Yes && c.saveTargetChosen)
    {
        ColorScheme reread;
        ASSERT_EQ(reread.ReadThemeFile(saved.getFullPathName()), ThemeFileAccepted);
        EXPECT_EQ(reread.GetPaletteColour(paletteId), edit);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Operations, ThemeEditorGuards,
    testing::Values(GuardCase { "NewClean", "New", false, Answer::No, false, true, true },
                    GuardCase { "NewDiscard", "New", true, Answer::No, false, true, false },
                    GuardCase { "NewCancel", "New", true, Answer::Cancel, false, false, true },
                    GuardCase { "NewSaveFails", "New", true, Answer::Yes, false, false, true },
                    GuardCase { "NewSaved", "New", true, Answer::Yes, true, true, false },
                    GuardCase { "OpenClean", "Open", false, Answer::No, false, true, false },
                    GuardCase { "OpenDiscard", "Open", true, Answer::No, false, true, false },
                    GuardCase { "OpenCancel", "Open", true, Answer::Cancel, false, false, true },
                    GuardCase { "OpenSaveFails", "Open", true, Answer::Yes, false, false, true },
                    GuardCase { "OpenSaved", "Open", true, Answer::Yes, true, true, false },
                    GuardCase { "CloseClean", "Close", false, Answer::No, false, true, true },
                    // No: the application goes back to the last saved theme (here the defaults).
                    GuardCase { "CloseDiscardReverts", "Close", true, Answer::No, false, true, false },
                    GuardCase { "CloseCancelKeepsWindow", "Close", true, Answer::Cancel, false, false, true },
                    GuardCase { "CloseSaveFailsKeepsWindow", "Close", true, Answer::Yes, false, false, true },
                    GuardCase { "CloseSaved", "Close", true, Answer::Yes, true, true, true }),
    [](const testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

TEST_F(ThemeEditorTest, ClosingWithCancelKeepsTheWindowAndNoRevertsToTheSavedTheme)
{
    const auto file = WriteTheme("Kept.QMTheme");
    const auto bytes = file.loadFileAsString();
    ASSERT_TRUE(Scheme().LoadFromFile(file.getFullPathName()));
    Edit(juce::Colour(0xFF101010u));
    EXPECT_EQ(window->getName(), "Quarlon Theme Editor - Kept*");

    prompts->yesNoCancel = { Answer::Cancel };
    window->closeButtonPressed();
    gui_test::Pump();
    ASSERT_EQ(ThemeEditorWindow::GetCurrent(), editor);
    EXPECT_EQ(prompts->asked, juce::StringArray({ "ask: Quarlon Theme Editor | Save changes to Kept?" }));

    prompts->yesNoCancel = { Answer::No };
    Run(0, "Exit");
    EXPECT_TRUE(gui_test::PumpUntil([] { return ThemeEditorWindow::GetCurrent() == nullptr; }));
    EXPECT_EQ(Current(), edited);
    EXPECT_EQ(file.loadFileAsString(), bytes);
}

TEST_F(ThemeEditorTest, RevertAsksOnlyWhileDirty)
{
    const auto file = WriteTheme("Back.QMTheme");
    ASSERT_TRUE(Scheme().LoadFromFile(file.getFullPathName()));
    editor->Revert();
    EXPECT_TRUE(prompts->asked.isEmpty());

    Edit(juce::Colour(0xFF202020u));
    prompts->yesNo = { false };
    editor->Revert();
    EXPECT_EQ(Current(), juce::Colour(0xFF202020u));
    prompts->yesNo = { true };
    editor->Revert();
    EXPECT_EQ(Current(), edited);
    EXPECT_FALSE(editor->IsDirty());
    EXPECT_EQ(prompts->asked[0], "confirm: Quarlon Theme Editor | Discard unsaved changes to Back?");

    // A theme whose file is gone reverts to the defaults.
    Edit(juce::Colour(0xFF303030u));
    ASSERT_TRUE(file.deleteFile());
    prompts->yesNo = { true };
    editor->Revert();
    EXPECT_FALSE(Scheme().HasFile());
    EXPECT_FALSE(editor->IsDirty());
    EXPECT_EQ(Current(), Default());
}

TEST_F(ThemeEditorTest, TreePasteReachesTheRootAndChangesNothing)
{
    auto* overrides = dynamic_cast<ThemeEditor::OverridesPanelContent*>(
        editor->GetContent()->GetPanels()[1]->GetContentComponent());
    ASSERT_NE(overrides, nullptr);
    auto& tree = overrides->GetTree();
    juce::SystemClipboard::copyTextToClipboard("ff123456");
    const auto colours = Colours();
    EXPECT_TRUE(tree.keyPressed(juce::KeyPress('v', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE(tree.keyPressed(juce::KeyPress('c', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE(tree.keyPressed(juce::KeyPress('v', juce::ModifierKeys(), 0)));
    EXPECT_FALSE(editor->IsDirty());
    EXPECT_EQ(Colours(), colours);
}

TEST_F(ThemeEditorTest, TreeReportsItsSelectionOnceAndNothingWithoutARow)
{
    auto* overrides = dynamic_cast<ThemeEditor::OverridesPanelContent*>(
        editor->GetContent()->GetPanels()[1]->GetContentComponent());
    ASSERT_NE(overrides, nullptr);
    auto& tree = overrides->GetTree();
    // The row flagged to start selected is reported without any user action.
    ASSERT_NE(tree.GetSelectedItem(), nullptr);
    EXPECT_TRUE(tree.GetSelectedItem()->HasFlags(ThemeEditor::ThemeItem::InitiallySelectedFlag));

    std::vector<ThemeEditor::ThemeItem*> reported;
    tree.SetSelectionCallback([&reported](ThemeEditor::ThemeItem* item) { reported.push_back(item); });
    auto* rows = tree.GetRootRow();
    ASSERT_GE(rows->getNumSubItems(), 2);
    rows->getSubItem(0)->setSelected(true, true);
    rows->getSubItem(1)->setSelected(true, true);
    gui_test::Pump();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], &static_cast<ThemeEditor::ThemeEditorTreeViewItem*>(rows->getSubItem(1))->GetThemeItem());

    reported.clear();
    tree.GetTree().clearSelectedItems();
    gui_test::Pump();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], nullptr);
}

TEST_F(ThemeEditorTest, TopLevelOfTheTreeSkipsHiddenGroups)
{
    auto* overrides = dynamic_cast<ThemeEditor::OverridesPanelContent*>(
        editor->GetContent()->GetPanels()[1]->GetContentComponent());
    ASSERT_NE(overrides, nullptr);
    auto* rows = overrides->GetTree().GetRootRow();
    auto& group = rows->GetThemeItem();
    int listed = 0;
    for (auto& child : group.GetChildren())
        if (!child->HasFlags(ThemeEditor::ThemeItem::HiddenGroupFlag))
        {
            ASSERT_LT(listed, rows->getNumSubItems());
            EXPECT_EQ(&static_cast<ThemeEditor::ThemeEditorTreeViewItem*>(rows->getSubItem(listed))->GetThemeItem(),
                      child.get());
            ++listed;
        }
    EXPECT_EQ(listed, rows->getNumSubItems());
}

TEST_F(ThemeEditorTest, ScreenshotsBeforeAndAfterAColourChange)
{
    gui_test::PumpUntil([] { return false; }, 300);
    const auto before = editor->createComponentSnapshot(editor->getLocalBounds());
    EXPECT_TRUE(gui_test::WritePng(before, juce::File("/tmp/theme-editor-before.png")));
    Edit(juce::Colour(0xFFE02020u));
    gui_test::Pump(100);
    const auto after = editor->createComponentSnapshot(editor->getLocalBounds());
    EXPECT_TRUE(gui_test::WritePng(after, juce::File("/tmp/theme-editor-after.png")));
    EXPECT_EQ(window->getName(), "Quarlon Theme Editor - [Untitled Theme]*");
    // The editor's chrome keeps its own colours whatever the theme: the menu bar row is unchanged.
    EXPECT_EQ(before.getPixelAt(640, 12), after.getPixelAt(640, 12));
}
} // namespace pryx::test::theme_editor
