// The theme editor's colour cells, group grids and inspector as the editor's panels use them:
// grid sizes and column breaks, warnings and reset, a click opening the colour selector in a
// call-out box whose drags change the live theme, a double click that only highlights, and the
// items' context menu actions.
#include "GuiTestSupport.h"
#include "ThemeTestSupport.h"

#include "PryxShared/View/Components/ColourSelector.h"
#include "PryxShared/View/Presentation/Themes/ColorScheme.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/IThemeEditor.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItemColor.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItemColorGroup.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItemInspector.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace pryx::test::theme_cells
{
using namespace pz::View::Presentation::Themes;
using namespace pz::View::Presentation::Themes::ThemeEditor;
using pz::View::Components::ColourSelector;

// Stands in for the editor window: applies to the shared look and feel as the editor does.
class FakeEditor : public IThemeEditor
{
public:
    explicit FakeEditor(pz::View::Presentation::LookAndFeel& shared) : sharedLook(shared) { SetCurrent(this); }
    ~FakeEditor() { SetCurrent(nullptr); }

    ColorScheme& GetColorScheme() override { return ColorScheme::GetInstance(); }
    RootThemeItem* GetRootItem() override { return dynamic_cast<RootThemeItem*>(&ColorScheme::GetRootItem()); }
    void New() override {}
    bool Open() override { return false; }
    bool Save() override { return false; }
    bool SaveAs() override { return false; }
    void ApplyChanges() override
    {
        ++applied;
        ColorScheme::GetInstance().Rebuild();
        sharedLook.ApplyTheme();
    }
    void Revert() override {}
    std::string GetItemPath(const ThemeItem& item) override { return ThemeItem::GetPath(item); }
    void ResetItem(ThemeItem& item) override
    {
        ++resets;
        if (item.Reset())
            ApplyChanges();
    }
    juce::LookAndFeel& GetEditorLookAndFeel() override { return editorLook; }
    juce::UndoManager* GetUndoManager() override { return &undo; }

    int applied = 0;
    int resets = 0;
    juce::LookAndFeel_V4 editorLook;
    juce::UndoManager undo;

private:
    pz::View::Presentation::LookAndFeel& sharedLook;
};

std::unique_ptr<ThemeItem> Leaf(uint64_t flags = 0, int32_t id = 10000)
{
    return std::make_unique<PaletteThemeItem>(id, "Cell", "", flags);
}

std::unique_ptr<ThemeItem> Group(std::string name, uint64_t flags, std::vector<std::unique_ptr<ThemeItem>> children)
{
    return std::make_unique<GroupThemeItem>(std::move(name), "", flags, std::move(children));
}

template <typename... Items>
std::vector<std::unique_ptr<ThemeItem>> List(Items... items)
{
    std::vector<std::unique_ptr<ThemeItem>> list;
    (list.push_back(std::move(items)), ...);
    return list;
}

constexpr uint64_t kBreak = ThemeItem::ColumnBreakFlag;

juce::CallOutBox* FindCallOut()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*>(desktop.getComponent(i)))
            return box;
    return nullptr;
}

ColourSelector* FindSelector(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* selector = dynamic_cast<ColourSelector*>(child))
            return selector;
        if (auto* found = FindSelector(*child))
            return found;
    }
    return nullptr;
}

class ThemeCells : public gui_test::SharedLookAndFeelTest
{
protected:
    void SetUp() override
    {
        gui_test::SharedLookAndFeelTest::SetUp();
        ColorScheme::GetRootItem();
        ColorScheme::GetInstance().ResetToDefaults(false);
        ColorScheme::GetInstance().GetSettings().SetShowButtonBackgrounds(false);
        editor = std::make_unique<FakeEditor>(lookAndFeel);
    }
    void TearDown() override
    {
        if (auto* box = FindCallOut())
            box->dismiss();
        gui_test::PumpUntil([] { return FindCallOut() == nullptr; });
        juce::PopupMenu::dismissAllActiveMenus();
        editor.reset();
        ColorScheme::GetInstance().ResetToDefaults(false);
        gui_test::SharedLookAndFeelTest::TearDown();
    }

