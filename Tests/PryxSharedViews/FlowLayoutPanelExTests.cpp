// The stretching flow panel: nothing moves before it is first shown; then children stack with one
// spacing, and stretchy children share the free length within their size limits.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/ComponentProperties.h"
#include "PryxShared/View/Components/FlowLayoutPanelEx.h"

#include <array>

namespace pryx::test::flow_layout_panel_ex
{
using pz::View::Components::FlowLayoutPanelEx;

struct Fixture
{
    explicit Fixture(int orientation)
    {
        panel.orientation = orientation;
        panel.setBounds(0, 0, 120, 120);
        for (auto& child : children)
        {
            child.setBounds(50, 50, 10, 10);
            panel.addAndMakeVisible(child);
        }
    }
    void Show()
    {
        window->addAndMakeVisible(panel);
        gui_test::ShowOnDesktop(*window);
        gui_test::PumpUntil([this] { return !panel.IsLayoutSuspended(); });
    }
    ~Fixture() { window->removeChildComponent(&panel); }

    std::unique_ptr<juce::Component> window = gui_test::MakeTopLevel({ 10, 10, 300, 300 });
    FlowLayoutPanelEx panel;
    std::array<juce::Component, 3> children;
};

TEST(FlowLayoutPanelEx, LeavesChildrenAloneUntilFirstShownThenStacksThemWithOneSpacing)
{
    Fixture f(2);
    EXPECT_EQ(f.children[1].getBounds(), juce::Rectangle<int>(50, 50, 10, 10));
    f.Show();
    EXPECT_EQ(f.children[0].getBounds(), juce::Rectangle<int>(0, 2, 120, 10));
    EXPECT_EQ(f.children[2].getBounds(), juce::Rectangle<int>(0, 26, 120, 10));
    // Without item modes the panel takes the height of its content.
    EXPECT_EQ(f.panel.getHeight(), 38);
    EXPECT_EQ(f.panel.GetContentHeight(), 38);

    f.children[0].setSize(120, 30); // a child that grows pushes the others down
    EXPECT_EQ(f.children[2].getY(), 46);
    f.panel.SetWideSpacing();
    f.panel.UpdateLayout();
    EXPECT_EQ(f.children[1].getY(), 5 + 30 + 5);
}

struct StretchCase
{
    const char* what;
    int orientation;
    std::optional<int> maxFirst, minSecond;
    int fixedLength;
    int first, second;
};

class FlowLayoutPanelExStretch : public testing::TestWithParam<StretchCase>
{
};

TEST_P(FlowLayoutPanelExStretch, SharesTheFreeLengthWithinLimits)
{
    const auto& c = GetParam();
    Fixture f(c.orientation);
    const bool across = c.orientation == 1;
    pz::View::SizeLimits first, second;
    (across ? first.maxWidth : first.maxHeight) = c.maxFirst;
    (across ? second.minWidth : second.minHeight) = c.minSecond;
    pz::View::SetSizeLimits(f.children[0], first);
    pz::View::SetSizeLimits(f.children[1], second);
    f.children[2].setSize(c.fixedLength, c.fixedLength);
    f.panel.SetItemMode(f.children[0], FlowLayoutPanelEx::ModeStretch);
    f.panel.SetItemMode(f.children[1], FlowLayoutPanelEx::ModeStretch);
    f.Show();
    const auto length = [across](const juce::Component& c) { return across ? c.getWidth() : c.getHeight(); };
    EXPECT_EQ(length(f.children[0]), c.first) << c.what;
    EXPECT_EQ(length(f.children[1]), c.second) << c.what;
    EXPECT_EQ(f.panel.getHeight(), 120) << "stretching panels keep their size";
}

// The panel is 120 long with spacing 2: four gaps leave 112 minus the fixed child.
INSTANTIATE_TEST_SUITE_P(
    Table, FlowLayoutPanelExStretch,
    testing::Values(StretchCase { "equal shares", 2, std::nullopt, std::nullopt, 12, 50, 50 },
                    StretchCase { "one limited to 30 leaves the rest to the other", 1, 30, std::nullopt, 12, 30, 70 },
                    StretchCase { "an odd pixel goes to the first", 2, std::nullopt, std::nullopt, 11, 51, 50 },
                    StretchCase { "fixed children longer than the panel leave nothing, minimum or not", 2, std::nullopt, 40,
                                  200, 0, 0 }));

TEST(FlowLayoutPanelEx, LaysOutLeftToRightAcrossTheFullHeight)
{
    Fixture f(1);
    f.children[1].setSize(25, 10);
    f.Show();
    // Without item modes even a row takes the final offset (53) as its height, and its children
    // follow that height.
    EXPECT_EQ(f.panel.getHeight(), 53);
    EXPECT_EQ(f.children[0].getBounds(), juce::Rectangle<int>(2, 0, 10, 53));
    EXPECT_EQ(f.children[1].getBounds(), juce::Rectangle<int>(14, 0, 25, 53));
    EXPECT_EQ(f.children[2].getBounds(), juce::Rectangle<int>(41, 0, 10, 53));

    f.panel.SetItemMode(f.children[1], 0); // any entry stops the panel from resizing itself
    f.panel.setSize(120, 90);
    EXPECT_EQ(f.children[1].getBounds(), juce::Rectangle<int>(14, 0, 25, 90));
}
} // namespace pryx::test::flow_layout_panel_ex
