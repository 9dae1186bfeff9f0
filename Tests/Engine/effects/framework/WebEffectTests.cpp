#include "FrameworkTestSupport.h"

#include "effects/metadata/EffectDataJson.h"
#include "transport/Transport.h"

#include <cmath>
#include <thread>

using namespace zbfx_test;

namespace
{
// Wakes a freshly initialised effect (asleep on silence) and clears what init handed on.
void wake (TestGainEffect& effect)
{
    auto block = constant (32, effect.getNumChannels(), 0.5f);
    effect.process (block.data(), 32);
    effect.received.clear();
}
} // namespace

TEST (WebEffect, CreateBySlugGivesRegisteredClassOrPlaceholder)
{
    installTestMetadata();
    struct Case
    {
        const char* slug;
        bool created;
        bool real;
    };
    for (const auto& c : { Case { "testGain", true, true }, Case { "describedOnly", true, false },
                           Case { "gater", false, false }, Case { "unknownEffect", false, false } })
    {
        std::shared_ptr<WebEffect> effect;
        captureErrors ([&] { effect = WebEffect::createEffect (c.slug, 48000, 2, true); });
        ASSERT_EQ (effect != nullptr, c.created) << c.slug;
        if (! c.created)
            continue;
        EXPECT_EQ (effect->getSlug(), c.slug);
        EXPECT_EQ (effect->isReal(), c.real);
        EXPECT_EQ (effect->getSampleRate(), 48000u);
        EXPECT_EQ (effect->getUniqueId().size(), 36u);
        EXPECT_EQ (dynamic_cast<TestGainEffect*> (effect.get()) != nullptr, c.real) << c.slug;
    }
}

TEST (WebEffect, PlaceholderKeepsParametersAndPassesAudioThrough)
{
    installTestMetadata();
    std::shared_ptr<WebEffect> effect;
    const auto errors = captureErrors ([&] { effect = WebEffect::createEffect ("describedOnly", 44100, 2, true); });
    EXPECT_NE (errors.find ("No implementation found for effect 'describedOnly'"), std::string::npos);
    ASSERT_NE (effect, nullptr);
    ASSERT_NE (effect->getFloatParam ("amount"), nullptr);

    std::vector<float> block (64);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.01f * (float) (i + 1);
    auto out = block;
    effect->process (out.data(), 32);
    EXPECT_EQ (out, block);
}

TEST (WebEffect, ParametersFollowDisplayOrderWithHiddenOnesLast)
{
    auto effect = makeGain();
    ASSERT_NE (effect, nullptr);
    std::vector<std::string> slugs;
    for (const auto& p : effect->getFloatParams())
        slugs.push_back (p->getSlug());
    EXPECT_EQ (slugs, (std::vector<std::string> { "gain" })); // "hidden" is not listed
    EXPECT_NE (effect->getParam ("hidden"), nullptr);
    EXPECT_EQ (effect->getParam ("nope"), nullptr);
    EXPECT_EQ (effect->getDisplayParamOrder(), (std::vector<std::string> { "mode", "gain", "active" }));
}

TEST (WebEffect, InitHandsEveryValueOnAsText)
{
    auto effect = makeGain();
    ASSERT_NE (effect, nullptr);
    using Received = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ (effect->received,
               (Received { { "mode", "soft" }, { "gain", "1.000000" }, { "active", "true" }, { "hidden", "0.000000" } }));
}

TEST (WebEffect, ProcessHandsChangedValuesToSetParamOnce)
{
    auto effect = makeGain();
    wake (*effect);

    EXPECT_TRUE (effect->setFloatParamValue ("gain", 0.504).ok); // snapped to the step
    EXPECT_TRUE (effect->setEnumParamValue ("mode", "hard").ok);
    EXPECT_TRUE (effect->setBoolParamValue ("active", false).ok);
    auto block = constant (32, 2, 0.5f);
    effect->process (block.data(), 32);

    using Received = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ (effect->received, (Received { { "mode", "hard" }, { "gain", "0.500000" }, { "active", "false" } }));
    EXPECT_FLOAT_EQ (block[10], 0.25f);

    effect->received.clear();
    effect->process (block.data(), 32);
    EXPECT_TRUE (effect->received.empty());

    // Parameter changes are handled even for an empty block.
    effect->setFloatParamValue ("gain", 1.5);
    effect->process (block.data(), 0);
    EXPECT_EQ (effect->received, (Received { { "gain", "1.500000" } }));
}

