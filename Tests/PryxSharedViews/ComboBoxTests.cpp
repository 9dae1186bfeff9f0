// The shared combo box: row layout of icons, caption and text, the selected item's icon, style ids
// passed to its children, its tooltip and the menu opened with real events.
#include "GuiTestSupport.h"
#include "PryxShared/View/Components/ComboBox.h"
#include "PryxShared/View/Components/ComponentProperties.h"
#include "PryxShared/View/Components/Knob.h"

#include <gtest/gtest.h>

namespace pryx::test::shared_combo_box
{
using pz::View::Components::ComboBox;

std::shared_ptr<juce::Drawable> Square(juce::Colour colour)
{
    auto path = std::make_shared<juce::DrawablePath>();
    juce::Path square;
    square.addRectangle(0.0f, 0.0f, 16.0f, 16.0f);
    path->setPath(square);
    path->setFill(colour);
    return path;
}

class ComboBoxTest : public gui_test::SharedLookAndFeelTest
{
protected:
    void SetUp() override
    {
        SharedLookAndFeelTest::SetUp();
        box = std::make_unique<ComboBox>();
        box->AddItem(1, Square(juce::Colours::orange), "Drums");
        box->AddItem(2, nullptr, "Bass");
        box->AddItem(3, Square(juce::Colours::green), "Keys");
    }
    void TearDown() override
    {
        window.reset();
        box.reset();
        SharedLookAndFeelTest::TearDown();
    }

    void ShowInWindow(juce::Rectangle<int> bounds)
    {
        window = gui_test::MakeTopLevel({ 30, 30, 320, 120 });
        box->setBounds(bounds);
        window->addAndMakeVisible(*box);
        gui_test::ShowOnDesktop(*window);
        gui_test::Pump();
    }

    std::unique_ptr<ComboBox> box;
    std::unique_ptr<juce::Component> window;
};

struct WidthCase
{
    const char* name;
    int width;
    bool textShown;
    juce::Rectangle<int> textBounds;
};

class ComboBoxWidths : public ComboBoxTest, public testing::WithParamInterface<WidthCase>
{
};

TEST_P(ComboBoxWidths, TextNeedsMoreThanTenFreePixels)
{
    const auto& c = GetParam();
    box->setBounds(0, 0, c.width, 24);
    auto* label = box->GetTextLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->isVisible(), c.textShown) << c.name;
    if (c.textShown)
    {
        EXPECT_EQ(label->getBounds(), c.textBounds) << c.name;
    }
}

