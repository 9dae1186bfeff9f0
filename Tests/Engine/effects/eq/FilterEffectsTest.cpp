#include "../common/BuiltInEffectsTestSupport.h"

#include "effects/eq/FilterEffects.h"

using namespace builtin_fx_test;

namespace
{
class FilterEffects : public BuiltInEffectTest
{
};

// Output RMS over input RMS of a steady sine, once the filters have settled.
double sineGainThrough (WebEffect& effect, double hz, double rate)
{
    const int frames = 32 * (int) (rate / 32.0 * 0.4);
    auto x = sine (hz, rate, frames, 2, 0.2f);
    auto y = x;
    effect.process (y.data(), (uint32_t) frames);
    return rmsOf (y, 2, 0, frames / 2, frames) / rmsOf (x, 2, 0, frames / 2, frames);
}

double responseOf (BiquadFilterNode& node, double hz, double rate)
{
    const double normalised = hz / (rate / 2);
    double magnitude = 0;
    node.getFrequencyResponse (1, &normalised, &magnitude);
    return magnitude;
}

TEST_F (FilterEffects, MultiFilterGivesItsNodesResponseForEveryType)
{
    const double rate = 44100;
    for (const char* type : { "lowpass", "highpass", "bandpass", "notch", "lowshelf", "highshelf", "peaking", "allpass" })
    {
        for (double at : { 50.0, 1000.0, 10000.0 })
        {
            SCOPED_TRACE (std::string (type) + " at " + std::to_string (at));
            auto effect = makeAs<FilterEffect> ("filter", (uint32_t) rate, 2);
            ASSERT_NE (effect, nullptr);
            ASSERT_TRUE (effect->setEnumParamValue ("filterType", type).ok);
            ASSERT_TRUE (effect->setFloatParamValue ("frequency", 1200).ok);
            ASSERT_TRUE (effect->setFloatParamValue ("q", 1.5).ok);
            ASSERT_TRUE (effect->setFloatParamValue ("gain", 7).ok);
            const double measured = sineGainThrough (*effect, at, rate);
            EXPECT_EQ (effect->getNode()->getType(), type);
            const double expected = responseOf (*effect->getNode(), at, rate);
            EXPECT_NEAR (measured, expected, 0.01 * std::max (expected, 0.05));
        }
    }
}

TEST_F (FilterEffects, ResonanceZeroReachesTheNodeAsTheFixedSets)
{
    const double rate = 48000;
    for (const auto& [type, factor] : { std::pair { "notch", 0.0f }, std::pair { "allpass", -1.0f } })
    {
        auto effect = make ("filter", (uint32_t) rate, 2);
        ASSERT_TRUE (effect->setEnumParamValue ("filterType", type).ok);
        ASSERT_TRUE (effect->setFloatParamValue ("q", 0.0).ok);
        auto x = sine (700, rate, 128, 2);
        auto y = x;
        effect->process (y.data(), 128);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR (y[i], factor * x[i], 1e-6f) << type;
    }
}

TEST_F (FilterEffects, FrequenciesAtOrAboveNyquistGiveTheFixedResponses)
{
    // At 16 kHz the multi filter's 12 kHz lies above the Nyquist frequency.
    const double rate = 16000;
    const float shelf = (float) std::pow (10.0, 6.0 / 20.0);
    for (const auto& [type, factor] : { std::pair { "lowpass", 1.0f }, std::pair { "highpass", 0.0f },
                                        std::pair { "bandpass", 0.0f }, std::pair { "notch", 1.0f },
                                        std::pair { "lowshelf", shelf }, std::pair { "highshelf", 1.0f },
                                        std::pair { "peaking", 1.0f }, std::pair { "allpass", 1.0f } })
    {
        auto effect = make ("filter", (uint32_t) rate, 2);
        ASSERT_TRUE (effect->setEnumParamValue ("filterType", type).ok);
        ASSERT_TRUE (effect->setFloatParamValue ("frequency", 12000).ok);
        ASSERT_TRUE (effect->setFloatParamValue ("gain", 6).ok);
        auto x = sine (700, rate, 128, 2);
        auto y = x;
        effect->process (y.data(), 128);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR (y[i], factor * x[i], 1e-6f) << type;
    }
}

TEST_F (FilterEffects, ThreeBandEqualisersAreTheirThreeNodesInSeries)
{
    const double rate = 96000;
    struct Case
    {
        const char* slug;
        std::vector<std::pair<const char*, double>> values;
    };
    const Case cases[] = {
        { "threeBandEq", { { "lowGain", 9 }, { "midGain", -6 }, { "midFreq", 1000 }, { "highGain", 4 } } },
        { "threeBandEq", {} },
        { "threeBandEq2", { { "hpfFreq", 200 }, { "peakFreq", 1500 }, { "peakGain", -8 }, { "lpfFreq", 6000 } } },
        { "threeBandEq2", {} }, // peak gain 1 dB by default
    };
    for (const auto& c : cases)
    {
        for (double at : { 50.0, 1000.0, 10000.0 })
        {
            SCOPED_TRACE (std::string (c.slug) + " at " + std::to_string (at));
            auto effect = make (c.slug, (uint32_t) rate, 2);
            for (const auto& [p, v] : c.values)
                ASSERT_TRUE (effect->setFloatParamValue (p, v).ok) << p;
            const double measured = sineGainThrough (*effect, at, rate);
            std::array<std::shared_ptr<BiquadFilterNode>, 3> nodes;
            if (auto eq = std::dynamic_pointer_cast<ThreeBandEQEffect> (effect))
                nodes = eq->getNodes();
            else if (auto eq2 = std::dynamic_pointer_cast<ThreeBandEQEffect2> (effect))
                nodes = eq2->getNodes();
            ASSERT_NE (nodes[0], nullptr);
            double expected = 1.0;
            for (auto& node : nodes)
                expected *= responseOf (*node, at, rate);
            EXPECT_NEAR (measured, expected, 0.01 * std::max (expected, 0.05));
        }
    }
    auto eq2 = makeAs<ThreeBandEQEffect2> ("threeBandEq2");
    EXPECT_EQ (eq2->getNodes()[0]->getType(), "highpass");
    EXPECT_EQ (eq2->getNodes()[1]->getGain(), 1.0f);
    EXPECT_EQ (eq2->getNodes()[2]->getType(), "lowpass");
}

TEST_F (FilterEffects, ReinitialisingRebuildsNodesAndReappliesParameters)
{
    auto effect = makeAs<FilterEffect> ("filter", 44100, 2);
    ASSERT_TRUE (effect->setFloatParamValue ("frequency", 2000).ok);
    auto x = sine (300, 44100, 64, 2);
    effect->process (x.data(), 64);
    const auto before = effect->getNode();
    effect->init (96000, 2, true);
    EXPECT_NE (effect->getNode(), before);
    EXPECT_EQ (effect->getNode()->getFrequency(), 2000.0f);
}

TEST_F (FilterEffects, FullBypassClearsTheMultiFiltersHistory)
{
    auto effect = makeAs<FilterEffect> ("filter", 48000, 1);
    ASSERT_TRUE (effect->setFloatParamValue ("frequency", 200).ok);
    auto x = std::vector<float> (4096, 0.9f);
    effect->process (x.data(), 4096);
    effect->setBypass (true);
    auto y = std::vector<float> (4096, 0.0f);
    y[0] = 1e-3f; // keep it awake
    effect->process (y.data(), 4096);

    // From a cleared history the node answers a step exactly as a fresh node does.
    BiquadFilterNode fresh;
    fresh.init (48000, 1, 0);
    fresh.setFrequency (200.0f);
    fresh.setQ (2.0f);
    auto a = std::vector<float> (256, 0.5f);
    auto b = a;
    effect->getNode()->process (a.data(), a.data(), 256);
    fresh.process (b.data(), b.data(), 256);
    EXPECT_EQ (a, b);
}
} // namespace
