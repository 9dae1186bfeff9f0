// Split buttons open their menu from the arrow and report every close (0 when dismissed) only while
// they exist; toggle switches keep their fixed size centred in any area; colour buttons draw their
// swatch inside the inset.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/CallOutBox.h"
#include "PryxShared/View/Components/ColorButton.h"
#include "PryxShared/View/Components/SplitButton.h"
#include "PryxShared/View/Components/ToggleSwitch.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace pryx::test::switch_buttons
{
using pz::View::Components::Button;
using pz::View::Components::ColorButton;
using pz::View::Components::SplitButton;
using pz::View::Components::ToggleSwitch;

// The newest desktop window that is not the test's own: the open menu or call-out box.
juce::Component* NewestOtherWindow(const juce::Component& own)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent(i); c != &own)
            return c;
    return nullptr;
}

class SplitButtonTest : public gui_test::InstalledLookAndFeelTest<pz::View::Presentation::PryxSharedLookAndFeel>
{
protected:
    void SetUp() override
    {
        InstalledLookAndFeelTest::SetUp();
        window = gui_test::MakeTopLevel({ 10, 10, 220, 80 });
        split = std::make_unique<SplitButton>();
        split->SetText("Metronome");
        split->setBounds(20, 20, 120, 28);
        window->addAndMakeVisible(*split);
        gui_test::ShowOnDesktop(*window);
        gui_test::Pump();
    }
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        split.reset();
        window.reset();
        gui_test::Pump();
        InstalledLookAndFeelTest::TearDown();
    }

    void UseMenu()
    {
        split->SetMenuCallbacks(
            [this](juce::PopupMenu& menu) {
                ++fills;
                menu.addItem(11, "Count In");
                menu.addItem(12, "Click Sound");
            },
            [this](int result) { results.push_back(result); });
    }
    void ClickArrow() { pointer->Click({ 20.0f + 110.0f, 34.0f }); }
    bool MenuOpen() const { return juce::Component::getCurrentlyModalComponent() != nullptr; }

    std::unique_ptr<juce::Component> window;
    std::unique_ptr<SplitButton> split;
    std::unique_ptr<gui_test::Pointer> pointer = nullptr;
    int fills = 0;
    std::vector<int> results;

    void MakePointer() { pointer = std::make_unique<gui_test::Pointer>(*window); }
};

TEST_F(SplitButtonTest, LaysTheArrowAtTheRightWithAOnePixelGap)
{
    EXPECT_EQ(split->GetArrowButton().getBounds(), juce::Rectangle<int>(100, 0, 20, 28));
    EXPECT_EQ(split->GetMainButton().getBounds(), juce::Rectangle<int>(0, 0, 99, 28));

    split->setSize(18, 28); // narrower than the arrow: the main button gets nothing
    EXPECT_EQ(split->GetArrowButton().getBounds(), juce::Rectangle<int>(0, 0, 18, 28));
    EXPECT_EQ(split->GetMainButton().getWidth(), 0);
}

TEST_F(SplitButtonTest, TheArrowOpensTheMenuAndKeysChooseOrDismissIt)
{
    UseMenu();
    MakePointer();
    ClickArrow();
    ASSERT_TRUE(gui_test::PumpUntil([this] { return MenuOpen(); }));
    EXPECT_EQ(fills, 1);
    EXPECT_FALSE(split->GetMainButton().getToggleState()) << "the arrow is not the main button";

    auto* peer = window->getPeer();
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(gui_test::PumpUntil([this] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<int>({ 0 }));

    // A new opening fills a new menu: the old one went with its result.
    ClickArrow();
    ASSERT_TRUE(gui_test::PumpUntil([this] { return MenuOpen(); }));
    EXPECT_EQ(fills, 2);
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::downKey));
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::downKey));
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(gui_test::PumpUntil([this] { return results.size() == 2; }));
    EXPECT_EQ(results.back(), 12);

    if (const auto folder = juce::SystemStats::getEnvironmentVariable("PRYX_SCREENSHOT_DIR", {}); folder.isNotEmpty())
    {
        ClickArrow();
        ASSERT_TRUE(gui_test::PumpUntil([this] { return MenuOpen(); }));
        gui_test::Pump(100);
        if (auto* menuWindow = NewestOtherWindow(*window))
            gui_test::WritePng(menuWindow->createComponentSnapshot(menuWindow->getLocalBounds()),
                               juce::File(folder).getChildFile("split-button-menu.png"));
        gui_test::WritePng(window->createComponentSnapshot(window->getLocalBounds()),
                           juce::File(folder).getChildFile("split-button.png"));
    }
}

