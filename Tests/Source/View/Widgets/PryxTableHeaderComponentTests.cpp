// The tables' header: registered column ranges and the outline drawn around the header.
#include "View/Widgets/PryxTableHeaderComponent.h"

#include "PryxSharedViews/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace pryx::test::table_header
{
using View::PryxTableHeaderComponent;
using Ranges = std::vector<std::pair<int32_t, int32_t>>;

TEST(PryxTableHeaderComponent, RangesAreOrderedAndNeverShareAColumn)
{
    struct Step
    {
        int32_t first, last;
        int result;
        Ranges after;
    };
    const Step steps[] = {
        { 6, 10, 0, { { 6, 10 } } },
        { 6, 8, 1, { { 6, 10 } } },     // inside
        { 2, 6, 1, { { 6, 10 } } },     // touches the first id
        { 12, 10, 1, { { 6, 10 } } },   // backwards, touches the last id
        { 11, 12, 0, { { 6, 10 }, { 11, 12 } } },
        { 9, 3, 1, { { 6, 10 }, { 11, 12 } } },
        { 5, 1, 0, { { 6, 10 }, { 11, 12 }, { 1, 5 } } },
        { 0, 20, 1, { { 6, 10 }, { 11, 12 }, { 1, 5 } } }, // spans them all
    };
    PryxTableHeaderComponent header;
    for (const auto& step : steps)
    {
        EXPECT_EQ(header.AddColumnRange(step.first, step.last), step.result) << step.first << ".." << step.last;
        EXPECT_EQ(header.GetColumnRanges(), step.after) << step.first << ".." << step.last;
    }
    for (const auto& [id, inside] : std::vector<std::pair<int32_t, bool>> { { 0, false }, { 1, true }, { 5, true }, { 6, true },
                                                                          { 10, true }, { 12, true }, { 13, false }, { -1, false } })
        EXPECT_EQ(header.IsInColumnRange(id), inside) << id;
}

TEST(PryxTableHeaderComponent, OutlinesItsBoundsInTheOutlineColour)
{
    PryxTableHeaderComponent header;
    header.addColumn("Name", 6, 80);
    header.addColumn("Vendor", 7, 60);
    header.setColour(juce::TableHeaderComponent::outlineColourId, juce::Colour(0xff102030));
    header.setSize(200, 24);
    const auto image = gui_test::Paint(200, 24, [&](juce::Graphics& g) { header.paint(g); });
    gui_test::WritePng(image, juce::File("/tmp/pryx-table-header.png"));
    const juce::Colour outline(0xff102030);
    for (const auto& [x, y] : std::vector<std::pair<int, int>> { { 0, 0 }, { 199, 12 }, { 100, 23 }, { 0, 12 }, { 170, 0 } })
        EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(x, y), outline)) << x << "," << y;
    EXPECT_FALSE(gui_test::CountsAs(image.getPixelAt(40, 12), outline)) << "inside";
}
} // namespace pryx::test::table_header
