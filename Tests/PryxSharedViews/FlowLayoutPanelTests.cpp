// A flow layout panel lines its visible children up with padding, margins and spacing, follows their
// sizes, visibility and removal even off screen, and inside its viewport takes the visible width.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/FlowLayoutPanel.h"
#include "PryxShared/View/Components/Viewport.h"

#include <array>
#include <memory>

namespace pryx::test::flow_layout_panel
{
using pz::View::Components::FlowLayoutPanel;
using FlowViewport = pz::View::Components::Viewport<FlowLayoutPanel, 2>;

struct Fixture
{
    Fixture()
    {
        for (int i = 0; i < 3; ++i)
        {
            children[static_cast<size_t>(i)] = std::make_unique<juce::Component>();
            children[static_cast<size_t>(i)]->setSize(15, heights[static_cast<size_t>(i)]);
            panel.addAndMakeVisible(*children[static_cast<size_t>(i)]);
        }
        panel.SetPadding(4, 3, 4, 5);
        panel.SetItemMargin(2, 1);
        panel.SetSpacing(7, 6);
        viewport.setSize(200, 300);
        viewport.setViewedComponent(&panel, false);
        viewport.resized();
    }

    juce::Component& Child(int i) { return *children[static_cast<size_t>(i)]; }

    std::array<int, 3> heights { 20, 30, 10 };
    FlowLayoutPanel panel;
    FlowViewport viewport;
    std::array<std::unique_ptr<juce::Component>, 3> children;
};

TEST(FlowLayoutPanel, AColumnInItsViewportTakesTheVisibleWidthAndTheHeightItsChildrenNeed)
{
    Fixture f;
    EXPECT_EQ(f.panel.getWidth(), 200);
    // x: padding 4 + margin 2; width: 200 - padding 8 - margins 4.
    EXPECT_EQ(f.Child(0).getBounds(), juce::Rectangle<int>(6, 4, 188, 20));
    EXPECT_EQ(f.Child(1).getBounds(), juce::Rectangle<int>(6, 4 + 20 + 1 + 6 + 1, 188, 30));
    EXPECT_EQ(f.Child(2).getBounds(), juce::Rectangle<int>(6, 32 + 30 + 1 + 6 + 1, 188, 10));
    EXPECT_EQ(f.panel.getHeight(), 70 + 10 + 1 + 5);
}

TEST(FlowLayoutPanel, ChildrenThatGrowHideOrComeMoveTheOnesAfterThem)
{
    Fixture f;
    f.Child(0).setSize(15, 50); // 30 more
    EXPECT_EQ(f.Child(1).getY(), 62);
    EXPECT_EQ(f.panel.getHeight(), 116);

    f.Child(1).setVisible(false);
    EXPECT_EQ(f.Child(2).getY(), 62);
    EXPECT_EQ(f.panel.getHeight(), 62 + 10 + 1 + 5);

    juce::Component extra;
    extra.setSize(15, 12);
    f.panel.addAndMakeVisible(extra);
    EXPECT_EQ(extra.getBounds(), juce::Rectangle<int>(6, 73 + 6 + 1, 188, 12));
    f.panel.removeChildComponent(&extra);
    EXPECT_EQ(f.panel.getHeight(), 78);
}

TEST(FlowLayoutPanel, ARowGivesItsChildrenTheInsideHeightAndTakesTheWidthTheyNeed)
{
    FlowLayoutPanel panel;
    panel.SetVertical(false);
    panel.setSize(10, 40);
    panel.SetPadding(1, 2, 3, 4);
    panel.SetSpacing(5, 0);
    juce::Component a, b;
    a.setSize(20, 5);
    b.setSize(30, 5);
    panel.addAndMakeVisible(a);
    panel.addAndMakeVisible(b);
    EXPECT_EQ(a.getBounds(), juce::Rectangle<int>(1, 2, 20, 34));
    EXPECT_EQ(b.getBounds(), juce::Rectangle<int>(26, 2, 30, 34));
    EXPECT_EQ(panel.getWidth(), 1 + 20 + 5 + 30 + 3);
    EXPECT_EQ(panel.getHeight(), 40);
}
TEST(FlowLayoutPanel, AnUnnamedPanelInAWindowTakesItsClassName)
{
    auto window = gui_test::MakeTopLevel();
    FlowLayoutPanel panel;
    window->addAndMakeVisible(panel);
    EXPECT_EQ(panel.getName(), "");
    gui_test::ShowOnDesktop(*window);
    EXPECT_TRUE(gui_test::PumpUntil([&panel] { return panel.getName().isNotEmpty(); }));
    EXPECT_EQ(panel.getName(), "pz::View::Components::FlowLayoutPanel");
    window->removeChildComponent(&panel);
}
} // namespace pryx::test::flow_layout_panel
