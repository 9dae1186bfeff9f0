// Menu entries as the user meets them: a title row that is taller and cannot be chosen, texts on
// separators, icons the menu owns, custom items named after their component, separator rules.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/ColorPickerComponent.h"
#include "PryxShared/View/Components/PopupMenu.h"

#include <functional>
#include <string>
#include <vector>

namespace pryx::test::popup_menu
{
using pz::View::AddMenuCustomItem;
using pz::View::AddMenuItem;
using pz::View::AddMenuSectionHeader;
using pz::View::AddMenuSeparator;
using pz::View::AddMenuTitle;

std::vector<const juce::PopupMenu::Item*> Items(const juce::PopupMenu& menu)
{
    std::vector<const juce::PopupMenu::Item*> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.push_back(&it.getItem());
    return items;
}

std::shared_ptr<juce::Drawable> SquareIcon(juce::Colour colour)
{
    auto icon = std::make_shared<juce::DrawablePath>();
    juce::Path square;
    square.addRectangle(0.0f, 0.0f, 16.0f, 16.0f);
    icon->setPath(square);
    icon->setFill(colour);
    return icon;
}

// The menu window a shown menu puts on the desktop.
juce::Component* FindMenuWindow(const juce::Component* besides)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i); c != besides && c->isShowing() && c->getNumChildComponents() > 0)
            return c;
    return nullptr;
}

// A press the menu sees: like the X11 peer, it sets the current modifiers, which the menu polls.
void Press(gui_test::Pointer& pointer, juce::Point<float> at)
{
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    pointer.Down(at);
    gui_test::Pump(150);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    pointer.Up(at);
}

class PopupMenuEntries : public gui_test::SharedLookAndFeelTest
{
protected:
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        gui_test::SharedLookAndFeelTest::TearDown();
    }

    // Shows the menu below the window's top-left corner and returns its window.
    juce::Component* Show(juce::PopupMenu& menu, std::function<void(int)> chosen = [](int) {})
    {
        gui_test::ShowOnDesktop(*window);
        // A menu closes itself when no window of the program has the focus.
        window->setWantsKeyboardFocus(true);
        window->grabKeyboardFocus();
        gui_test::PumpUntil([&] { return window->hasKeyboardFocus(false); }, 1000);
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(window.get()), std::move(chosen));
        juce::Component* menuWindow = nullptr;
        gui_test::PumpUntil([&] { return (menuWindow = FindMenuWindow(window.get())) != nullptr; });
        return menuWindow;
    }

    std::unique_ptr<juce::Component> window = gui_test::MakeTopLevel({ 40, 40, 120, 20 });
};

TEST_F(PopupMenuEntries, TitleRowIsFourPixelsTallerThanAPlainItemAndCannotBeChosen)
{
    juce::PopupMenu menu;
    AddMenuTitle(menu, L"Track Colour");
    AddMenuItem(menu, 7, L"Track Colour", L"", true, false, nullptr);

    const auto items = Items(menu);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->text, "Track Colour");
    EXPECT_EQ(items[0]->itemID, 0);
    ASSERT_NE(items[0]->customComponent, nullptr);
    EXPECT_EQ(items[0]->customComponent->getName(), "Track Colour");
    EXPECT_FALSE(items[0]->customComponent->isTriggeredAutomatically());
    EXPECT_EQ(menu.getNumItems(), 2);

    auto* menuWindow = Show(menu);
    ASSERT_NE(menuWindow, nullptr);
    ASSERT_EQ(menuWindow->getNumChildComponents(), 2);
    auto* titleRow = menuWindow->getChildComponent(0);
    auto* plainRow = menuWindow->getChildComponent(1);
    EXPECT_EQ(titleRow->getHeight(), plainRow->getHeight() + 4);
    // The framework would have put its own header in place of the title item.
    EXPECT_EQ(titleRow->getChildComponent(0), items[0]->customComponent.get());
}

