// Drag feedback: the drop indicator's fill, outline and arrows, and the bubble message's wrapping and
// placement beside its target.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/BubbleMessage.h"
#include "PryxShared/View/Components/DropIndicator.h"

namespace pryx::test::drop_feedback
{
using pz::View::Components::BubbleMessage;
using pz::View::Components::DropIndicator;

struct IndicatorCase
{
    const char* name;
    int32_t arrows;
    bool areaMode;
    bool rightArrow;
    bool downArrowAtCentre;
    bool outlineOnRightEdge;
};

class DropIndicatorPaint : public testing::TestWithParam<IndicatorCase>
{
};

TEST_P(DropIndicatorPaint, FillsTheAreaHalfTransparentAndDrawsOnlyTheArrowsAskedFor)
{
    DropIndicator indicator;
    indicator.setSize(100, 60);
    indicator.area = { 0, 0, 100, 60 };
    indicator.arrows = GetParam().arrows;
    indicator.areaMode = GetParam().areaMode;
    const auto image = gui_test::Paint(100, 60, [&](juce::Graphics& g) { indicator.paint(g); });
    const auto opaque = juce::Colours::white;
    const auto half = juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x80));

    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(50, 45), half));
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(0, 30), opaque)) << "left edge";
    EXPECT_EQ(gui_test::CountsAs(image.getPixelAt(99, 30), opaque), GetParam().outlineOnRightEdge);
    // The right arrow's box is (2, 25.5, 9, 9); the down arrow's (45.5, 2, 9, 9).
    EXPECT_EQ(gui_test::CountsAs(image.getPixelAt(6, 30), opaque), GetParam().rightArrow);
    EXPECT_EQ(gui_test::CountsAs(image.getPixelAt(50, 6), opaque), GetParam().downArrowAtCentre);
}

INSTANTIATE_TEST_SUITE_P(Modes, DropIndicatorPaint,
                         testing::Values(IndicatorCase { "NoArrows", 0, true, false, false, true },
                                         IndicatorCase { "BothArrows", 3, true, true, true, true },
                                         IndicatorCase { "LineModeDownArrowAtStart", 2, false, false, false, false }),
                         [](const auto& info) { return std::string(info.param.name); });

class DropIndicators : public gui_test::SharedLookAndFeelTest
{
};

TEST_F(DropIndicators, IsATemporaryWindowThatTakesNoInput)
{
    auto indicator = DropIndicator::Create();
    ASSERT_NE(indicator->getPeer(), nullptr);
    EXPECT_EQ(indicator->getPeer()->getStyleFlags() & 1030, 1030);
    EXPECT_TRUE(indicator->isAlwaysOnTop());
    bool self = true, children = true;
    indicator->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
}

class BubbleMessages : public gui_test::SharedLookAndFeelTest
{
protected:
    juce::Component parent;
    void SetUp() override
    {
        SharedLookAndFeelTest::SetUp();
        parent.setSize(800, 600);
    }
};

TEST_F(BubbleMessages, LongTextWrapsUnlessSingleLine)
{
    const juce::String text = "Drop here to move the section to the end of the arrangement and keep its clips";
    BubbleMessage wrapped;
    parent.addAndMakeVisible(wrapped);
    wrapped.ShowAt({ 400, 100 }, text);
    EXPECT_GT(wrapped.GetLayout().getNumLines(), 1);
    EXPECT_LE(wrapped.GetLayout().getWidth(), static_cast<float>(BubbleMessage::WrapWidth));

    BubbleMessage single;
    single.singleLine = true;
    parent.addAndMakeVisible(single);
    single.ShowAt({ 400, 100 }, text);
    EXPECT_EQ(single.GetLayout().getNumLines(), 1);
    EXPECT_GT(single.getWidth(), wrapped.getWidth());
}

TEST_F(BubbleMessages, SitsAboveATargetWithRoomAboveAndBelowOneNearTheTop)
{
    BubbleMessage bubble;
    parent.addAndMakeVisible(bubble);
    bubble.ShowAt({ 400, 500 }, "Move here");
    EXPECT_TRUE(bubble.IsAboveTarget());
    EXPECT_LE(bubble.getBottom(), 500);

    bubble.ShowAt({ 400, 5 }, "Move here");
    EXPECT_FALSE(bubble.IsAboveTarget());
    EXPECT_GE(bubble.getY(), 5);

    parent.setOpaque(true);
    EXPECT_TRUE(gui_test::WritePng(parent.createComponentSnapshot(bubble.getBounds().expanded(10)),
                                   juce::File("/tmp/bubble-message.png")));
}
} // namespace pryx::test::drop_feedback