TEST_F(SplitButtonTest, AResultAfterTheButtonIsGoneIsDropped)
{
    UseMenu();
    MakePointer();
    ClickArrow();
    ASSERT_TRUE(gui_test::PumpUntil([this] { return MenuOpen(); }));
    split.reset();
    EXPECT_TRUE(gui_test::PumpUntil([this] { return !MenuOpen(); }));
    gui_test::Pump(100);
    EXPECT_TRUE(results.empty());
}

TEST_F(SplitButtonTest, TheMainButtonTogglesAndRunsItsCallbackUntilTheOwnerTakesTheState)
{
    MakePointer();
    int clicks = 0;
    split->SetOnClick([&clicks] { ++clicks; });
    pointer->Click({ 60.0f, 34.0f });
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(split->GetMainButton().getToggleState());

    split->SetToggleState(false, juce::dontSendNotification);
    pointer->Click({ 60.0f, 34.0f });
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(split->GetMainButton().getToggleState());
}

TEST_F(SplitButtonTest, WithoutAMenuTheArrowShowsTheFactoryContentOrNothing)
{
    MakePointer();
    ClickArrow(); // neither a menu nor a factory
    gui_test::Pump();
    EXPECT_EQ(NewestOtherWindow(*window), nullptr);

    int asked = 0;
    split->SetPopupContentFactory([&asked](std::unique_ptr<juce::Component>&) { ++asked; });
    ClickArrow();
    gui_test::Pump();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(NewestOtherWindow(*window), nullptr);

    juce::Component::SafePointer<juce::Component> made;
    split->SetPopupContentFactory([&made](std::unique_ptr<juce::Component>& content) {
        content = std::make_unique<juce::Component>();
        content->setSize(120, 60);
        made = content.get();
    });
    ClickArrow();
    ASSERT_TRUE(gui_test::PumpUntil([this] { return NewestOtherWindow(*window) != nullptr; }));
    auto* box = dynamic_cast<pz::View::Components::CallOutBox*>(NewestOtherWindow(*window));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isParentOf(made));
    box->dismiss();
    EXPECT_TRUE(gui_test::PumpUntil([&made] { return made == nullptr; })) << "the box owns its content";
}

TEST(SplitButtonColours, IndicesZeroToThreeSetTheMainButtonsColoursAndOthersThrow)
{
    SplitButton split;
    const juce::Colour colour(0xff123456);
    for (int index = 0; index < 4; ++index)
    {
        split.SetColour(index, colour.withRotatedHue(0.1f * static_cast<float>(index)));
        EXPECT_EQ(split.GetMainButton().findColour(Button::backgroundColourId + index),
                  colour.withRotatedHue(0.1f * static_cast<float>(index)));
    }
    EXPECT_THROW(split.SetColour(4, colour), std::out_of_range);
    EXPECT_THROW(split.SetColour(-1, colour), std::out_of_range);
}

struct SwitchSizeCase
{
    std::optional<int> size;
    int width, height;
};

class ToggleSwitchSizes : public gui_test::InstalledLookAndFeelTest<pz::View::Presentation::PryxSharedLookAndFeel>, public testing::WithParamInterface<SwitchSizeCase>
{
};