    // The cell on a desktop window of its own size.
    static std::unique_ptr<juce::Component> ShowCell(ThemeItemColor& cell)
    {
        auto window = gui_test::MakeTopLevel({ 30, 30, 120, 80 });
        cell.setBounds(0, 0, 120, 80);
        window->addAndMakeVisible(cell);
        gui_test::ShowOnDesktop(*window);
        return window;
    }

    std::unique_ptr<FakeEditor> editor;
};

//==============================================================================
struct GridCase
{
    const char* name;
    std::function<std::unique_ptr<ThemeItem>()> make;
    int columns, rows, span, width, height;
    int topLevelColumns; // after the group lays itself out as a top-level grid
};

class GroupGrid : public ThemeCells, public testing::WithParamInterface<GridCase>
{
};

TEST_P(GroupGrid, ColumnsRowsAndPreferredSize)
{
    const auto& c = GetParam();
    const auto tree = c.make();
    ThemeItemColorGroup group(*tree);
    EXPECT_EQ(group.GetColumnCount(), c.columns);
    EXPECT_EQ(group.GetRowCount(), c.rows);
    EXPECT_EQ(group.GetColumnSpan(), c.span);
    EXPECT_EQ(group.GetPreferredWidth(), c.width);
    EXPECT_EQ(group.GetPreferredHeight(), c.height);
    EXPECT_EQ(group.GetMinimumHeight(), group.HasTitle() ? 30 : 10);

    group.setSize(group.GetPreferredWidth(), group.GetPreferredHeight());
    EXPECT_EQ(group.GetColumnCount(), c.topLevelColumns);
}

INSTANTIATE_TEST_SUITE_P(
    ThemeCells, GroupGrid,
    testing::Values(
        // One column of three: 110 + 10 is below the 300 minimum; 3 x 10 + 3 x 80.
        GridCase { "ThreeItems", [] { return Group("", 0, List(Leaf(), Leaf(), Leaf())); }, 1, 3, 1, 300, 270, 4 },
        GridCase { "TitleRow", [] { return Group("Buttons", 0, List(Leaf(), Leaf(), Leaf())); }, 1, 3, 1, 300, 290, 4 },
        GridCase { "TwoColumnBreaks",
                   [] { return Group("", 0, List(Leaf(), Leaf(kBreak), Leaf(), Leaf(kBreak), Leaf())); }, 3, 2, 3,
                   380, 180, 4 },
        GridCase { "LeadingBreakMakesNoEmptyColumn", [] { return Group("", 0, List(Leaf(kBreak), Leaf())); }, 1, 2, 1,
                   300, 180, 4 },
        GridCase { "DataItemsAreSkipped",
                   [] { return Group("", 0, List(Leaf(), Leaf(ThemeItem::HiddenGroupFlag | kBreak), Leaf())); }, 1, 2,
                   1, 300, 180, 4 },
        GridCase { "FiveColumnsStayFive",
                   [] { return Group("", 0, List(Leaf(), Leaf(kBreak), Leaf(kBreak), Leaf(kBreak), Leaf(kBreak))); }, 5,
                   1, 5, 640, 90, 5 },
        // A nested grid of span 3 (title 20 + 10 + 80 = 110) raises its row and its column's span.
        GridCase { "NestedGroupSpansItsColumns",
                   [] {
                       return Group("", 0, List(Group("N", 0, List(Leaf(), Leaf(kBreak), Leaf(kBreak))), Leaf()));
                   },
                   1, 2, 3, 380, 210, 4 }),
    [](const testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

TEST_F(ThemeCells, SmallTopLevelGridsUseFourColumnsAndSiblingGridsLineUp)
{
    const auto tree = Group("", 0, List(Leaf(), Leaf(), Leaf()));
    ThemeItemColorGroup single(*tree);
    single.setSize(450, single.GetPreferredHeight());
    const auto cells = single.GetColumn(0);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0]->getBounds(), juce::Rectangle<int>(0, 0, 105, 80));
    EXPECT_EQ(cells[2]->getBounds(), juce::Rectangle<int>(0, 180, 105, 80));

    // A grid of span 2 above one of span 1: the narrow one widens to two columns, so its cell is
    // as wide as a cell of the grid above and the columns line up.
    const auto pair = Group("", 0,
                            List(Group("A", 0, List(Leaf(), Leaf(kBreak))), Group("B", 0, List(Leaf()))));
    ThemeItemColorGroup outer(*pair);
    outer.setSize(1000, outer.GetPreferredHeight());
    auto* wide = dynamic_cast<ThemeItemColorGroup*>(outer.GetColumn(0).at(0));
    auto* narrow = dynamic_cast<ThemeItemColorGroup*>(outer.GetColumn(0).at(1));
    ASSERT_TRUE(wide != nullptr && narrow != nullptr);
    EXPECT_EQ(narrow->GetColumnCount(), 2);
    EXPECT_EQ(narrow->GetColumn(0).at(0)->getWidth(), wide->GetColumn(0).at(0)->getWidth());
    EXPECT_EQ(narrow->GetColumn(0).at(0)->getScreenX(), wide->GetColumn(0).at(0)->getScreenX());
    EXPECT_EQ(wide->GetColumn(0).at(0)->getHeight(), 80);
}

