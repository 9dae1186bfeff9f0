// The colour picker as callers use it: its errors, the column-by-column grid, which swatches show as
// selected, how a swatch paints its states, and a click inside a call-out box or a popup menu.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/ColorPickerComponent.h"
#include "PryxShared/View/Components/PopupMenu.h"

#include <cmath>
#include <functional>
#include <vector>

namespace pryx::test::color_picker
{
using pz::View::Components::ColorPickerComponent;
using pz::View::Components::ColorSwatchButton;

std::vector<uint32_t> Palette(int count)
{
    std::vector<uint32_t> colours;
    for (int i = 0; i < count; ++i)
        colours.push_back(0xff000000u | static_cast<uint32_t>(i * 0x0a0b0c + 0x101010));
    return colours;
}

struct ErrorCase
{
    const char* name;
    int colours;
    bool withFunction;
    const char* error;
};

class PickerErrors : public testing::TestWithParam<ErrorCase>
{
};

TEST_P(PickerErrors, PaletteIsCheckedBeforeTheFunction)
{
    const auto& c = GetParam();
    ColorPickerComponent picker(Palette(c.colours),
                                c.withFunction ? ColorPickerComponent::ColourFunction([](juce::Colour) {}) : nullptr);
    EXPECT_EQ(picker.onInit(), juce::String(c.error));
    EXPECT_EQ(picker.GetButtons().size(), *c.error == 0 ? static_cast<size_t>(c.colours) : 0u);
}

INSTANTIATE_TEST_SUITE_P(ColorPicker, PickerErrors,
                         testing::Values(ErrorCase { "EmptyPalette", 0, true, "No colors to show" },
                                         ErrorCase { "EmptyPaletteAndNoFunction", 0, false, "No colors to show" },
                                         ErrorCase { "NoFunction", 3, false, "No callback provided" },
                                         ErrorCase { "Both", 3, true, "" }),
                         [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(ColorPickerInit, AFailedPickerInAWindowThrowsAndHasNoSwatches)
{
    auto window = gui_test::MakeTopLevel();
    gui_test::ShowOnDesktop(*window);
    ColorPickerComponent picker({}, [](juce::Colour) {});
    try
    {
        window->addAndMakeVisible(picker);
        ADD_FAILURE() << "no error reached the caller";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "No colors to show");
    }
    EXPECT_EQ(picker.getNumChildComponents(), 0);
    window->removeChildComponent(&picker);
}

struct GridCase
{
    int colours;
    int width, height;
    int usedColumns;
};

class PickerGrid : public testing::TestWithParam<GridCase>
{
};

TEST_P(PickerGrid, FillsColumnByColumn)
{
    const auto& c = GetParam();
    ColorPickerComponent picker(Palette(c.colours), [](juce::Colour) {});
    int idealWidth = 0, idealHeight = 0;
    picker.getIdealSize(idealWidth, idealHeight);
    EXPECT_EQ(picker.getWidth(), c.width);
    EXPECT_EQ(picker.getHeight(), c.height);
    EXPECT_EQ(idealWidth, c.width);
    EXPECT_EQ(idealHeight, c.height);

    ASSERT_EQ(picker.onInit(), juce::String());
    const auto rows = c.height / 20;
    int rightmost = 0;
    for (int i = 0; i < c.colours; ++i)
    {
        const auto& button = *picker.GetButtons()[static_cast<size_t>(i)];
        EXPECT_EQ(button.getBounds(), juce::Rectangle<int>(i / rows * 20, i % rows * 20, 20, 20)) << "swatch " << i;
        EXPECT_EQ(button.GetColour(), Palette(c.colours)[static_cast<size_t>(i)]);
        EXPECT_EQ(button.getParentComponent(), &picker);
        EXPECT_TRUE(button.isVisible());
        rightmost = std::max(rightmost, button.getRight());
    }
    EXPECT_EQ(rightmost, c.usedColumns * 20);
}

INSTANTIATE_TEST_SUITE_P(ColorPicker, PickerGrid,
                         testing::Values(GridCase { 18, 200, 40, 9 }, GridCase { 1, 200, 20, 1 },
                                         GridCase { 10, 200, 20, 10 }, GridCase { 11, 200, 40, 6 },
                                         GridCase { 21, 200, 60, 7 }));

struct SelectionCase
{
    const char* name;
    std::vector<uint32_t> colours;
    std::optional<uint32_t> selected;
    std::vector<bool> marked;
};

class PickerSelection : public testing::TestWithParam<SelectionCase>
{
};

TEST_P(PickerSelection, MarksEveryEntryEqualInAll32Bits)
{
    const auto& c = GetParam();
    ColorPickerComponent picker(c.colours, [](juce::Colour) {}, c.selected);
    ASSERT_EQ(picker.onInit(), juce::String());
    std::vector<bool> marked;
    for (const auto& button : picker.GetButtons())
        marked.push_back(button->IsSelected());
    EXPECT_EQ(marked, c.marked);
}

INSTANTIATE_TEST_SUITE_P(
    ColorPicker, PickerSelection,
    testing::Values(SelectionCase { "TwoEqualEntries", { 0xff102030u, 0xff405060u, 0xff102030u }, 0xff102030u,
                                    { true, false, true } },
                    SelectionCase { "DiffersOnlyInAlpha", { 0xff102030u, 0xff405060u }, 0x80102030u, { false, false } },
                    SelectionCase { "NoneSelected", { 0xff102030u, 0xff405060u }, std::nullopt, { false, false } }),
    [](const testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

struct SwatchCase
{
    const char* name;
    bool selected, highlighted, pressed;
    int fillAlpha;    // of the swatch colour
    int outlineAlpha; // of the white outline; 0 = none
};

class SwatchPainting : public testing::TestWithParam<SwatchCase>
{
};

TEST_P(SwatchPainting, FillAndOutlineFollowTheState)
{
    const auto& c = GetParam();
    const juce::Colour colour(0xff2060a0u);
    ColorSwatchButton swatch;
    swatch.SetColour(colour.getARGB());
    swatch.SetSelected(c.selected);
    swatch.setSize(20, 20);
    juce::Image image(juce::Image::RGB, 20, 20, true); // black
    {
        juce::Graphics g(image);
        swatch.paintButton(g, c.highlighted, c.pressed);
    }
    const auto fill = juce::Colours::black.overlaidWith(colour.withAlpha(static_cast<juce::uint8>(c.fillAlpha)));
    const auto centre = image.getPixelAt(10, 10);
    EXPECT_NEAR(centre.getBlue(), fill.getBlue(), 1);
    EXPECT_NEAR(centre.getRed(), fill.getRed(), 1);

    // The outline's one-pixel line straddles the edge between pixels 0 and 1: half of it covers pixel 1.
    const auto edge = image.getPixelAt(1, 10);
    const auto expectedRed = fill.getRed() + (255 - fill.getRed()) * c.outlineAlpha / 255.0 * 0.5;
    EXPECT_NEAR(edge.getRed(), expectedRed, 4);
}

INSTANTIATE_TEST_SUITE_P(ColorPicker, SwatchPainting,
                         testing::Values(SwatchCase { "Plain", false, false, false, 255, 0 },
                                         SwatchCase { "Hovered", false, true, false, 230, 128 },
                                         SwatchCase { "Selected", true, false, false, 255, 255 },
                                         SwatchCase { "SelectedAndHovered", true, true, false, 230, 128 },
                                         SwatchCase { "Pressed", false, false, true, 255, 255 },
                                         SwatchCase { "PressedAndHovered", false, true, true, 230, 128 }),
                         [](const testing::TestParamInfo<SwatchCase>& info) { return std::string(info.param.name); });

class PickerClicks : public gui_test::SharedLookAndFeelTest
{
protected:
    std::unique_ptr<juce::Component> window = gui_test::MakeTopLevel({ 10, 10, 400, 300 });
};

TEST_F(PickerClicks, ASwatchInACallOutBoxHandsOverItsColourOnceAndClosesTheBoxWithOne)
{
    gui_test::ShowOnDesktop(*window);
    std::vector<juce::Colour> chosen;
    ColorPickerComponent picker(Palette(18), [&](juce::Colour colour) { chosen.push_back(colour); });
    int result = -1;
    {
        juce::CallOutBox box(picker, { 150, 10, 20, 20 }, window.get());
        box.enterModalState(false, juce::ModalCallbackFunction::create([&](int r) { result = r; }));
        ASSERT_EQ(picker.GetButtons().size(), 18u);

        // The fourth colour sits in the second column, second row.
        auto& swatch = *picker.GetButtons()[3];
        const auto at = window->getLocalPoint(&swatch, swatch.getLocalBounds().getCentre()).toFloat();
        gui_test::Pointer pointer(*window);
        pointer.Move(at);
        pointer.Click(at);
        gui_test::PumpUntil([&] { return result != -1; });
    }
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].getARGB(), Palette(18)[3]);
    EXPECT_EQ(result, 1);
}

TEST_F(PickerClicks, ASwatchInAPopupMenuHandsOverItsColourOnce)
{
    gui_test::ShowOnDesktop(*window);
    window->setWantsKeyboardFocus(true); // a menu closes itself when no window of ours has the focus
    window->grabKeyboardFocus();
    gui_test::PumpUntil([&] { return window->hasKeyboardFocus(false); }, 1000);

    std::vector<juce::Colour> chosen;
    auto picker = std::make_unique<ColorPickerComponent>(Palette(12), [&](juce::Colour c) { chosen.push_back(c); });
    picker->setName("Colour");
    auto* raw = picker.get();
    juce::PopupMenu menu;
    pz::View::AddMenuCustomItem(menu, 3, std::move(picker));
    int result = -1;
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(window.get()), [&](int r) { result = r; });
    ASSERT_TRUE(gui_test::PumpUntil([&] { return raw->GetButtons().size() == 12u; }));
    gui_test::Pump(300); // the menu ignores releases in its first 250 ms

    auto& swatch = *raw->GetButtons()[11]; // second row, sixth column
    auto* menuWindow = swatch.getTopLevelComponent();
    const auto at = menuWindow->getLocalPoint(&swatch, swatch.getLocalBounds().getCentre()).toFloat();
    gui_test::Pointer pointer(*menuWindow);
    pointer.Move(at);
    gui_test::Pump(150);
    // Like the X11 peer, the press sets the current modifiers, which the menu polls.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    pointer.Down(at);
    gui_test::Pump(150);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    pointer.Up(at);
    gui_test::PumpUntil([&] { return result != -1; }, 1000);

    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].getARGB(), Palette(12)[11]);
    juce::PopupMenu::dismissAllActiveMenus();
}

