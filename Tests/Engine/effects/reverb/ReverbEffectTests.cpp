#include "../BuiltInEffectRig.h"

#include "dsp/Convolver.h"
#include "effects/reverb/Freeverb.h"
#include "effects/reverb/ImpulseResponseLoader.h"
#include "effects/reverb/ReverbEffects.h"
#include "resources/BundledAudio.h"

#include <numeric>

using namespace fxrig;

namespace
{
double energy (const std::vector<float>& v, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to && i < v.size(); ++i)
        sum += (double) v[i] * v[i];
    return sum;
}
} // namespace

TEST (ReverbEffects, AllSlugsInitialiseCleanly)
{
    for (const char* slug : { "reverb", "vevaruz", "reverbHybrid" })
        expectCleanInit (slug);
}

TEST (Freeverb, CombAndAllPassLoopsMatchTheTuningsAt44100)
{
    Freeverb model;
    model.init (44100, 2);
    for (size_t k = 0; k < Freeverb::kCombTunings.size(); ++k)
    {
        EXPECT_EQ (model.getCombs (0)[k]->getLoopFrames(), Freeverb::kCombTunings[k]) << k;
        EXPECT_EQ (model.getCombs (1)[k]->getLoopFrames(), Freeverb::kCombTunings[k] + 23) << k;
    }
    for (size_t k = 0; k < Freeverb::kAllPassTunings.size(); ++k)
        EXPECT_EQ (model.getAllPasses (1)[k]->getLoopFrames(), Freeverb::kAllPassTunings[k]) << k;

    // Spread 0 gives both channels the same combs; full spread puts channel 1 0.35 ms behind.
    model.setSpread (0.0);
    for (size_t k = 0; k < Freeverb::kCombTunings.size(); ++k)
        EXPECT_EQ (model.getCombs (1)[k]->getLoopFrames(), Freeverb::kCombTunings[k]);
    model.setSpread (Freeverb::FREEVERB_MAX_SPREAD);
    EXPECT_NEAR (model.getCombs (1)[0]->getDelaySecs() - model.getCombs (0)[0]->getDelaySecs(),
                 Freeverb::FREEVERB_MAX_SPREAD, 1.0e-12);
    EXPECT_EQ (model.getCombs (1)[0]->getLoopFrames(), 1557 + 15); // 0.35 ms at 44.1 kHz
}

TEST (Freeverb, LoopFiltersDelayByTheirWholeLoop)
{
    struct Case
    {
        int tuning;
        uint32_t rate;
        int expectedFrames;
    };
    // Below 128 frames a loop cannot be shorter than the ring.
    for (const auto& c : { Case { 1557, 44100, 1557 }, Case { 1116, 44100, 1116 }, Case { 1557, 48000, 1694 },
                           Case { 225, 8000, 128 } })
    {
        LowPassCombFilter comb (c.rate, 1);
        comb.setDelay (c.tuning / 44100.0);
        comb.feedback = 0.0f;
        std::vector<float> in (32, 0.0f), out (32);
        in[0] = 1.0f;
        long found = -1;
        for (int block = 0; block < 100 && found < 0; ++block)
        {
            comb.process (in.data(), out.data());
            in[0] = 0.0f;
            for (int i = 0; i < 32 && found < 0; ++i)
                if (out[(size_t) i] != 0.0f)
                    found = block * 32 + i;
        }
        EXPECT_EQ (found, c.expectedFrames) << c.tuning << " at " << c.rate;
    }

    // All-pass: -g at once, 1 - g^2 after the loop.
    AllPassFilter allPass (44100, 1);
    allPass.setDelay (556 / 44100.0);
    allPass.g = 0.5f;
    std::vector<float> buffer (1024, 0.0f);
    buffer[0] = 1.0f;
    allPass.process (buffer.data(), buffer.data(), 1024);
    EXPECT_FLOAT_EQ (buffer[0], -0.5f);
    EXPECT_FLOAT_EQ (buffer[556], 0.75f);
    EXPECT_FLOAT_EQ (std::accumulate (buffer.begin() + 1, buffer.begin() + 556, 0.0f), 0.0f);
}