TEST_F(ThemeCells, InspectorShowsGroupsOnly)
{
    ThemeItemInspector inspector;
    inspector.setBounds(0, 0, 700, 50);
    auto* palette = ColorScheme::FindPaletteGroup();
    inspector.SetItem(palette);
    ASSERT_EQ(inspector.GetGroups().size(), 1u);
    EXPECT_EQ(inspector.getHeight(), inspector.GetGroups()[0]->GetPreferredHeight());
    EXPECT_EQ(inspector.GetGroups()[0]->getBounds(), juce::Rectangle<int>(10, 10, 680, inspector.getHeight()));

    inspector.SetItem(ColorScheme::FindThemeItem(ThemeItem::PaletteColour, 10000));
    EXPECT_TRUE(inspector.GetGroups().empty());
    EXPECT_EQ(inspector.getHeight(), 0);
    inspector.SetItem(nullptr);
    EXPECT_TRUE(inspector.GetGroups().empty());
}

//==============================================================================
struct WarningCase
{
    const char* name;
    int32_t kind, id;
    juce::uint32 colour; // 0: left unmodified
    bool showButtonBackgrounds;
    const char* warnings; // empty: no warning sign
};

class CellWarnings : public ThemeCells, public testing::WithParamInterface<WarningCase>
{
};

const char* const kTransparency = "Using transparency is not recommended. It can cause display/performance issues.";
const char* const kHidden = "This color will not be visible because the 'Show Button Backgrounds' option is off.";

TEST_P(CellWarnings, WarningSignAndResetFollowTheItem)
{
    const auto& c = GetParam();
    ColorScheme::GetInstance().GetSettings().SetShowButtonBackgrounds(c.showButtonBackgrounds);
    auto* item = ColorScheme::FindThemeItem(c.kind, c.id);
    ASSERT_NE(item, nullptr);
    if (c.colour != 0)
        item->SetColour(juce::Colour(c.colour), false);
    ThemeItemColor cell(*item);

    EXPECT_EQ(cell.GetResetButton().isVisible(), c.colour != 0);
    EXPECT_EQ(cell.GetWarningButton().isVisible(), *c.warnings != 0);
    if (*c.warnings != 0)
    {
        EXPECT_EQ(cell.GetWarningButton().getTooltip(), juce::String(c.warnings));
    }
}