TEST_P(ToggleSwitchSizes, HaveTheirFixedSize)
{
    const auto& c = GetParam();
    auto toggle = c.size ? std::make_unique<ToggleSwitch>(*c.size) : std::make_unique<ToggleSwitch>();
    EXPECT_EQ(toggle->getWidth(), c.width);
    EXPECT_EQ(toggle->getHeight(), c.height);
    EXPECT_EQ(toggle->GetIconKind(), Button::IconSwitch);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ToggleSwitchSizes,
                         testing::Values(SwitchSizeCase { std::nullopt, 38, 22 }, SwitchSizeCase { 0, 26, 16 },
                                         SwitchSizeCase { 1, 38, 22 }, SwitchSizeCase { 5, 38, 22 }));

TEST(ToggleSwitch, OnColourIsTheDefaultBlueOrTheThemesColour2000)
{
    ToggleSwitch plain;
    EXPECT_EQ(plain.findColour(Button::backgroundOnColourId), juce::Colour(0xff5aabf8));

    juce::LookAndFeel_V4 without;
    juce::LookAndFeel::setDefaultLookAndFeel(&without);
    ToggleSwitch unthemed(1);
    EXPECT_EQ(unthemed.findColour(Button::backgroundOnColourId), juce::Colour(0xffff0000));
    without.setColour(2000, juce::Colours::green);
    ToggleSwitch themed(1);
    EXPECT_EQ(themed.findColour(Button::backgroundOnColourId), juce::Colours::green);
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST(ToggleSwitch, CentresItselfInTheAreaItIsGivenUnlessToldToKeepIt)
{
    ToggleSwitch toggle;
    toggle.setBounds(10, 20, 100, 40);
    EXPECT_EQ(toggle.getBounds(), juce::Rectangle<int>(10 + 31, 20 + 9, 38, 22));

    ToggleSwitch kept;
    kept.keepAssignedBounds = true;
    kept.setBounds(10, 20, 100, 40);
    EXPECT_EQ(kept.getBounds(), juce::Rectangle<int>(10, 20, 100, 40));
}

TEST_F(SplitButtonTest, ASmallToggleSwitchFlipsUnderThePointerAndPaintsAsAPill)
{
    ToggleSwitch toggle(0);
    toggle.setTopLeftPosition(160, 20);
    window->addAndMakeVisible(toggle);
    MakePointer();
    pointer->Click({ 160.0f + 13.0f, 28.0f });
    EXPECT_TRUE(toggle.getToggleState());
    EXPECT_EQ(toggle.getBounds(), juce::Rectangle<int>(160, 20, 26, 16));

    const auto image = toggle.createComponentSnapshot(toggle.getLocalBounds());
    // Rounded by half the height: the corner stays empty while the middle row is filled.
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_GT(image.getPixelAt(3, 8).getAlpha(), 0);
    window->removeChildComponent(&toggle);
}

TEST(ColorButton, PaintsItsSwatchInsideTheInsetAndNothingWhenNoRoomIsLeft)
{
    ColorButton button;
    button.SetColour(juce::Colours::orange);
    button.colourInset = 2;
    button.setSize(20, 20);
    const auto image = gui_test::Paint(20, 20, [&button](juce::Graphics& g) { button.paintEntireComponent(g, false); });
    EXPECT_EQ(image.getPixelAt(10, 10), juce::Colours::orange);
    EXPECT_EQ(image.getPixelAt(2, 10).getAlpha(), 0) << "inside the inset, outside the two-pixel margin";
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(5, 10), juce::Colours::orange));

    button.colourInset = 4;
    button.setSize(10, 10);
    const auto empty = gui_test::Paint(10, 10, [&button](juce::Graphics& g) { button.paintEntireComponent(g, false); });
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(empty.getPixelAt(x, y).getAlpha(), 0) << x << "," << y;
}
} // namespace pryx::test::switch_buttons
