// Per-state texts and images of controls, and the default screen density.
#include "PryxShared/View/Components/PZControl.h"
#include "PryxShared/View/Utils/IDpi.h"

#include <gtest/gtest.h>

namespace pryx::test::pz_control
{
using pz::View::Components::PZControl;

class StatefulControl : public PZControl
{
public:
    int32_t state = 1;
    int32_t GetControlState() const override { return state; }
};

struct TextCase
{
    const char* name;
    std::map<int32_t, juce::String> texts;
    int32_t state;
    std::optional<juce::String> expected;
};

class ControlStateText : public testing::TestWithParam<TextCase>
{
};

TEST_P(ControlStateText, ExactStateThenVariantThenKey1)
{
    const auto& c = GetParam();
    StatefulControl control;
    control.state = c.state;
    control.stateTexts = c.texts;
    control.stateOptionalTexts = c.texts;
    EXPECT_EQ(control.FindStateText(), c.expected.value_or(juce::String())) << c.name;
    EXPECT_EQ(control.FindStateOptionalText(), c.expected) << c.name;
    EXPECT_EQ(control.GetFirstText(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    States, ControlStateText,
    testing::Values(TextCase { "exact", { { 0x41, "exact" }, { 0x01, "variant" } }, 0x41, juce::String("exact") },
                    TextCase { "variant", { { 0x01, "variant" } }, 0x41, juce::String("variant") },
                    TextCase { "key1", { { 1, "one" } }, 0x182, juce::String("one") },
                    TextCase { "otherVariantOnly", { { 3, "three" } }, 0x182, std::nullopt },
                    TextCase { "empty", {}, 0x81, std::nullopt }),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(PZControl, StateImageFallsBackToTheDefaultImage)
{
    StatefulControl control;
    control.state = 0x102;
    EXPECT_EQ(control.FindStateImage(), nullptr);
    control.defaultImage = std::make_shared<juce::DrawableRectangle>();
    EXPECT_EQ(control.FindStateImage(), control.defaultImage);
    control.stateImages[1] = std::make_shared<juce::DrawableRectangle>();
    EXPECT_EQ(control.FindStateImage(), control.defaultImage) << "images have no key-1 fallback";
    control.stateImages[2] = std::make_shared<juce::DrawableRectangle>();
    EXPECT_EQ(control.FindStateImage(), control.stateImages[2]);
    EXPECT_EQ(PZControl().GetControlState(), 1);
}

TEST(Dpi, DefaultIs96AndScalesNothing)
{
    const auto& dpi = pz::View::Utils::IDpi::GetDefault();
    EXPECT_EQ(&dpi, &pz::View::Utils::IDpi::GetDefault());
    EXPECT_EQ(dpi.GetDpi(), 96);
    EXPECT_DOUBLE_EQ(dpi.ScaleLength(1.5), 1.5);
    EXPECT_EQ(dpi.ScalePixels(7), 7);
    EXPECT_EQ(dpi.ScaleBorder(std::nullopt), pz::View::Utils::Border(0.0f));
    EXPECT_EQ(dpi.ScaleBorder(pz::View::Utils::Border(1.0f, 2.0f, 3.0f, 4.0f)), pz::View::Utils::Border(1.0f, 2.0f, 3.0f, 4.0f));
}
} // namespace pryx::test::pz_control