TEST (WebEffect, NumberTextsIgnoreTheProcessLocale)
{
    auto effect = makeGain();
    wake (*effect);
    const char* previous = std::setlocale (LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    const bool haveCommaLocale = std::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    effect->setFloatParamValue ("gain", 0.25);
    auto block = constant (32, 2, 0.5f);
    effect->process (block.data(), 32);
    std::setlocale (LC_NUMERIC, saved.c_str());
    ASSERT_FALSE (effect->received.empty());
    EXPECT_EQ (effect->received.back().second, "0.250000") << "comma locale available: " << haveCommaLocale;
}

TEST (WebEffect, ChangesMadeBySetParamArriveInTheSameCallAndLoopsAreCut)
{
    auto effect = makeGain();
    wake (*effect);
    effect->onSetParam = [] (TestGainEffect& self, const std::string& slug, const std::string&) {
        if (slug == "mode")
            self.setFloatParamValue ("gain", 0.2);
    };
    effect->setEnumParamValue ("mode", "hard");
    auto block = constant (32, 2, 0.5f);
    effect->process (block.data(), 32);
    using Received = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ (effect->received, (Received { { "mode", "hard" }, { "gain", "0.200000" } }));

    // Two parameters that keep setting each other: the call still returns.
    effect->onSetParam = [] (TestGainEffect& self, const std::string& slug, const std::string&) {
        if (slug == "gain")
            self.setBoolParamValue ("active", ! self.getBoolParamValue ("active"));
        if (slug == "active")
            self.setFloatParamValue ("gain", self.getFloatParamValue ("gain") > 1.0 ? 0.5 : 1.5);
    };
    effect->setFloatParamValue ("gain", 1.0);
    const auto errors = captureErrors ([&] { effect->process (block.data(), 32); });
    EXPECT_NE (errors.find ("Parameters keep changing each other"), std::string::npos);
}

TEST (WebEffect, ValuesSetOnAnotherThreadArriveWithTheFollowingBlock)
{
    auto effect = makeGain (48000, 1);
    wake (*effect);
    std::thread control ([&] {
        for (int i = 0; i < 2000; ++i)
        {
            effect->setFloatParamValue ("gain", (i % 100) * 0.01);
            effect->setEnumParamValue ("mode", i % 2 == 0 ? "hard" : "soft");
            effect->setBoolParamValue ("active", i % 3 == 0);
        }
        effect->setFloatParamValue ("gain", 1.25);
    });
    auto block = constant (32, 1, 0.5f);
    for (int i = 0; i < 2000; ++i)
        effect->process (block.data(), 32);
    control.join();
    effect->process (block.data(), 32);
    EXPECT_FLOAT_EQ (effect->gain, 1.25f);
    EXPECT_EQ (effect->getParamAsString ("mode"), "soft");
}

TEST (WebEffect, BypassFadesOverTwentyMilliseconds)
{
    auto effect = makeGain (48000, 1);
    effect->setFloatParamValue ("gain", 0.0); // processed output is silent, bypassed output is the input
    wake (*effect);
    effect->setBypass (true);

    std::vector<float> out;
    for (int b = 0; b < 40; ++b)
    {
        auto block = constant (32, 1, 1.0f);
        effect->process (block.data(), 32);
        out.insert (out.end(), block.begin(), block.end());
    }
    // 0.02 s at 48 kHz: the input share reaches 1 at frame 960 and not before.
    EXPECT_LT (out[958], 0.999f);
    EXPECT_NEAR (out[959], 1.0f, 1e-4f);
    EXPECT_EQ (out[961], 1.0f);
    EXPECT_NEAR (out[479], 0.5f, 1e-3f);
    EXPECT_EQ (effect->resets, 1); // a fade that ends fully bypassed resets the effect once

    const int blocksBefore = effect->blocksProcessed;
    auto block = constant (32, 1, 0.7f);
    effect->process (block.data(), 32);
    EXPECT_EQ (effect->blocksProcessed, blocksBefore); // bypassed: untouched, not run
    EXPECT_EQ (block, constant (32, 1, 0.7f));
}

TEST (WebEffect, FirstBlockAfterInitStartsInTheBypassStateWithoutFade)
{
    auto effect = makeGain (48000, 1);
    effect->setFloatParamValue ("gain", 0.0);
    effect->setBypass (true);
    auto block = constant (32, 1, 0.8f);
    effect->process (block.data(), 32);
    EXPECT_EQ (block, constant (32, 1, 0.8f));
}

TEST (WebEffect, BypassedEffectThatKeepsItsTailPassesInputAndAddsTail)
{
    auto effect = makeGain (48000, 1);
    effect->keepsTail = true;
    effect->setBypass (true);
    auto block = constant (32, 1, 0.8f);
    effect->process (block.data(), 32);
    EXPECT_EQ (block, constant (32, 1, 0.8f)); // the effect runs on silence and adds nothing here
    EXPECT_EQ (effect->blocksProcessed, 0);    // asleep: its input is silent
}

TEST (WebEffect, SleepsOnSilenceAndWakesOnInput)
{
    auto effect = makeGain (8000, 1);
    auto silence = constant (32, 1, 0.0f);
    effect->process (silence.data(), 32);
    EXPECT_EQ (effect->blocksProcessed, 0); // asleep from the start

    auto sound = constant (32, 1, 0.5f);
    sound[5] = 0.0f;
    effect->process (sound.data(), 32);
    EXPECT_EQ (effect->blocksProcessed, 1);

    // Two seconds (16000 frames) of silence in and out, then it sleeps.
    for (int i = 0; i < 500; ++i)
    {
        auto s = constant (32, 1, 0.0f);
        effect->process (s.data(), 32);
    }
    const int awakeBlocks = effect->blocksProcessed;
    EXPECT_EQ (awakeBlocks, 501);
    for (int i = 0; i < 10; ++i)
    {
        auto s = constant (32, 1, 0.0f);
        effect->process (s.data(), 32);
        EXPECT_EQ (s, constant (32, 1, 0.0f));
    }
    EXPECT_EQ (effect->blocksProcessed, awakeBlocks);

    auto nan = constant (32, 1, 0.0f);
    nan[3] = std::nanf ("");
    effect->process (nan.data(), 32);
    EXPECT_EQ (effect->blocksProcessed, awakeBlocks + 1); // a NaN is not silence
}

TEST (WebEffect, OutputIsClampedAndTinyTailsFlushedToZero)
{
    auto effect = makeGain (48000, 1);
    effect->setFloatParamValue ("gain", 2.0);
    auto loud = constant (32, 1, 3.0e6f);
    effect->process (loud.data(), 32);
    EXPECT_FLOAT_EQ (loud[0], 1.0e6f);

    auto tiny = constant (32, 1, 1.0e-10f);
    effect->process (tiny.data(), 32);
    EXPECT_EQ (tiny, constant (32, 1, 0.0f));
}

namespace
{
struct TransportRig
{
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock> (48000);
    std::shared_ptr<Transport> transport = std::make_shared<Transport> (clock);

    void block (int frames = 32)
    {
        clock->startBlock (frames);
        clock->endBlock (frames);
    }
};
} // namespace

TEST (WebEffect, StandingAutomationIsReadAtThePlayPosition)
{
    TransportRig rig;
    auto effect = makeGain (48000, 1);
    effect->setTransport (rig.transport);
    wake (*effect);

    auto gain = effect->getFloatParam ("gain");
    gain->setAutomationCurve ({ { 0.0, 0.0 }, { 61440.0, 2.0 } });
    EXPECT_FALSE (gain->set (0.3).ok); // plain setting is refused while a curve exists

    rig.transport->setPlayPositionTicks (15360.0);
    rig.clock->startBlock (32);
    auto block = constant (32, 1, 0.5f);
    effect->process (block.data(), 32);
    ASSERT_FALSE (effect->received.empty());
    EXPECT_EQ (effect->received.back(), (std::pair<std::string, std::string> { "gain", "0.500000" }));
    EXPECT_FLOAT_EQ (block[0], 0.25f);
}

TEST (WebEffect, PlayingAutomationUpdatesEveryThirtyTwoFrames)
{
    TransportRig rig;
    auto effect = makeGain (48000, 1);
    effect->setTransport (rig.transport);
    wake (*effect);
    effect->getFloatParam ("gain")->setAutomationCurve ({ { 0.0, 0.0 }, { 15360.0, 2.0 } });

    rig.transport->play();
    rig.block();
    rig.clock->startBlock (64);
    ASSERT_TRUE (rig.transport->getPlaying());

    auto block = constant (64, 1, 1.0f);
    effect->process (block.data(), 64);
    // 32 frames at 48 kHz and 120 bpm are 20.48 ticks: two different values in one call, not snapped to the step.
    std::vector<std::string> gains;
    for (const auto& [slug, value] : effect->received)
        if (slug == "gain")
            gains.push_back (value);
    ASSERT_EQ (gains.size(), 2u);
    const double p0 = rig.transport->getPlayPositionTicksInForce();
    EXPECT_NEAR (std::strtod (gains[0].c_str(), nullptr), p0 / 7680.0, 1e-6);
    EXPECT_NEAR (std::strtod (gains[1].c_str(), nullptr), (p0 + 20.48) / 7680.0, 1e-6);
}

TEST (WebEffect, StateRoundTripsThroughChainJson)
{
    TransportRig rig;
    auto source = makeGain();
    source->setTransport (rig.transport);
    source->setEnumParamValue ("mode", "hard");
    source->setBoolParamValue ("active", false);
    source->setFloatParamValue ("gain", 0.3);
    source->getFloatParam ("gain")->setAutomationCurve ({ { 0.0, 0.5 }, { 30720.0, 1.5 } });
    source->setBypass (true);

    const auto state = source->getState();
    ASSERT_EQ (state.floatParams.size(), 1u); // the hidden parameter is not written
    EXPECT_DOUBLE_EQ (state.floatParams[0].value, 0.3); // what the user asked for, not the curve's value
    ASSERT_EQ (state.floatParams[0].automation.size(), 2u);
    EXPECT_DOUBLE_EQ (state.floatParams[0].automation[1].position, 1.0); // 2 x 15360 ticks at 120 bpm

    const auto json = effectDataToJsonString ({ state });
    const auto parsed = zb::EffectMetadataManager::jsonToEffectData (json, true);
    ASSERT_EQ (parsed.size(), 1u);

    auto target = makeGain();
    target->setTransport (rig.transport);
    target->setState (parsed[0]);
    EXPECT_EQ (target->getUniqueId(), source->getUniqueId());
    EXPECT_TRUE (target->isBypassed());
    EXPECT_EQ (target->getEnumParamValue ("mode"), "hard");
    EXPECT_FALSE (target->getBoolParamValue ("active"));
    EXPECT_EQ (target->getFloatParam ("gain")->getAutomationCurve(), source->getFloatParam ("gain")->getAutomationCurve());
    EXPECT_EQ (target->getState(), state);
}

TEST (WebEffect, SetStateWithoutTransportKeepsCurvesAndSkipsUnknownEntries)
{
    auto effect = makeGain();
    effect->getFloatParam ("gain")->setAutomationCurve ({ { 0.0, 1.0 } });
    zb::EffectData data;
    data.slug = "testGain";
    data.floatParams = { { "gain", 0.7, {} }, { "missing", 1.0, {} }, { "hidden", 0.9, {} } };
    effect->setState (data);
    EXPECT_TRUE (effect->getFloatParam ("gain")->hasAutomation());
    EXPECT_DOUBLE_EQ (effect->getFloatParam ("hidden")->get(), 0.0);
    EXPECT_TRUE (effect->getState().floatParams[0].automation.empty()); // no transport: no points written
}

TEST (WebEffect, LookupsBySlugCheckTheType)
{
    auto effect = makeGain();
    std::string errors = captureErrors ([&] { EXPECT_EQ (effect->getFloatParam ("mode"), nullptr); });
    EXPECT_NE (errors.find ("Param is not a FloatParam. slug:testGain, paramSlug:mode, type:enum"), std::string::npos);
    errors = captureErrors ([&] { EXPECT_EQ (effect->getFloatParam ("nope"), nullptr); });
    EXPECT_TRUE (errors.empty());
    errors = captureErrors ([&] { EXPECT_EQ (effect->getFloatParamValue ("nope"), 0.0); });
    EXPECT_NE (errors.find ("FloatParam not found. slug:testGain, paramSlug:nope"), std::string::npos);
    EXPECT_EQ (effect->setFloatParamValue ("nope", 0.5).message,
               "FloatParam not found. slug:testGain, paramSlug:nope, value:0.500000 ");
    EXPECT_EQ (effect->setBoolParamValue ("nope", true).message,
               "BoolParam not found. slug:testGain, paramSlug:nope, value:1 ");
    EXPECT_EQ (effect->getParamAsString ("gain"), "1.000000");
    EXPECT_DOUBLE_EQ (effect->getFloatParamValue ("gain", true), 0.5);
}

TEST (WebEffect, EnumChoicesSwitchOtherParametersOnAndOff)
{
    auto effect = makeGain();
    auto gain = effect->getFloatParam ("gain");
    EXPECT_TRUE (gain->isActive());
    effect->setEnumParamValue ("mode", "hard");
    EXPECT_FALSE (gain->isActive());
    effect->setEnumParamValue ("mode", "soft");
    EXPECT_TRUE (gain->isActive());
}

TEST (WebEffect, TemplatesAreRefusedWhenNoneAreOffered)
{
    auto effect = makeGain();
    EXPECT_TRUE (effect->getEffectParamTemplates().empty());
    EXPECT_EQ (effect->selectEffectParamTemplate ("hall").message, "unimplemented ");
    EXPECT_EQ (effect->selectEffectParamTemplateInternal ("hall").message,
               "WebEffect::selectEffectParamTemplateInternal: invalid slug: hall ");
}

TEST (WebEffect, SetStateMigratesOldEnumValuesOfTheRecordsEffect)
{
    std::string value = "mesaCab";
    migrateEnumValue ("cabinet", "irType", value);
    EXPECT_EQ (value, "mesaCabShort");
    migrateEnumValue ("cabinet", "irType", value);
    EXPECT_EQ (value, "mesaCabShort");
    value = "scale_blues";
    migrateEnumValue ("zaveVovuv", "scale", value);
    EXPECT_EQ (value, "scale_minor_blues");
}

TEST (WebEffect, SetEffectMetadataManagerRefusesIncompleteManagers)
{
    auto installed = installTestMetadata();
    EXPECT_EQ (WebEffect::setEffectMetadataManager (nullptr).message, "Manager is null, giving up. ");
    auto empty = std::make_shared<EffectMetadataManager> (false, "");
    EXPECT_EQ (WebEffect::setEffectMetadataManager (empty).message, "Manager has no effects, giving up. ");
    EXPECT_EQ (WebEffect::getEffectMetadataManager(), installed);
}

TEST (WebEffectDeathTest, CreationFailsBeforeAnyManagerIsInstalled)
{
    // A fresh process: the manager slot is process-wide and never emptied once filled.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            if (WebEffect::getEffectMetadataManager() != nullptr)
                std::_Exit (2);
            std::_Exit (WebEffect::createEffect ("testGain") == nullptr ? 0 : 1);
        },
        testing::ExitedWithCode (0), "MetadataManager is null, giving up. slug:testGain");
}