TEST_F(PopupMenuEntries, ClickingTheTitleKeepsTheMenuOpenAndAnItemChoosesIt)
{
    juce::PopupMenu menu;
    AddMenuTitle(menu, L"Section");
    AddMenuItem(menu, 42, L"Rename", L"F2", true, false, nullptr);
    int chosen = -1;
    juce::Component::SafePointer<juce::Component> menuWindow = Show(menu, [&](int result) { chosen = result; });
    ASSERT_NE(menuWindow, nullptr);
    gui_test::Pump(300); // the menu ignores releases in its first 250 ms
    ASSERT_NE(menuWindow, nullptr) << "the menu closed by itself";

    gui_test::Pointer pointer(*menuWindow);
    auto centreOf = [&](int row) { return menuWindow->getChildComponent(row)->getBounds().getCentre().toFloat(); };
    pointer.Move(centreOf(0));
    gui_test::Pump(150);
    Press(pointer, centreOf(0));
    gui_test::Pump(150);
    EXPECT_EQ(chosen, -1);
    ASSERT_NE(menuWindow, nullptr);

    pointer.Move(centreOf(1));
    gui_test::Pump(150);
    Press(pointer, centreOf(1));
    EXPECT_TRUE(gui_test::PumpUntil([&] { return chosen != -1; }));
    EXPECT_EQ(chosen, 42);
}

TEST(PopupMenuEntriesData, SectionHeaderIsASeparatorCarryingItsText)
{
    juce::PopupMenu menu;
    AddMenuItem(menu, 1, L"Cut", L"Ctrl+X", true, false, nullptr);
    AddMenuSectionHeader(menu, L"Lyrics \u00e9");
    AddMenuItem(menu, 2, L"Paste", L"Ctrl+V", false, true, nullptr);

    const auto items = Items(menu);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[1]->isSeparator);
    EXPECT_FALSE(items[1]->isSectionHeader);
    EXPECT_EQ(items[1]->text, juce::String(juce::CharPointer_UTF8("Lyrics \xc3\xa9")));
    EXPECT_EQ(items[1]->itemID, 0);
    EXPECT_EQ(menu.getNumItems(), 2);

    EXPECT_EQ(items[2]->shortcutKeyDescription, "Ctrl+V");
    EXPECT_FALSE(items[2]->isEnabled);
    EXPECT_TRUE(items[2]->isTicked);
    EXPECT_EQ(items[2]->image, nullptr);
}

TEST(PopupMenuEntriesData, AnItemKeepsItsOwnCopyOfTheIcon)
{
    const auto red = juce::Colour(0xffff0000u), blue = juce::Colour(0xff0000ffu);
    auto icon = SquareIcon(red);
    juce::PopupMenu menu;
    AddMenuItem(menu, 5, L"Delete", L"Del", true, false, icon);

    icon->replaceColour(red, blue);
    const auto items = Items(menu);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_NE(items[0]->image, nullptr);
    EXPECT_NE(items[0]->image.get(), icon.get());
    EXPECT_TRUE(items[0]->image->replaceColour(red, red)) << "the menu's icon followed the shared one";
    EXPECT_FALSE(items[0]->image->replaceColour(blue, blue));
}

TEST(PopupMenuEntriesData, CustomItemIsTitledWithItsComponentsName)
{
    auto picker = std::make_unique<pz::View::Components::ColorPickerComponent>(std::vector<uint32_t> { 0xff112233u },
                                                                               [](juce::Colour) {});
    picker->setName("Colour");
    auto* raw = picker.get();
    juce::PopupMenu menu;
    AddMenuCustomItem(menu, 900, std::move(picker));

    const auto items = Items(menu);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->text, "Colour");
    EXPECT_EQ(items[0]->itemID, 900);
    EXPECT_EQ(items[0]->customComponent.get(), raw);
    EXPECT_EQ(items[0]->subMenu, nullptr);
}

struct SeparatorCase
{
    const char* name;
    std::function<void(juce::PopupMenu&)> build;
    std::string expected; // one letter per entry: i item, s separator, h separator with text
};

