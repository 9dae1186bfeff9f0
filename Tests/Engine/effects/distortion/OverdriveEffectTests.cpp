#include "../BuiltInEffectRig.h"

#include "effects/distortion/Distortion.h"
#include "effects/distortion/OverdriveEffect.h"
#include "effects/nodes/BiquadFilterNode.h"
#include "effects/nodes/GainNode.h"

using namespace fxrig;

TEST (WaveShaperCurves, NamedShapesHaveTheirFormulasAndAZeroMidPoint)
{
    struct Case
    {
        const char* type;
        size_t points;
        float input;
        float expected;
        float tolerance;
    };
    for (const auto& c : {
             Case { "basicNonLinear", 10000, 1.0f, 1.5f * 0.9998f * (1.0f - 0.9998f * 0.9998f / 3.0f), 1.0e-6f },
             Case { "basicNonLinear", 10000, 0.0f, 0.0f, 0.0f },
             Case { "doidic", 10000, -0.5f, -0.75f, 1.0e-4f },
             Case { "standard", 10000, -2.0f, -1.0f, 0.0f },
             Case { "circuitDerived", 100000, 0.0f, 0.0f, 0.0f },
         })
    {
        ReportCounter reports;
        Distortion distortion;
        distortion.create (48000, 1);
        distortion.setCurveType (c.type);
        const auto& curve = distortion.getShaper()->getCurve();
        EXPECT_EQ (curve.size(), c.points) << c.type;
        EXPECT_NEAR (distortion.getShaper()->shape (c.input), c.expected, c.tolerance) << c.type;
        EXPECT_EQ (reports.count(), 0u) << c.type;
    }

    Distortion standard;
    standard.create (48000, 1);
    standard.setCurveType ("standard");
    float largest = 0.0f;
    for (float v : standard.getShaper()->getCurve())
        largest = std::max (largest, std::abs (v));
    EXPECT_EQ (largest, 1.0f);
}

TEST (WaveShaperCurves, UnknownTypeIsReportedAndPassesThrough)
{
    Distortion distortion;
    distortion.create (48000, 2);
    ReportCounter reports;
    testing::internal::CaptureStderr();
    distortion.setCurveType ("fuzzy");
    const auto text = testing::internal::GetCapturedStderr();
    EXPECT_EQ (reports.count(), 1u);
    EXPECT_NE (text.find ("unknown curve type: fuzzy"), std::string::npos);
    std::vector<float> block { 0.1f, -0.2f, 3.0f, 0.4f };
    auto out = block;
    distortion.process (out.data(), out.data(), 2);
    EXPECT_EQ (out, block);
}

TEST (WaveShaperNode, EdgesAndNaNNeverIndexTheTable)
{
    auto node = WaveShaperNode::create (44100, 1);
    const std::vector<float> curve { -1.0f, -0.5f, 0.0f, 0.5f };
    node->setCurve (curve.data(), curve.size());
    const float nan = std::nanf ("");
    std::vector<float> in { -5.0f, 0.0f, 0.25f, 0.5f, 0.5f, 10.0f, nan, nan, -1.0f };
    std::vector<float> out (in.size());
    node->process (in.data(), out.data(), (uint32_t) in.size());
    // f = (x + 1) x 0.5 x 4: 0 -> point 2; 0.25 -> 2.5; 0.5 and above -> the last point.
    EXPECT_EQ (out[0], -1.0f);
    EXPECT_EQ (out[1], 0.0f);
    EXPECT_FLOAT_EQ (out[2], 0.25f);
    EXPECT_EQ (out[3], 0.5f);
    EXPECT_EQ (out[5], 0.5f);
    EXPECT_EQ (out[6], 0.0f);
    EXPECT_EQ (out[7], 0.0f);
    EXPECT_EQ (out[8], -1.0f);
}

TEST (OverdriveEffect, InitialisesCleanly)
{
    expectCleanInit ("overdrive");
}

TEST (OverdriveEffect, DriveShapesTheCurveAndLowersTheLevel)
{
    std::array<float, OverdriveEffect::kCurvePoints> curve {};
    OverdriveEffect::computeCurve (0.0f, curve);
    for (size_t i = 0; i < curve.size(); ++i)
        ASSERT_NEAR (curve[i], 2.0f * (float) i / 1000.0f - 1.0f, 1.0e-6f) << i; // a straight line
    OverdriveEffect::computeCurve (10.0f, curve);
    EXPECT_EQ (curve[0], -1.0f);
    EXPECT_GT (curve[750], 0.9f); // bent well before the ceiling at x = 0.5

    auto drive = createAs<OverdriveEffect> ("overdrive", 48000, 2);
    ASSERT_NE (drive, nullptr);
    drive->setFloatParamValue ("amount", 10.0);
    render (*drive, noise (32, 2));
    EXPECT_FLOAT_EQ (drive->getLevelCompensation()->getTargetGain(), 0.5f);
    EXPECT_EQ (drive->getShaper()->getCurve().size(), 1000u);
    EXPECT_EQ (drive->getShaper()->getCurve()[0], -1.0f);
}

TEST (OverdriveEffect, VolumeMapsToDecibels)
{
    struct Case
    {
        float volume;
        float db;
    };
    for (const auto& c : { Case { 0.0f, -15.0f }, Case { 4.5f, -1.5f }, Case { 5.0f, 0.0f }, Case { 10.0f, 6.0f } })
        EXPECT_NEAR (OverdriveEffect::volumeToDb (c.volume), c.db, 1.0e-5f) << c.volume;

    auto drive = createAs<OverdriveEffect> ("overdrive", 44100, 1);
    EXPECT_NEAR (drive->getOutputGain()->getGain(), std::pow (10.0f, -1.5f / 20.0f), 1.0e-6f);
}

TEST (OverdriveEffect, StateRoundTripsWithIdenticalOutput)
{
    auto drive = create ("overdrive", 96000, 2);
    drive->setFloatParamValue ("amount", 7.3);
    drive->setFloatParamValue ("tone", 4000.0);
    drive->setFloatParamValue ("outputGain", 6.0);
    auto copy = cloneThroughJson (*drive);
    ASSERT_NE (copy, nullptr);
    const auto input = noise (4096, 2, 17);
    EXPECT_TRUE (bitIdentical (render (*drive, input), render (*copy, input)));
}

TEST (OverdriveEffect, UnknownSlugIsReported)
{
    expectUnknownSlugReported<OverdriveEffect> ("OverdriveEffect::setParam unknown paramID: ");
}
