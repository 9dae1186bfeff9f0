#include "FrameworkTestSupport.h"

#include "effects/framework/EffectChain.h"
#include "effects/metadata/EffectDataJson.h"
#include "graph/TerminalNode.h"

#include <thread>

using namespace zbfx_test;

namespace
{
std::shared_ptr<EffectChain> makeChain (int sampleRate = 48000, int channels = 1)
{
    installTestMetadata();
    auto chain = std::make_shared<EffectChain> (channels);
    chain->init (sampleRate, true);
    return chain;
}

std::shared_ptr<TestGainEffect> gainAt (EffectChain& chain, int index)
{
    return std::dynamic_pointer_cast<TestGainEffect> (chain.getEffect (index));
}

std::vector<std::string> uniqueIds (EffectChain& chain)
{
    std::vector<std::string> ids;
    for (int i = 0; i < chain.getNumEffects(); ++i)
        ids.push_back (chain.getEffect (i)->getUniqueId());
    return ids;
}

// Runs blocks of constant input until start-up smoothing has passed.
void settle (EffectChain& chain, int channels = 1)
{
    for (int i = 0; i < 4; ++i)
    {
        auto block = constant (32, channels, 1.0f);
        chain.process (block.data(), 32);
    }
}
} // namespace

TEST (EffectChain, EditsClampIndicesAndReportMisses)
{
    auto chain = makeChain();
    EXPECT_EQ (chain->getEffect (0), nullptr);
    auto a = chain->addEffect ("testGain", 0);
    auto b = chain->addEffect ("testGain", -5); // prepends
    auto c = chain->addEffect ("describedOnly", 99); // appends
    ASSERT_EQ (chain->getNumEffects(), 3);
    EXPECT_EQ (chain->getEffect (0), b);
    EXPECT_EQ (chain->getEffect (2), c);
    EXPECT_EQ (chain->getEffect (42), c);

    EXPECT_TRUE (chain->moveEffect (b, 2).ok);
    EXPECT_EQ (chain->getEffect (2), b);
    EXPECT_EQ (chain->getEffect (0), a);

    auto other = makeChain();
    auto stranger = other->addEffect ("testGain", 0);
    EXPECT_EQ (chain->removeEffect (stranger).message, "Effect not found in chain. Can't remove it. slug:testGain ");
    EXPECT_EQ (chain->moveEffect (nullptr, 0).message, "Sorry, can't move a null effect. Giving up. ");
    EXPECT_TRUE (chain->removeEffect (c).ok);
    EXPECT_EQ (chain->getNumEffects(), 2);

    auto replacement = chain->replaceEffect ("describedOnly", 0);
    ASSERT_NE (replacement, nullptr);
    EXPECT_EQ (chain->getEffect (0), replacement);
    EXPECT_EQ (chain->getNumEffects(), 2);

    std::shared_ptr<zb::LiveEffect> none;
    captureErrors ([&] { none = chain->addEffect ("gater", 0); });
    EXPECT_EQ (none, nullptr);
    EXPECT_EQ (chain->getNumEffects(), 2);
}

TEST (EffectChain, BypassCounts)
{
    auto chain = makeChain();
    EXPECT_FALSE (chain->isNoneBypassed());
    for (int i = 0; i < 3; ++i)
        chain->addEffect ("testGain", i);
    chain->getEffect (1)->setBypass (true);
    EXPECT_EQ (chain->getNumBypassed(), 1);
    EXPECT_TRUE (chain->isPartiallyBypassed());
    EXPECT_FALSE (chain->isAllBypassed());
    chain->setAllBypassed (true);
    EXPECT_TRUE (chain->isAllBypassed());
}

TEST (EffectChain, SetStateByUniqueIdKeepsInstances)
{
    auto chain = makeChain();
    auto a = chain->addEffect ("testGain", 0);
    auto b = chain->addEffect ("describedOnly", 1);
    auto c = chain->addEffect ("testGain", 2);

    auto state = chain->getState();
    std::reverse (state.begin(), state.end());
    state[0].floatParams[0].value = 1.5; // c's gain
    ASSERT_TRUE (chain->setState (state).ok);
    EXPECT_EQ (chain->getEffect (0), c);
    EXPECT_EQ (chain->getEffect (1), b);
    EXPECT_EQ (chain->getEffect (2), a);
    EXPECT_DOUBLE_EQ (gainAt (*chain, 0)->getFloatParamValue ("gain"), 1.5);

    // B keeps its instance and moves first; the entry without an id reuses the first later effect of its
    // slug (C); A goes.
    std::vector<zb::EffectData> next { chain->getEffect (1)->getState(), zb::EffectData { "testGain", false, {}, {}, {}, "" } };
    next[1].floatParams = { { "gain", 0.25, {} } };
    ASSERT_TRUE (chain->setState (next).ok);
    ASSERT_EQ (chain->getNumEffects(), 2);
    EXPECT_EQ (chain->getEffect (0), b);
    EXPECT_EQ (chain->getEffect (1), c);
    EXPECT_DOUBLE_EQ (gainAt (*chain, 1)->getFloatParamValue ("gain"), 0.25);

    ASSERT_TRUE (chain->setState ({}).ok);
    EXPECT_TRUE (chain->isEmpty());
}