// Swatches are shared buttons: callers that want the modifiers of a click get them as from any other.
TEST_F(PickerClicks, AShiftClickedSwatchHandsOverItsColourAndTheModifiers)
{
    gui_test::ShowOnDesktop(*window);
    std::vector<juce::Colour> chosen;
    ColorPickerComponent picker(Palette(4), [&](juce::Colour c) { chosen.push_back(c); });
    window->addAndMakeVisible(picker);
    ASSERT_EQ(picker.GetButtons().size(), 4u);

    pz::View::Components::Button& swatch = *picker.GetButtons()[2];
    std::vector<juce::ModifierKeys> clicks;
    swatch.onClickWithModifiers = [&](const juce::ModifierKeys& mods) { clicks.push_back(mods); };
    const auto at = window->getLocalPoint(&swatch, swatch.getLocalBounds().getCentre()).toFloat();
    gui_test::Pointer pointer(*window);
    pointer.Move(at);
    // Like the X11 peer, a held key shows in the current modifiers, which the release reports.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    pointer.Click(at, static_cast<juce::ModifierKeys::Flags>(juce::ModifierKeys::leftButtonModifier
                                                            | juce::ModifierKeys::shiftModifier));
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    gui_test::Pump();

    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].getARGB(), Palette(4)[2]);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_TRUE(clicks[0].isShiftDown());
    EXPECT_TRUE(juce::ModifierKeys(swatch.lastClickModifiers).isShiftDown());
    window->removeChildComponent(&picker);
}