INSTANTIATE_TEST_SUITE_P(
    ThemeCells, CellWarnings,
    testing::Values(WarningCase { "Unmodified", 1, 10000, 0, false, "" },
                    WarningCase { "TranslucentPalette", 1, 10000, 0xfe123456u, false, kTransparency },
                    WarningCase { "OpaquePalette", 1, 10000, 0xff123456u, false, "" },
                    WarningCase { "ButtonBackgroundWhileHidden", 2, 4011, 0xff123456u, false, kHidden },
                    WarningCase { "ButtonBackgroundShown", 2, 4011, 0xff123456u, true, "" },
                    WarningCase { "Both", 2, 4011, 0x80123456u, false,
                                  "Using transparency is not recommended. It can cause display/performance issues.\n"
                                  "This color will not be visible because the 'Show Button Backgrounds' option is off." },
                    // 4012 is the foreground of the pair: never hidden with the backgrounds.
                    WarningCase { "ButtonForeground", 2, 4012, 0xff123456u, false, "" }),
    [](const testing::TestParamInfo<WarningCase>& info) { return std::string(info.param.name); });

TEST_F(ThemeCells, OptionChangeShowsAtTheNextNotification)
{
    auto* item = ColorScheme::FindThemeItem(ThemeItem::ElementColour, 4011);
    item->SetColour(juce::Colour(0xff123456u), false);
    ThemeItemColor cell(*item);
    EXPECT_TRUE(cell.GetWarningButton().isVisible());
    ColorScheme::GetInstance().GetSettings().SetShowButtonBackgrounds(true);
    item->BroadcastChanged();
    EXPECT_FALSE(cell.GetWarningButton().isVisible());
}

TEST_F(ThemeCells, OnlyButtonsWithAnActionLightUp)
{
    auto* item = ColorScheme::FindThemeItem(ThemeItem::PaletteColour, 10000);
    item->SetColour(juce::Colour(0x80123456u), false);
    ThemeItemColor cell(*item);
    const auto window = ShowCell(cell);
    gui_test::Pointer pointer(*window);

    // Hover is checked against the real pointer, so it goes there as well.
    const auto hover = [&](const juce::Component& button) {
        juce::Desktop::setMousePosition(button.getScreenBounds().getCentre());
        pointer.Move(button.getBounds().getCentre().toFloat());
    };
    hover(cell.GetResetButton());
    EXPECT_EQ(cell.GetResetButton().GetPaintedFill().getARGB(), 0xff696969u); // 0x3d brightened by 0.3
    hover(cell.GetWarningButton());
    EXPECT_EQ(cell.GetWarningButton().GetPaintedFill().getARGB(), 0xffffff00u);
}