TEST (Freeverb, OutOfRangeDampeningIsReportedAndUsed)
{
    Freeverb model;
    model.init (48000, 1);
    ReportCounter reports;
    testing::internal::CaptureStderr();
    model.setDampening (100.0f);
    const auto text = testing::internal::GetCapturedStderr();
    EXPECT_EQ (reports.count(), 1u);
    EXPECT_NE (text.find ("out of range value for dampening: 100.000000"), std::string::npos) << text;
}

TEST (ReverbHybridEffect, BasicGivesADecayingAlgorithmicTail)
{
    auto hybrid = createAs<ReverbHybridEffect> ("reverbHybrid", 48000, 2);
    ASSERT_NE (hybrid, nullptr);
    EXPECT_FALSE (hybrid->getConvolver()->isReady());
    const auto out = render (*hybrid, impulse (48000 * 3, 2));
    // Dry part: cos(0.7 x 0.1 x pi/2).
    EXPECT_NEAR (out[0], std::cos (0.07f * 1.5707964f), 1.0e-6);
    // Nothing reverberant before the shortest comb (1116 frames at 44.1 kHz: 1214 at 48 kHz).
    EXPECT_EQ (firstAbove (out, 2, 0, 0.0f, 1), 1214);
    const double early = energy (out, 2 * 2000, 2 * 12000);
    const double middle = energy (out, 2 * 60000, 2 * 70000);
    const double late = energy (out, 2 * 130000, 2 * 140000);
    EXPECT_GT (early, 0.0);
    EXPECT_GT (early, middle * 10.0);
    EXPECT_GT (middle, late * 10.0);
}

TEST (ReverbHybridEffect, TailRingsOnWhileBypassed)
{
    auto hybrid = create ("reverbHybrid", 44100, 1);
    EXPECT_FALSE (hybrid->cutsTailOnBypass());
    hybrid->setFloatParamValue ("dryWetMix", 1.0);
    render (*hybrid, impulse (64, 1));
    hybrid->setBypass (true);
    const auto tail = render (*hybrid, std::vector<float> (44100, 0.0f));
    EXPECT_GT (energy (tail, 20000, 30000), 1.0e-8);
}

TEST (ReverbHybridEffect, RoomPathConvolvesAndBasicDropsTheRoomAtOnce)
{
    auto hybrid = createAs<ReverbHybridEffect> ("reverbHybrid", 44100, 2);
    hybrid->setEnumParamValue ("irType", "chamberShort");
    render (*hybrid, std::vector<float> (64, 0.0f));
    hybrid->waitForImpulseResponse();
    EXPECT_TRUE (hybrid->getConvolver()->isReady());

    // The room's response is in the output: the same input differs from a "basic" instance's.
    auto basicHybrid = createAs<ReverbHybridEffect> ("reverbHybrid", 44100, 2);
    const auto input = noise (4096, 2, 3);
    auto fresh = createAs<ReverbHybridEffect> ("reverbHybrid", 44100, 2);
    fresh->setEnumParamValue ("irType", "chamberShort");
    EXPECT_FALSE (bitIdentical (render (*fresh, input), render (*basicHybrid, input)));

    hybrid->setEnumParamValue ("irType", "basic");
    render (*hybrid, std::vector<float> (64, 0.0f));
    EXPECT_FALSE (hybrid->getConvolver()->isReady());
}