// Writes the picker alone when PRYX_SCREENSHOT_DIR is set.
TEST_F(PickerClicks, Screenshot)
{
    gui_test::ShowOnDesktop(*window);
    ColorPickerComponent picker({ 0xffe53935u, 0xfffb8c00u, 0xfffdd835u, 0xff43a047u, 0xff00acc1u, 0xff1e88e5u,
                                  0xff5e35b1u, 0xffd81b60u, 0xff6d4c41u, 0xff757575u, 0xffef9a9au, 0xffffcc80u,
                                  0xfffff59du, 0xffa5d6a7u, 0xff80deeau, 0xff90caf9u, 0xffb39ddbu, 0xfff48fb1u },
                                [](juce::Colour) {}, 0xff1e88e5u);
    picker.setTopLeftPosition(10, 10);
    window->addAndMakeVisible(picker);
    gui_test::Pointer pointer(*window);
    pointer.Move(window->getLocalPoint(picker.GetButtons()[7].get(), juce::Point<int>(10, 10)).toFloat());
    gui_test::Pump(50);
    const auto dir = juce::SystemStats::getEnvironmentVariable("PRYX_SCREENSHOT_DIR", {});
    if (dir.isNotEmpty())
    {
        const auto image = window->createComponentSnapshot({ 0, 0, 220, 60 }, true, 4.0f);
        EXPECT_TRUE(gui_test::WritePng(image, juce::File(dir).getChildFile("colour-picker.png")));
    }
    window->removeChildComponent(&picker);
}
} // namespace pryx::test::color_picker