//==============================================================================
TEST_F(ThemeCells, ClickOpensTheSelectorWhoseDragsChangeTheLiveTheme)
{
    auto* palette = ColorScheme::FindPaletteGroup();
    ThemeItemColorGroup group(*palette);
    auto window = gui_test::MakeTopLevel({ 20, 20, group.GetPreferredWidth() + 20, group.GetPreferredHeight() + 20 });
    group.setBounds(10, 10, group.GetPreferredWidth(), group.GetPreferredHeight());
    window->addAndMakeVisible(group);
    gui_test::ShowOnDesktop(*window);
    gui_test::Pump();
    gui_test::WritePng(window->createComponentSnapshot(window->getLocalBounds()),
                       juce::File("/tmp/pryx-theme-cells-before.png"));

    auto* surface = dynamic_cast<ThemeItemColorGroup*>(group.GetColumn(0).at(0));
    ASSERT_NE(surface, nullptr);
    auto* cell = dynamic_cast<ThemeItemColor*>(surface->GetColumn(0).at(0));
    ASSERT_NE(cell, nullptr);
    auto& item = *cell->GetItem();
    const auto original = *item.GetColour();
    theme_test::HintRecorder hints(ColorScheme::GetInstance());

    gui_test::Pointer pointer(*window);
    pointer.Click(window->getLocalPoint(cell, cell->getLocalBounds().getCentre()).toFloat());
    EXPECT_EQ(FindCallOut(), nullptr); // not before the double-click time is over
    ASSERT_TRUE(gui_test::PumpUntil([] { return FindCallOut() != nullptr; }));
    auto* box = FindCallOut();
    auto* selector = FindSelector(*box);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->getBounds().getWidth(), 330);
    EXPECT_EQ(selector->getBounds().getHeight(), 440);
    EXPECT_EQ(selector->GetOptions(), ColourSelector::AllOptions);
    EXPECT_EQ(selector->GetCurrentColour(), original);
    EXPECT_EQ(&box->getLookAndFeel(), &editor->editorLook);
    EXPECT_FALSE(cell->GetResetButton().isVisible());

    // Drag across the square, within the first 200 ms of the box as well.
    gui_test::Pointer boxPointer(*box);
    const auto space = box->getLocalArea(selector, selector->GetColourSpace()->getBounds());
    boxPointer.Down({ space.getX() + 30.0f, space.getY() + 30.0f });
    boxPointer.Drag({ space.getX() + 120.0f, space.getY() + 60.0f });
    boxPointer.Drag({ space.getRight() - 20.0f, space.getY() + 40.0f });
    boxPointer.Up({ space.getRight() - 20.0f, space.getY() + 40.0f });
    gui_test::Pump();

    EXPECT_NE(*item.GetColour(), original);
    EXPECT_EQ(*item.GetColour(), selector->GetCurrentColour());
    EXPECT_TRUE(item.IsModified());
    EXPECT_TRUE(cell->GetResetButton().isVisible());
    EXPECT_NE(std::find(hints.hints.begin(), hints.hints.end(), theme_test::Hint::Modified), hints.hints.end());
    // The look is rebuilt once after the drag pauses, not once per step.
    ASSERT_TRUE(gui_test::PumpUntil([this] { return editor->applied > 0; }));
    gui_test::Pump(300);
    EXPECT_EQ(editor->applied, 1);
    EXPECT_EQ(lookAndFeel.findColour(4001), ColorScheme::GetInstance().GetElementColour(4001));

    gui_test::WritePng(box->createComponentSnapshot(box->getLocalBounds()), juce::File("/tmp/pryx-colour-callout.png"));
    gui_test::WritePng(window->createComponentSnapshot(window->getLocalBounds()),
                       juce::File("/tmp/pryx-theme-cells-after.png"));

    box->dismiss();
    ASSERT_TRUE(gui_test::PumpUntil([] { return FindCallOut() == nullptr; }));

    pointer.Click(window->getLocalPoint(cell, cell->GetResetButton().getBounds().getCentre()).toFloat());
    EXPECT_EQ(editor->resets, 1);
    EXPECT_FALSE(item.IsModified());
    EXPECT_EQ(*item.GetColour(), original);
    EXPECT_FALSE(cell->GetResetButton().isVisible());
}

TEST_F(ThemeCells, DoubleClickHighlightsAndNeverOpensTheSelector)
{
    auto* item = ColorScheme::FindThemeItem(ThemeItem::PaletteColour, 10000);
    const auto original = *item->GetColour();
    ThemeItemColor cell(*item);
    const auto window = ShowCell(cell);
    theme_test::HintRecorder hints(ColorScheme::GetInstance());

    auto* peer = window->getPeer();
    ASSERT_NE(peer, nullptr);
    const auto send = [peer](juce::ModifierKeys mods, juce::int64 time) {
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, { 60.0f, 30.0f }, mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               time);
    };
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    const auto start = juce::Time::currentTimeMillis();
    send(left, start);
    send({}, start + 40);
    send(left, start + 120);
    send({}, start + 160);

    EXPECT_EQ(editor->applied, 5); // four flashes and the way back
    gui_test::Pump(ThemeItemColor::SingleClickMs + 200);
    EXPECT_EQ(FindCallOut(), nullptr);
    EXPECT_EQ(*item->GetColour(), original);
    EXPECT_FALSE(item->IsModified());
    EXPECT_EQ(std::find(hints.hints.begin(), hints.hints.end(), theme_test::Hint::Modified), hints.hints.end());
}