class SeparatorRules : public testing::TestWithParam<SeparatorCase>
{
};

TEST_P(SeparatorRules, AddAtMostOneSeparatorAndNoneAtTheStart)
{
    juce::PopupMenu menu;
    GetParam().build(menu);
    std::string shape;
    for (const auto* item : Items(menu))
        shape += item->isSeparator ? (item->text.isEmpty() ? 's' : 'h') : 'i';
    EXPECT_EQ(shape, GetParam().expected);
}

void Item(juce::PopupMenu& menu)
{
    AddMenuItem(menu, 1, L"Item", L"", true, false, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    PopupMenu, SeparatorRules,
    testing::Values(SeparatorCase { "EmptyMenu", [](juce::PopupMenu& m) { AddMenuSeparator(m); }, "" },
                    SeparatorCase { "TwiceInARow",
                                    [](juce::PopupMenu& m) {
                                        Item(m);
                                        AddMenuSeparator(m);
                                        AddMenuSeparator(m);
                                        Item(m);
                                    },
                                    "isi" },
                    SeparatorCase { "AfterATextSeparator",
                                    [](juce::PopupMenu& m) {
                                        Item(m);
                                        AddMenuSectionHeader(m, L"Edit");
                                        AddMenuSeparator(m);
                                    },
                                    "ih" },
                    SeparatorCase { "TextSeparatorOnAnEmptyMenu",
                                    [](juce::PopupMenu& m) { AddMenuSectionHeader(m, L"Edit"); }, "h" },
                    SeparatorCase { "AtTheEnd",
                                    [](juce::PopupMenu& m) {
                                        Item(m);
                                        AddMenuSeparator(m);
                                    },
                                    "is" }),
    [](const testing::TestParamInfo<SeparatorCase>& info) { return std::string(info.param.name); });

// Writes what the user sees of a full context menu when PRYX_SCREENSHOT_DIR is set.
TEST_F(PopupMenuEntries, FullMenuScreenshot)
{
    juce::PopupMenu menu;
    AddMenuTitle(menu, L"Lyric Line");
    AddMenuItem(menu, 1, L"Cut", L"Ctrl+X", true, false, SquareIcon(juce::Colour(0xff3080ffu)));
    AddMenuItem(menu, 2, L"Copy", L"Ctrl+C", true, false, nullptr);
    AddMenuItem(menu, 3, L"Paste", L"Ctrl+V", false, false, nullptr);
    AddMenuSeparator(menu);
    AddMenuItem(menu, 4, L"Follow Tempo", L"", true, true, nullptr);
    AddMenuSectionHeader(menu, L"Colour");
    auto picker = std::make_unique<pz::View::Components::ColorPickerComponent>(
        std::vector<uint32_t> { 0xffe53935u, 0xfffb8c00u, 0xfffdd835u, 0xff43a047u, 0xff00acc1u, 0xff1e88e5u,
                                0xff5e35b1u, 0xffd81b60u, 0xff6d4c41u, 0xff757575u, 0xffef9a9au, 0xffffcc80u,
                                0xfffff59du, 0xffa5d6a7u, 0xff80deeau, 0xff90caf9u, 0xffb39ddbu, 0xfff48fb1u },
        [](juce::Colour) {}, 0xff43a047u);
    picker->setName("Colour");
    AddMenuCustomItem(menu, 10, std::move(picker));

    auto* menuWindow = Show(menu);
    ASSERT_NE(menuWindow, nullptr);
    gui_test::Pump(100);
    const auto dir = juce::SystemStats::getEnvironmentVariable("PRYX_SCREENSHOT_DIR", {});
    if (dir.isEmpty())
        return;
    const auto image = menuWindow->createComponentSnapshot(menuWindow->getLocalBounds());
    ASSERT_TRUE(gui_test::WritePng(image, juce::File(dir).getChildFile("popup-menu.png")));
}
} // namespace pryx::test::popup_menu
