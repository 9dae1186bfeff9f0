#include "FrameworkTestSupport.h"

using namespace zbfx_test;

namespace
{
EffectRegistry::Creator gainCreator()
{
    return [] { return std::make_shared<TestGainEffect>(); };
}
} // namespace

TEST (EffectRegistry, RegistersCreatorsAndMetadataTexts)
{
    EffectRegistry registry ({ { "gain", gainCreator() }, { "gain", nullptr } }); // the first entry wins
    ASSERT_TRUE (registry.getCreator ("gain"));
    auto a = registry.getCreator ("gain")();
    auto b = registry.getCreator ("gain")();
    EXPECT_NE (a, b);
    EXPECT_FALSE (registry.getCreator ("Gain"));
    EXPECT_FALSE (registry.getCreator (""));

    EXPECT_TRUE (registry.registerEffect ("textOnly", nullptr, "{\"textOnly\":{}}"));
    EXPECT_FALSE (registry.getCreator ("textOnly"));
    EXPECT_TRUE (registry.registerEffectMetadata ("other", "{\"textOnly\":{}}"));
    EXPECT_EQ (registry.getRegisteredMetadata().size(), 2u);

    testing::internal::CaptureStderr();
    EXPECT_FALSE (registry.registerEffect ("gain", gainCreator(), "{}"));
    EXPECT_FALSE (registry.registerEffect ("fresh", gainCreator(), ""));
    EXPECT_FALSE (registry.registerEffect ("", gainCreator(), nullptr));
    EXPECT_FALSE (registry.registerEffect ("fresh", nullptr, nullptr));
    const auto errors = testing::internal::GetCapturedStderr();
    EXPECT_NE (errors.find ("Creator already registered for 'gain'"), std::string::npos);
    EXPECT_EQ (registry.getRegisteredMetadata().size(), 2u);
    EXPECT_FALSE (registry.getCreator ("fresh"));
}

TEST (EffectRegistry, InstanceIsSharedAndKnowsTheTestEffect)
{
    installTestMetadata();
    auto& first = EffectRegistry::getInstance();
    EXPECT_EQ (&first, &EffectRegistry::getInstance());
    EXPECT_TRUE (first.getCreator ("testGain"));
}
