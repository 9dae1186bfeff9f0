// A flow layout panel lines all its children up with padding, margins and spacing, follows their
// sizes and removal even off screen, and inside its viewport takes the visible width.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/FlowLayoutPanel.h"
#include "PryxShared/View/Components/Viewport.h"

#include <array>
#include <memory>
#include <vector>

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
    // After the last child: its margin, the bottom padding and the top padding again.
    EXPECT_EQ(f.panel.getHeight(), 70 + 10 + 1 + 5 + 3);

    if (const auto folder = juce::SystemStats::getEnvironmentVariable("PRYX_SCREENSHOT_DIR", {}); folder.isNotEmpty())
    {
        juce::Image image(juce::Image::RGB, f.viewport.getWidth(), 100, true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::darkgrey);
        g.setColour(juce::Colours::black);
        g.fillRect(f.panel.getBounds());
        const juce::Colour colours[] = { juce::Colours::orange, juce::Colours::teal, juce::Colours::violet };
        for (int i = 0; i < 3; ++i)
        {
            g.setColour(colours[i]);
            g.fillRect(f.Child(i).getBounds());
        }
        gui_test::WritePng(image, juce::File(folder).getChildFile("flow-layout-column.png"));
    }
}

TEST(FlowLayoutPanel, ChildrenThatGrowOrComeMoveTheOnesAfterThemAndHiddenOnesKeepTheirPlace)
{
    Fixture f;
    f.Child(0).setSize(15, 50); // 30 more
    EXPECT_EQ(f.Child(1).getY(), 62);
    EXPECT_EQ(f.Child(2).getY(), 100);
    EXPECT_EQ(f.panel.getHeight(), 119);

    f.Child(1).setVisible(false);
    EXPECT_EQ(f.Child(2).getY(), 100);
    EXPECT_EQ(f.panel.getHeight(), 119);
    f.Child(1).setSize(15, 40); // 10 more, while hidden
    EXPECT_EQ(f.Child(2).getY(), 110);

    juce::Component extra;
    extra.setSize(15, 12);
    f.panel.addAndMakeVisible(extra);
    EXPECT_EQ(extra.getBounds(), juce::Rectangle<int>(6, 110 + 10 + 1 + 6 + 1, 188, 12));
    f.panel.removeChildComponent(&extra);
    EXPECT_EQ(f.panel.getHeight(), 129);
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
    EXPECT_EQ(a.getBounds(), juce::Rectangle<int>(1, 2, 20, 40));
    EXPECT_EQ(b.getBounds(), juce::Rectangle<int>(26, 2, 30, 40));
    EXPECT_EQ(panel.getWidth(), 1 + 20 + 5 + 30 + 3 + 1);
    EXPECT_EQ(panel.getHeight(), 40);
}

TEST(FlowLayoutPanel, PlacesChildrenAndTakesItsLengthFromPaddingsMarginsAndSpacings)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        const char* name;
        bool vertical;
        juce::Point<int> size;
        std::array<int, 4> padding; // left, top, right, bottom
        juce::Point<int> margin, spacing;
        std::vector<juce::Point<int>> children;
        std::vector<R> expected;
        juce::Point<int> expectedSize;
    };
    const std::vector<Case> cases {
        { "empty row", false, { 50, 30 }, {}, {}, {}, {}, {}, { 0, 30 } },
        { "empty column", true, { 50, 30 }, {}, {}, {}, {}, {}, { 50, 0 } },
        { "empty padded column", true, { 50, 30 }, { 1, 2, 3, 4 }, {}, {}, {}, {}, { 50, 2 + 4 + 2 } },
        { "empty row with margins", false, { 50, 30 }, {}, { 3, 4 }, {}, {}, {}, { 3, 30 } },
        { "column padded left and right", true, { 200, 30 }, { 10, 0, 10, 0 }, {}, {}, { { 15, 20 } },
          { R(10, 0, 170, 20) }, { 200, 20 } },
        { "one-child column with margins", true, { 100, 30 }, { 2, 1, 3, 4 }, { 5, 6 }, { 9, 9 }, { { 15, 20 } },
          { R(7, 7, 93, 20) }, { 100, 7 + 20 + 6 + 4 + 1 } },
        { "row with margins and spacing", false, { 10, 40 }, { 1, 2, 3, 4 }, { 2, 3 }, { 5, 6 },
          { { 20, 5 }, { 30, 5 } }, { R(3, 5, 20, 40), R(32, 5, 30, 40) }, { 32 + 30 + 2 + 3 + 1, 40 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FlowLayoutPanel panel;
        // The orientation first: a column panel takes its height from its children at once.
        panel.SetVertical(c.vertical);
        panel.setBounds(5, 6, c.size.x, c.size.y);
        panel.SetPadding(c.padding[0], c.padding[1], c.padding[2], c.padding[3]);
        panel.SetItemMargin(c.margin.x, c.margin.y);
        panel.SetSpacing(c.spacing.x, c.spacing.y);
        std::vector<std::unique_ptr<juce::Component>> children;
        for (const auto childSize : c.children)
        {
            children.push_back(std::make_unique<juce::Component>());
            children.back()->setSize(childSize.x, childSize.y);
            panel.addAndMakeVisible(*children.back());
        }
        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ(children[i]->getBounds(), c.expected[i]) << "child " << i;
        EXPECT_EQ(panel.getBounds(), R(5, 6, c.expectedSize.x, c.expectedSize.y));
    }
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
