// Style id and size limits kept in a component's properties, and layouts clamping to the limits.
#include "PryxShared/View/Components/ComponentProperties.h"
#include "PryxShared/View/Components/PryxComponent.h"
#include "PryxShared/View/Presentation/LookAndFeel.h"

#include <gtest/gtest.h>

#include <vector>

namespace pryx::test::component_properties
{
using pz::View::SizeLimits;

class StyledProbe : public pz::View::PryxComponentT<juce::Component>
{
public:
    void OnStyleIdChanged(std::optional<int32_t> id) override { changes.push_back(id); }
    std::vector<std::optional<int32_t>> changes;
};

TEST(StyleId, StoredUnderTheSharedIdentifierAndAnnouncedOnChange)
{
    StyledProbe probe;
    EXPECT_EQ(pz::View::GetStyleId(probe), std::nullopt);
    EXPECT_FALSE(probe.getProperties().contains("pryxStyleId"));

    pz::View::SetStyleId(probe, 17);
    pz::View::SetStyleId(probe, 17);
    EXPECT_EQ(pz::View::GetStyleId(probe), 17);
    // The look and feel reads the same property.
    EXPECT_EQ(pz::View::Presentation::FindStyleId(probe), 17);

    pz::View::SetStyleId(probe, std::nullopt);
    EXPECT_FALSE(probe.getProperties().contains("pryxStyleId"));
    EXPECT_EQ(probe.changes, (std::vector<std::optional<int32_t>> { 17, std::nullopt }));
}

TEST(SizeLimitsProperty, UnsetLimitsAreAbsentAndPartialOnesStayPartial)
{
    juce::Component component;
    EXPECT_EQ(pz::View::GetSizeLimits(component), SizeLimits());

    pz::View::SetSizeLimits(component, { 100, std::nullopt, 400, std::nullopt });
    const auto limits = pz::View::GetSizeLimits(component);
    EXPECT_EQ(limits, (SizeLimits { 100, std::nullopt, 400, std::nullopt }));
    EXPECT_FALSE(limits.IsComplete());
    EXPECT_FALSE(component.getProperties().contains("pryxMinHeight"));

    pz::View::SetSizeLimits(component, { 100, 50, 400, 300 });
    EXPECT_TRUE(pz::View::GetSizeLimits(component).IsComplete());
    pz::View::SetSizeLimits(component, {});
    EXPECT_EQ(component.getProperties().size(), 0);
}

struct ClampCase
{
    SizeLimits limits;
    juce::Rectangle<int> wanted;
    juce::Rectangle<int> placed;
};

class LayoutClamping : public testing::TestWithParam<ClampCase>
{
};

TEST_P(LayoutClamping, BoundsStayWithinTheLimits)
{
    juce::Component component;
    pz::View::SetSizeLimits(component, GetParam().limits);
    pz::View::SetBoundsWithinLimits(component, GetParam().wanted);
    EXPECT_EQ(component.getBounds(), GetParam().placed);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutClamping,
    testing::Values(ClampCase { {}, { 5, 6, 30, 40 }, { 5, 6, 30, 40 } },
                    ClampCase { { 50, 60, std::nullopt, std::nullopt }, { 5, 6, 30, 40 }, { 5, 6, 50, 60 } },
                    ClampCase { { std::nullopt, std::nullopt, 20, 25 }, { 5, 6, 30, 40 }, { 5, 6, 20, 25 } },
                    ClampCase { { 10, 10, 100, 100 }, { 0, 0, 40, 140 }, { 0, 0, 40, 100 } },
                    // A maximum below the minimum: the minimum wins.
                    ClampCase { { 80, std::nullopt, 60, std::nullopt }, { 0, 0, 70, 10 }, { 0, 0, 80, 10 } }));
} // namespace pryx::test::component_properties