TEST_F(ThemeCells, OtherButtonsDoNotOpenTheSelector)
{
    auto* item = ColorScheme::FindThemeItem(ThemeItem::PaletteColour, 10000);
    ThemeItemColor cell(*item);
    const auto window = ShowCell(cell);
    gui_test::Pointer pointer(*window);

    pointer.Click({ 60.0f, 30.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE(gui_test::PumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
    juce::PopupMenu::dismissAllActiveMenus();
    pointer.Click({ 60.0f, 30.0f }, juce::ModifierKeys::middleButtonModifier);
    gui_test::Pump(ThemeItemColor::SingleClickMs + 200);
    EXPECT_EQ(FindCallOut(), nullptr);
}

//==============================================================================
bool IsEnabled(const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem().isEnabled;
    ADD_FAILURE() << "no entry " << text;
    return false;
}

void RunEntry(const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == text && it.getItem().action)
            return it.getItem().action();
    ADD_FAILURE() << "no action " << text;
}

TEST_F(ThemeCells, SwapNeedsABackgroundAndForegroundPair)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<ThemeItem>()> make;
        bool enabled;
    };
    const Case cases[] = {
        { "Pair", [] { return Group("", 0, List(Leaf(0x1, 10000), Leaf(0x2, 10001))); }, true },
        { "Reversed", [] { return Group("", 0, List(Leaf(0x2, 10000), Leaf(0x1, 10001))); }, false },
        { "Alone", [] { return Group("", 0, List(Leaf(0x1, 10000))); }, false },
        { "Three", [] { return Group("", 0, List(Leaf(0x1, 10000), Leaf(0x2, 10001), Leaf(0x2, 10002))); }, false },
    };
    for (const auto& c : cases)
    {
        const auto tree = c.make();
        juce::PopupMenu menu;
        tree->GetChildren().back()->addContextMenuItems(menu);
        EXPECT_EQ(IsEnabled(menu, "Swap"), c.enabled) << c.name;
        EXPECT_FALSE(IsEnabled(menu, "Reset")) << c.name;
    }

    const auto pair = Group("", 0, List(Leaf(0x1, 10000), Leaf(0x2, 10001)));
    auto& first = *pair->GetChildren()[0];
    auto& second = *pair->GetChildren()[1];
    const auto a = *first.GetColour();
    const auto b = *second.GetColour();
    juce::PopupMenu menu;
    second.addContextMenuItems(menu);
    RunEntry(menu, "Swap");
    EXPECT_EQ(*first.GetColour(), b);
    EXPECT_EQ(*second.GetColour(), a);
    EXPECT_EQ(editor->applied, 1);

    juce::PopupMenu groupMenu;
    pair->addContextMenuItems(groupMenu);
    EXPECT_TRUE(IsEnabled(groupMenu, "Reset"));
    RunEntry(groupMenu, "Reset");
    EXPECT_FALSE(pair->IsModified());
    EXPECT_EQ(editor->resets, 1);
}

TEST_F(ThemeCells, CopyAndPasteCarryTheExactColour)
{
    auto* from = ColorScheme::FindThemeItem(ThemeItem::PaletteColour, 10000);
    auto* to = ColorScheme::FindThemeItem(ThemeItem::PaletteColour, 10002);
    from->SetColour(juce::Colour(0x000000ffu), false);
    juce::PopupMenu fromMenu, toMenu;
    from->addContextMenuItems(fromMenu);
    to->addContextMenuItems(toMenu);

    RunEntry(fromMenu, "Copy");
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "ff");
    RunEntry(toMenu, "Paste");
    EXPECT_EQ(to->GetColour()->getARGB(), 0x000000ffu);
    EXPECT_EQ(editor->applied, 1);
    RunEntry(toMenu, "Paste"); // the same colour again: nothing to apply
    EXPECT_EQ(editor->applied, 1);
}
} // namespace pryx::test::theme_cells