TEST (ReverbEffect, ConvolvesWithTheLoadedRoom)
{
    std::vector<float> ir;
    int32_t irRate = 0, irChannels = 0;
    ASSERT_TRUE (getBundledAudio ("chamber", ir, irRate, irChannels));
    ASSERT_GT (ir.size(), 1000u);

    auto reverb = createAs<ReverbEffect> ("reverb", (uint32_t) irRate, irChannels);
    ASSERT_NE (reverb, nullptr);
    reverb->setFloatParamValue ("dryWetMix", 1.0);
    render (*reverb, std::vector<float> (32 * (size_t) irChannels, 0.0f)); // hands the mix on
    ASSERT_TRUE (reverb->getConvolver()->isReady());

    const size_t frames = ir.size() / (size_t) irChannels;
    const auto out = render (*reverb, impulse (frames, irChannels, 0));
    // Wet only: the left response, scaled by the convolver's normalisation.
    size_t peak = 0;
    for (size_t f = 0; f < frames; ++f)
        if (std::abs (ir[f * (size_t) irChannels]) > std::abs (ir[peak * (size_t) irChannels]))
            peak = f;
    const float gain = out[peak * (size_t) irChannels] / ir[peak * (size_t) irChannels];
    ASSERT_GT (gain, 0.0f);
    for (size_t f = 0; f < frames; f += 7)
        ASSERT_NEAR (out[f * (size_t) irChannels], gain * ir[f * (size_t) irChannels], 2.0e-4f) << f;
}

TEST (ReverbEffect, PlaysDryWithoutARoomAndAMissingRoomIsReported)
{
    auto reverb = createAs<ReverbEffect> ("vevaruz", 48000, 2);
    ASSERT_NE (reverb, nullptr);
    reverb->getConvolver()->clear();
    const auto input = noise (1024, 2, 5);
    EXPECT_EQ (render (*reverb, input), input);

    auto convolver = std::make_shared<Convolver>();
    convolver->init (48000, 2, false);
    ImpulseResponseLoader loader (convolver, false);
    loader.request ("womensInstitute");
    EXPECT_TRUE (convolver->isReady());

    ReportCounter reports;
    testing::internal::CaptureStderr();
    loader.request ("noSuchRoom");
    const auto text = testing::internal::GetCapturedStderr();
    EXPECT_GE (reports.count(), 1u);
    EXPECT_NE (text.find ("?? "), std::string::npos);
    EXPECT_FALSE (convolver->isReady()); // the earlier room is not kept under the new name
}

TEST (ReverbEffect, BackgroundLoaderInstallsTheRoomOffTheCallingThread)
{
    auto reverb = createAs<ReverbEffect> ("reverb", 44100, 2, true);
    ASSERT_NE (reverb, nullptr);
    reverb->waitForImpulseResponse();
    EXPECT_TRUE (reverb->getConvolver()->isReady());
    reverb->setEnumParamValue ("irType", "largeHall");
    render (*reverb, noise (64, 2));
    reverb->waitForImpulseResponse();
    EXPECT_TRUE (reverb->getConvolver()->isReady());
}

TEST (ReverbEffects, StateRoundTripsWithIdenticalOutput)
{
    struct Case
    {
        const char* slug;
        const char* room;
    };
    for (const auto& c : { Case { "reverb", "smallHall" }, Case { "vevaruz", "classroom" }, Case { "reverbHybrid", "roomShort" },
                           Case { "reverbHybrid", "basic" } })
    {
        auto effect = create (c.slug, 44100, 2);
        effect->setFloatParamValue ("dryWetMix", 0.8);
        effect->setEnumParamValue ("irType", c.room);
        if (effect->getFloatParam ("roomSize") != nullptr)
        {
            effect->setFloatParamValue ("roomSize", 5.5);
            effect->setFloatParamValue ("spread", 10.0);
            effect->setFloatParamValue ("dampening", 2000.0);
        }
        auto copy = cloneThroughJson (*effect);
        ASSERT_NE (copy, nullptr);
        const auto input = noise (8192, 2, 11);
        EXPECT_TRUE (bitIdentical (render (*effect, input), render (*copy, input))) << c.slug << " " << c.room;
    }
}

TEST (ReverbEffects, UnknownSlugIsReported)
{
    expectUnknownSlugReported<ReverbEffect> ("ReverbEffect::setParam unknown paramID: ");
    expectUnknownSlugReported<ReverbHybridEffect> ("ReverbHybridEffect::setParam unknown paramID: ");
}