// 5 pixels each side and 20 for the arrow come off the width.
INSTANTIATE_TEST_SUITE_P(Widths, ComboBoxWidths,
                         testing::Values(WidthCase { "forty", 40, false, {} },
                                         WidthCase { "fortyOne", 41, true, { 5, 2, 11, 20 } },
                                         WidthCase { "wide", 230, true, { 5, 2, 200, 20 } }),
                         [](const testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

TEST_F(ComboBoxTest, RowPlacesLeadingIconCaptionItemIconAndText)
{
    box->setBounds(0, 0, 230, 24); // 200 pixels of free width, rows 20 high at y = 2
    box->SetLeadingIcon(std::make_unique<juce::Component>());
    box->SetCaption("In");
    box->setSelectedId(1, juce::dontSendNotification);

    auto* caption = box->GetCaptionLabel();
    ASSERT_NE(caption, nullptr);
    ASSERT_LE(caption->GetIdealWidth(), 44);
    EXPECT_EQ(box->GetLeadingIcon()->getBounds(), juce::Rectangle<int>(5, 2, 20, 20));
    // 175 left after the leading icon and its gap: the caption takes a quarter of it.
    EXPECT_EQ(caption->getBounds(), juce::Rectangle<int>(30, 2, 44, 20));
    ASSERT_NE(box->GetSelectedItemIcon(), nullptr);
    EXPECT_EQ(box->GetSelectedItemIcon()->getBounds(), juce::Rectangle<int>(79, 2, 20, 20));
    EXPECT_EQ(box->GetTextLabel()->getBounds(), juce::Rectangle<int>(104, 2, 101, 20));
    EXPECT_EQ(box->getTitle(), "In");

    // A caption wider than its share keeps its own width.
    box->SetCaption("A much longer caption text");
    EXPECT_EQ(caption, box->GetCaptionLabel()) << "the caption label is reused";
    EXPECT_EQ(caption->getWidth(), caption->GetIdealWidth());

    // Clearing the caption deletes it and the row closes up.
    box->SetCaption({});
    EXPECT_EQ(box->GetCaptionLabel(), nullptr);
    EXPECT_EQ(box->GetSelectedItemIcon()->getBounds(), juce::Rectangle<int>(30, 2, 20, 20));
    EXPECT_EQ(box->GetTextLabel()->getBounds(), juce::Rectangle<int>(55, 2, 150, 20));
}

TEST_F(ComboBoxTest, SelectionRebuildsTheIconOnlyWhenItChanges)
{
    box->setBounds(0, 0, 230, 24);
    int changes = 0;
    box->onChange = [&changes] { ++changes; };

    box->setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(changes, 1);
    auto* icon = box->GetSelectedItemIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getParentComponent(), box.get());
    EXPECT_TRUE(icon->isVisible());

    box->setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(box->GetSelectedItemIcon(), icon);

    box->setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(box->GetSelectedItemIcon(), nullptr) << "an item without a picture shows none";
    EXPECT_EQ(box->GetTextLabel()->getBounds().getX(), 5);

    box->setSelectedId(3, juce::sendNotificationSync);
    ASSERT_NE(box->GetSelectedItemIcon(), nullptr);
    box->setSelectedId(0, juce::sendNotificationSync);
    EXPECT_EQ(box->GetSelectedItemIcon(), nullptr);
    EXPECT_EQ(changes, 4);
}

TEST_F(ComboBoxTest, StyleIdGoesToEveryDescendantAsStyleOne)
{
    box->SetCaption("Out");
    box->setSelectedId(1, juce::dontSendNotification);
    auto nested = std::make_unique<juce::Component>();
    auto inner = std::make_unique<juce::Component>();
    nested->addAndMakeVisible(*inner);
    box->SetLeadingIcon(std::move(nested));

    const auto styles = [this] {
        std::vector<std::optional<int32_t>> found;
        std::function<void(juce::Component&)> walk = [&](juce::Component& c) {
            for (auto* child : c.getChildren())
            {
                found.push_back(pz::View::GetStyleId(*child));
                walk(*child);
            }
        };
        walk(*box);
        return found;
    };

    pz::View::SetStyleId(*box, 1045);
    const auto styled = styles();
    ASSERT_GE(styled.size(), 5u) << "text label, caption, item icon, leading icon and its child";
    for (const auto& id : styled)
        EXPECT_EQ(id, 1);

    pz::View::SetStyleId(*box, std::nullopt);
    for (const auto& id : styles())
        EXPECT_FALSE(id.has_value());
}

TEST_F(ComboBoxTest, TooltipFallsBackToTheSelectedText)
{
    box->setSelectedId(3, juce::dontSendNotification);
    EXPECT_EQ(box->getTooltip(), "Keys");
    box->setTooltip("Instrument");
    EXPECT_EQ(box->getTooltip(), "Instrument");
}

TEST_F(ComboBoxTest, MenuChosenWithRealEventsShowsTheItemIcon)
{
    ShowInWindow({ 10, 10, 230, 24 });
    int popups = 0;
    box->onShowPopup = [&popups] { ++popups; };
    EXPECT_TRUE(box->IsInitialised());

    gui_test::Pointer pointer(*window);
    pointer.Click({ 100.0f, 22.0f });
    ASSERT_TRUE(gui_test::PumpUntil([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    EXPECT_EQ(popups, 1);

    // The open menu is modal: keys sent to the window reach it. The third item is Keys.
    auto* peer = window->getPeer();
    for (int i = 0; i < 3; ++i)
        peer->handleKeyPress(juce::KeyPress(juce::KeyPress::downKey));
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(gui_test::PumpUntil([this] { return box->GetSelectedItemIcon() != nullptr; }));
    EXPECT_EQ(box->getSelectedId(), 3);
    EXPECT_EQ(box->GetTextLabel()->getText(), "Keys");
    EXPECT_EQ(box->GetSelectedItemIcon()->getBounds(), juce::Rectangle<int>(5, 2, 20, 20));
    EXPECT_EQ(box->GetTextLabel()->getBounds().getX(), 30);
}
} // namespace pryx::test::shared_combo_box

namespace pryx::test::widget_panel
{
using namespace pz::View::Presentation;
using pz::View::Utils::IDpi;

// Check boxes, radio buttons and knobs drawn straight from the default styles.
class PaintedControls : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        auto& lookAndFeel = GetLookAndFeel();
        const auto& dpi = IDpi::GetDefault();
        g.fillAll(FindThemeColour(lookAndFeel, 0));
        const std::pair<int32_t, const char*> boxes[] = { { 1, "Off" }, { 2, "On" }, { 4, "Mixed" } };
        float y = 10.0f;
        for (const auto& [variant, text] : boxes)
        {
            lookAndFeel.DrawCheckBox(g, dpi, { 10.0f, y, 120.0f, 24.0f }, {}, text, 1003, StateNormal | variant);
            y += 26.0f;
        }
        lookAndFeel.DrawCheckBox(g, dpi, { 10.0f, y, 120.0f, 24.0f }, {}, "Disabled", 1003, StateDisabled | 2);
        lookAndFeel.DrawRadioButton(g, dpi, { 10.0f, y + 26.0f, 120.0f, 24.0f }, {}, "Radio off", 1004, StateNormal | 1);
        lookAndFeel.DrawRadioButton(g, dpi, { 10.0f, y + 52.0f, 120.0f, 24.0f }, {}, "Radio on", 1004, StateNormal | 2);
        lookAndFeel.DrawStyledKnob(g, dpi, 1006, StateNormal | 1, { 140.0f, 10.0f, 56.0f, 56.0f }, 0.3, false, {}, {}, false);
        lookAndFeel.DrawStyledKnob(g, dpi, 1006, StateNormal | 1, { 206.0f, 10.0f, 56.0f, 56.0f }, 0.8, true, {}, {}, false);
        lookAndFeel.DrawStyledKnob(g, dpi, 1006, StateDisabled | 1, { 272.0f, 10.0f, 56.0f, 56.0f }, 0.6, false, {}, {}, false);
    }
};

class WidgetPanelTest : public gui_test::SharedLookAndFeelTest
{
};

TEST_F(WidgetPanelTest, WidgetsDrawInTheDefaultTheme)
{
    lookAndFeel.SetDefaultColourScheme();
    auto window = gui_test::MakeTopLevel({ 40, 40, 420, 260 });
    PaintedControls painted;
    painted.setBounds(0, 0, 420, 170);
    window->addAndMakeVisible(painted);

    pz::View::Components::Knob knob;
    knob.setRange(0.0, 1.0);
    knob.setValue(0.65, juce::dontSendNotification);
    knob.setBounds(340, 10, 56, 56);
    window->addAndMakeVisible(knob);

    pz::View::Components::Slider bar(juce::Slider::LinearBar);
    bar.setRange(0.0, 10.0);
    bar.setValue(6.4, juce::dontSendNotification);
    bar.setTitle("Gain");
    pz::View::SetStyleId(bar, 1005);
    bar.setBounds(140, 80, 260, 24);
    window->addAndMakeVisible(bar);

    pz::View::Components::ComboBox combo;
    combo.AddItem(1, shared_combo_box::Square(juce::Colours::orange), "Drums");
    combo.AddItem(2, nullptr, "Bass");
    combo.SetCaption("Input");
    combo.setSelectedId(1, juce::dontSendNotification);
    combo.setBounds(140, 120, 260, 28);
    window->addAndMakeVisible(combo);

    pz::View::Components::ComboBox narrow;
    narrow.AddItem(1, nullptr, "Hidden text");
    narrow.setSelectedId(1, juce::dontSendNotification);
    narrow.setBounds(10, 180, 40, 28);
    window->addAndMakeVisible(narrow);
    pz::View::Components::ComboBox wider;
    wider.AddItem(1, nullptr, "Shown text");
    wider.setSelectedId(1, juce::dontSendNotification);
    wider.setBounds(60, 180, 41, 28);
    window->addAndMakeVisible(wider);

    gui_test::ShowOnDesktop(*window);
    gui_test::Pump();
    const auto image = window->createComponentSnapshot(window->getLocalBounds());
    if (const auto folder = juce::SystemStats::getEnvironmentVariable("PRYX_SCREENSHOT_DIR", {}); folder.isNotEmpty())
    {
        gui_test::WritePng(image, juce::File(folder).getChildFile("widgets.png"));
    }

    // The chosen item's picture sits after the caption, in its own colour.
    const auto icon = combo.GetSelectedItemIcon();
    ASSERT_NE(icon, nullptr);
    const auto centre = icon->getBounds().getCentre() + combo.getPosition();
    EXPECT_EQ(image.getPixelAt(centre.x, centre.y), juce::Colours::orange);
    // The "On" check box shows its picture in theme colour 4109 (its strokes are under a pixel
    // wide at this size, so the check mark's core is the nearest match).
    const auto tick = FindThemeColour(lookAndFeel, 4109);
    const auto distance = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen())
               + std::abs(a.getBlue() - b.getBlue());
    };
    int nearest = 1000;
    for (int y = 36; y < 60; ++y)
        for (int x = 10; x < 30; ++x)
            nearest = std::min(nearest, distance(image.getPixelAt(x, y), tick));
    EXPECT_LT(nearest, 60);
}
} // namespace pryx::test::widget_panel