TEST (EffectChain, EntriesWithoutIdsReuseEffectsBySlugInChainOrder)
{
    auto chain = makeChain();
    auto first = chain->addEffect ("testGain", 0);
    auto second = chain->addEffect ("testGain", 1);
    std::vector<zb::EffectData> state (2, zb::EffectData { "testGain", false, {}, {}, {}, "" });
    ASSERT_TRUE (chain->setState (state).ok);
    EXPECT_EQ (chain->getEffect (0), first);
    EXPECT_EQ (chain->getEffect (1), second);

    std::vector<zb::EffectData> unsupported { zb::EffectData { "unknownEffect", false, {}, {}, {}, "" } };
    EXPECT_EQ (chain->setState (unsupported).message, "Effect chain not supported ");
    EXPECT_EQ (chain->getNumEffects(), 2);
}

TEST (EffectChain, StateRoundTripsThroughJson)
{
    auto chain = makeChain();
    auto gain = std::dynamic_pointer_cast<WebEffect> (chain->addEffect ("testGain", 0));
    chain->addEffect ("describedOnly", 1);
    gain->setEnumParamValue ("mode", "hard");
    gain->setFloatParamValue ("gain", 0.75);
    chain->getEffect (1)->setBypass (true);

    const auto json = effectDataToJsonString (chain->getState());
    auto copy = makeChain();
    ASSERT_TRUE (copy->setState (zb::EffectMetadataManager::jsonToEffectData (json, true)).ok);
    EXPECT_EQ (copy->getState(), chain->getState());
    EXPECT_EQ (uniqueIds (*copy), uniqueIds (*chain));
    EXPECT_EQ (effectDataToJsonString (copy->getState()), json);
}

TEST (EffectChain, PresetsLoadAndAreRecognised)
{
    auto chain = makeChain();
    EXPECT_EQ (chain->getPreset(), "custom");
    ASSERT_TRUE (chain->loadPreset ("loud").ok);
    ASSERT_EQ (chain->getNumEffects(), 1);
    EXPECT_DOUBLE_EQ (gainAt (*chain, 0)->getFloatParamValue ("gain"), 2.0);
    EXPECT_EQ (chain->getPreset(), "loud");

    gainAt (*chain, 0)->setFloatParamValue ("gain", 1.0);
    EXPECT_EQ (chain->getPreset(), "custom");
    EXPECT_EQ (chain->loadPreset ("missing").message, "Preset not available. slug:missing ");
}

TEST (EffectChain, InitKeepsInstancesAndPreparesEffectsAddedBeforeIt)
{
    installTestMetadata();
    EffectChain chain (1);
    std::shared_ptr<zb::LiveEffect> early;
    testing::internal::CaptureStdout();
    early = chain.addEffect ("testGain", 0); // no rate yet: created without initialisation
    testing::internal::GetCapturedStdout();
    ASSERT_NE (early, nullptr);
    EXPECT_EQ (gainAt (chain, 0)->getSampleRate(), 0u);

    chain.init (44100, true);
    EXPECT_EQ (chain.getEffect (0), early);
    EXPECT_EQ (gainAt (chain, 0)->getSampleRate(), 44100u);
    settle (chain);
    auto block = constant (32, 1, 0.5f);
    chain.process (block.data(), 32);
    EXPECT_FLOAT_EQ (block[31], 0.5f);
}

TEST (EffectChain, WetDryRampsOverOneBlock)
{
    auto chain = makeChain();
    auto gain = std::dynamic_pointer_cast<WebEffect> (chain->addEffect ("testGain", 0));
    gain->setFloatParamValue ("gain", 2.0); // processed = 2 x unprocessed
    settle (*chain);

    chain->setMix (0.0f);
    auto block = constant (64, 1, 1.0f);
    chain->process (block.data(), 64);
    for (int k = 0; k < 32; ++k)
        EXPECT_NEAR (block[(size_t) k], 2.0f * (1.0f - k / 32.0f) + k / 32.0f, 1e-5f) << k;
    for (int k = 32; k < 64; ++k)
        EXPECT_FLOAT_EQ (block[(size_t) k], 1.0f) << k;

    chain->setMix (0.5f);
    block = constant (64, 1, 1.0f);
    chain->process (block.data(), 64);
    block = constant (64, 1, 1.0f);
    chain->process (block.data(), 64);
    for (float s : block)
        EXPECT_FLOAT_EQ (s, 1.5f);

    chain->setMixMuted (true);
    block = constant (64, 1, 1.0f);
    chain->process (block.data(), 64);
    EXPECT_FLOAT_EQ (block[63], 1.0f);
}

