// The shared combo box: row layout of icons, caption and text, the selected item's icon, style ids
// passed to its children, its tooltip and the menu opened with real events.
#include "GuiTestSupport.h"
#include "PryxShared/View/Components/ComboBox.h"
#include "PryxShared/View/Components/ComponentProperties.h"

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