namespace pryx::test::combo_box_init
{
// A list whose set-up can fail, as a list filled from a controller that is not there yet.
class DeviceList : public pz::View::Components::ComboBox
{
public:
    juce::String onInit() override
    {
        ++initCalls;
        return error;
    }
    juce::String error;
    int initCalls = 0;
};

TEST(ComboBoxInit, RunsOnlyInAWindowNamesItselfAndRetriesAfterAnError)
{
    pz::View::Presentation::PryxSharedLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    {
        auto window = gui_test::MakeTopLevel();
        gui_test::ShowOnDesktop(*window);

        DeviceList loose;
        juce::Component parent;
        parent.addAndMakeVisible(loose);
        loose.setVisible(true);
        EXPECT_EQ(loose.initCalls, 0);
        EXPECT_FALSE(loose.IsInitialised());

        DeviceList list;
        list.error = "no devices";
        EXPECT_THROW(window->addChildComponent(list), std::runtime_error);
        EXPECT_FALSE(list.IsInitialised());
        window->removeChildComponent(&list);

        // Hidden, but its parent is in a window.
        list.error.clear();
        window->addChildComponent(list);
        EXPECT_TRUE(list.IsInitialised());
        EXPECT_FALSE(list.isVisible());
        EXPECT_EQ(list.initCalls, 2);
        EXPECT_EQ(list.getName(), "pryx::test::combo_box_init::DeviceList");
        window->removeAllChildren();
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}
} // namespace pryx::test::combo_box_init