TEST (EffectChain, FullyWetChainGivesExactlyTheEffectsOutput)
{
    auto chain = makeChain();
    auto gain = std::dynamic_pointer_cast<WebEffect> (chain->addEffect ("testGain", 0));
    gain->setFloatParamValue ("gain", 0.5);
    settle (*chain);
    auto block = constant (32, 1, 0.8f);
    chain->process (block.data(), 32);
    EXPECT_EQ (block, constant (32, 1, 0.4f));
}

TEST (EffectChain, RejectsBadBlocksAndReportsTheFirstNonFinite)
{
    auto chain = makeChain();
    chain->addEffect ("testGain", 0);
    auto odd = constant (48, 1, 0.3f);
    auto errors = captureErrors ([&] { chain->process (odd.data(), 48); });
    EXPECT_NE (errors.find ("numFrames:48, FRAMES_PER_BLOCK:32"), std::string::npos);
    EXPECT_EQ (odd, constant (48, 1, 0.3f));

    auto nan = constant (32, 1, 0.3f);
    nan[4] = std::nanf ("");
    errors = captureErrors ([&] { chain->process (nan.data(), 32); });
    EXPECT_NE (errors.find ("Input has non-finite, testGain, [{"), std::string::npos);
    errors = captureErrors ([&] { chain->process (nan.data(), 32); });
    EXPECT_EQ (errors.find ("non-finite"), std::string::npos);

    EffectChain uninitialised (1);
    auto block = constant (32, 1, 0.3f);
    errors = captureErrors ([&] { uninitialised.process (block.data(), 32); });
    EXPECT_NE (errors.find ("called before init?"), std::string::npos);
}

TEST (EffectChain, AudioThreadPassesBlocksThroughWhileTheChainIsRebuilt)
{
    auto chain = makeChain();
    auto gain = std::dynamic_pointer_cast<WebEffect> (chain->addEffect ("testGain", 0));
    gain->setFloatParamValue ("gain", 2.0);
    settle (*chain);

    // While setState creates an effect it holds the chain's lock; a block rendered meanwhile on
    // another thread must neither wait nor be processed.
    auto block = constant (32, 1, 0.5f);
    TestGainEffect::initHook = [&] {
        std::thread audio ([&] { chain->process (block.data(), 32); });
        audio.join();
    };
    auto state = chain->getState();
    state.push_back (zb::EffectData { "testGain", false, {}, {}, {}, "" });
    EXPECT_TRUE (chain->setState (state).ok);
    TestGainEffect::initHook = nullptr;
    EXPECT_EQ (block, constant (32, 1, 0.5f));
    EXPECT_EQ (chain->getNumEffects(), 2);
}

TEST (EffectChain, CurveValueAt)
{
    const std::vector<zb::CurvePoint> curve { { 0.0, 1.0 }, { 10.0, 3.0 } };
    struct Case { double position; double expected; };
    for (const auto& c : { Case { -5, 1 }, Case { 0, 1 }, Case { 5, 2 }, Case { 10, 3 }, Case { 20, 3 } })
        EXPECT_DOUBLE_EQ (curveValueAt (c.position, curve, 0.7f), c.expected) << c.position;
    EXPECT_DOUBLE_EQ (curveValueAt (3.0, {}, 0.5f), 0.5);
    EXPECT_EQ (EffectChain (1).describe(), "[empty]");
}

namespace
{
class TestTerminal : public TerminalNode
{
public:
    explicit TestTerminal (int numCh) : TerminalNode (numCh) {}
    int32_t getSampleRate() override { return 48000; }
    bool isRealTime() override { return false; }
    bool isPlaying() override { return false; }
};

class ConstantSource : public Node
{
public:
    explicit ConstantSource (float v) : value (v) { createAudioOutput (1); }
    void process (int32_t numFrames) override
    {
        auto& buffer = audioOutput->getBuffer();
        buffer.assign ((size_t) numFrames, value);
    }

private:
    float value;
};
} // namespace

TEST (EffectChain, RendersAsANodeUnderATerminalNode)
{
    installTestMetadata();
    auto terminal = std::make_shared<TestTerminal> (1);
    auto source = std::make_shared<ConstantSource> (0.5f);
    auto chain = std::make_shared<EffectChain> (1);
    chain->connect (terminal);
    source->connect (chain);

    std::vector<float> out (256, -1.0f);
    terminal->process (out.data(), 128); // an empty chain passes its input on
    EXPECT_FLOAT_EQ (out[100], 0.5f);

    auto gain = std::dynamic_pointer_cast<WebEffect> (chain->addEffect ("testGain", 0));
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (gain->getSampleRate(), 48000u); // the chain took the graph's rate
    gain->setFloatParamValue ("gain", 2.0);
    for (int i = 0; i < 4; ++i)
        terminal->process (out.data(), 128);
    EXPECT_FLOAT_EQ (out[127], 1.0f);

    source->disconnectAudioOutput();
    chain->disconnectAudioOutput();
}
