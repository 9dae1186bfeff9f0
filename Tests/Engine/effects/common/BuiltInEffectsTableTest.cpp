// Every built-in effect of the level, stereo, filter and dynamics families: its metadata matches the
// parameter table the effect is built for, it is created by slug as a real effect, initialises at the usual
// rates and channel counts without a report, and its state survives a JSON round trip.
#include "BuiltInEffectsTestSupport.h"

#include "effects/metadata/EffectDataJson.h"

#include <map>

using namespace builtin_fx_test;

namespace
{
struct ParamRow
{
    const char* slug;
    const char* type; // "float", "enum" or "bool"
    double defaultValue;
    double min;
    double max;
    const char* scale;
    const char* defaultOption;
    std::vector<std::string> options;
};

ParamRow f (const char* slug, double def, double min, double max, const char* scale = "lin")
{
    return { slug, "float", def, min, max, scale, "", {} };
}
ParamRow e (const char* slug, const char* def, std::vector<std::string> options)
{
    return { slug, "enum", 0, 0, 0, "", def, std::move (options) };
}
ParamRow b (const char* slug, bool def)
{
    return { slug, "bool", def ? 1.0 : 0.0, 0, 0, "", "", {} };
}

const std::map<std::string, std::vector<ParamRow>>& expectedTables()
{
    static const std::map<std::string, std::vector<ParamRow>> tables {
        { "gain", { f ("gain", 0, -36, 6) } },
        { "gain2", { f ("gain", 0, -60, 60) } },
        { "polarity", { b ("polarity", false) } },
        { "midSide", { f ("midGain", 0, -30, 30), f ("sideGain", 0, -30, 30) } },
        { "channelUtil", { e ("choice", "none", { "none", "swap", "mono" }) } },
        { "msSpreader",
          { f ("midGain", 0, -30, 30), f ("sideGain", 0, -30, 30), f ("overallGain", 0, -30, 30), f ("width", 0, 0, 1) } },
        { "filter",
          { f ("frequency", 8000, 30, 12000, "log"), f ("q", 2, 0, 10), f ("gain", 0, -20, 20),
            e ("filterType", "lowpass",
               { "lowpass", "highpass", "bandpass", "notch", "lowshelf", "highshelf", "peaking", "allpass" }) } },
        { "threeBandEq",
          { f ("lowGain", 0, -30, 30), f ("lowFreq", 220, 20, 2000, "log"), f ("midGain", 0, -30, 30),
            f ("midFreq", 5000, 100, 8000, "log"), f ("midQ", 1.2, 0.5, 10), f ("highGain", 0, -30, 30),
            f ("highFreq", 7000, 4000, 14000, "log") } },
        { "threeBandEq2",
          { f ("hpfFreq", 80, 20, 10000, "log"), f ("peakFreq", 5000, 20, 10000, "log"), f ("peakGain", 1, -96, 48),
            f ("peakQ", 3, 0.5, 10), f ("lpfFreq", 7000, 20, 10000, "log") } },
        { "compressor",
          { f ("attack", 0.018, 0.001, 1), f ("release", 0.222, 0.001, 1), f ("threshold", -17.5, -60, 0),
            f ("ratio", 12.1, 1, 20), f ("knee", 6, 0, 20), f ("makeupGain", 1, 0, 20) } },
        { "cleanLimiter",
          { f ("input", 0, -24, 24), f ("threshold", 0, -24, 0), e ("attack", "fast", { "fast", "slow" }),
            e ("release", "slow", { "fast", "slow" }), e ("type", "none", { "none", "hifreqEmph", "lowfreqEmph" }),
            b ("truePeak", false) } },
    };
    return tables;
}

class BuiltInEffectsTable : public BuiltInEffectTest
{
};

TEST_F (BuiltInEffectsTable, MetadataMatchesEachEffectsParameterTable)
{
    const auto manager = shippedMetadata();
    for (const auto& [slug, rows] : expectedTables())
    {
        SCOPED_TRACE (slug);
        const auto meta = manager->getMetadataForEffectIncludingNonVisible (slug);
        ASSERT_EQ (meta.slug, slug);
        size_t floats = 0, enums = 0, bools = 0;
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.slug);
            const std::string type = row.type;
            if (type == "float")
            {
                ++floats;
                const auto it = std::find_if (meta.floatParams.begin(), meta.floatParams.end(),
                                              [&] (const auto& p) { return p.slug == row.slug; });
                ASSERT_NE (it, meta.floatParams.end());
                EXPECT_DOUBLE_EQ (it->defaultVal, row.defaultValue);
                EXPECT_DOUBLE_EQ (it->minVal, row.min);
                EXPECT_DOUBLE_EQ (it->maxVal, row.max);
                EXPECT_EQ (it->scale, row.scale);
            }
            else if (type == "enum")
            {
                ++enums;
                const auto it = std::find_if (meta.enumParams.begin(), meta.enumParams.end(),
                                              [&] (const auto& p) { return p.slug == row.slug; });
                ASSERT_NE (it, meta.enumParams.end());
                EXPECT_EQ (it->defaultVal, row.defaultOption);
                std::vector<std::string> options;
                for (const auto& choice : it->choices)
                    options.push_back (choice.slug);
                EXPECT_EQ (options, row.options);
            }
            else
            {
                ++bools;
                const auto it = std::find_if (meta.boolParams.begin(), meta.boolParams.end(),
                                              [&] (const auto& p) { return p.slug == row.slug; });
                ASSERT_NE (it, meta.boolParams.end());
                EXPECT_EQ (it->defaultVal, row.defaultValue != 0.0);
            }
        }
        EXPECT_EQ (meta.floatParams.size(), floats);
        EXPECT_EQ (meta.enumParams.size(), enums);
        EXPECT_EQ (meta.boolParams.size(), bools);
    }
}

TEST_F (BuiltInEffectsTable, EverySlugInitialisesAsARealEffectWithoutReports)
{
    for (const auto& [slug, rows] : expectedTables())
    {
        for (uint32_t rate : { 44100u, 48000u, 96000u })
        {
            for (int channels : { 1, 2 })
            {
                SCOPED_TRACE (slug + " " + std::to_string (rate) + " Hz, " + std::to_string (channels) + " ch");
                ErrorCount reports;
                auto effect = make (slug, rate, channels);
                ASSERT_NE (effect, nullptr);
                // A few blocks of a sine, which also runs every parameter's first application.
                auto audio = sine (440.0, rate, 256, channels);
                effect->process (audio.data(), 256);
                EXPECT_EQ (reports.finish(), 0u) << reports.reportText();
                EXPECT_TRUE (effect->isReal());
                EXPECT_FALSE (hasNonFiniteSamples (audio));
            }
        }
    }
}

TEST_F (BuiltInEffectsTable, UnknownSlugIsReportedByTheEffectsThatReportIt)
{
    struct Case
    {
        const char* slug;
        const char* message; // nullptr: ignored without a report
    };
    const Case cases[] = {
        { "gain", "GainEffect::setParam unknown paramID: nope" },
        { "polarity", "PolarityEffect::setParam unknown paramID: nope" },
        { "midSide", "MidSideEffect::setParam unknown paramID: nope" },
        { "channelUtil", "ChannelUtilityEffect::setParam unknown paramID: nope" },
        { "msSpreader", "MSSpreaderEffect::setParam unknown paramID: nope" },
        { "filter", "Unknown paramID: nope" },
        { "threeBandEq", "ThreeBandEQEffect::setParam unknown paramID nope" },
        { "threeBandEq2", nullptr },
        { "compressor", "CompressorEffect::setParam Unknow paramID:nope" },
        { "cleanLimiter", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slug);
        auto effect = make (c.slug);
        ASSERT_NE (effect, nullptr);
        auto before = sine (300.0, 48000, 64, 2);
        auto reference = make (c.slug);
        auto probe = before;
        ErrorCount reports;
        callSetParam (*effect, "nope", "1.000000");
        const auto count = reports.finish();
        if (c.message == nullptr)
        {
            EXPECT_EQ (count, 0u);
        }
        else
        {
            EXPECT_EQ (count, 1u);
            EXPECT_NE (reports.reportText().find (c.message), std::string::npos) << reports.reportText();
        }
        // Nothing changed: the output equals that of an untouched instance.
        effect->process (probe.data(), 64);
        reference->process (before.data(), 64);
        EXPECT_EQ (probe, before);
    }
}

TEST_F (BuiltInEffectsTable, StateRoundTripsThroughJsonWithIdenticalOutput)
{
    struct Setting
    {
        const char* slug;
        std::vector<std::pair<const char*, double>> floats;
        std::vector<std::pair<const char*, const char*>> enums;
        std::vector<std::pair<const char*, bool>> bools;
    };
    const Setting settings[] = {
        { "gain", { { "gain", -7.5 } }, {}, {} },
        { "gain2", { { "gain", 12.3 } }, {}, {} },
        { "polarity", {}, {}, { { "polarity", true } } },
        { "midSide", { { "midGain", -3 }, { "sideGain", 4.5 } }, {}, {} },
        { "channelUtil", {}, { { "choice", "swap" } }, {} },
        { "msSpreader", { { "midGain", 2 }, { "sideGain", -1 }, { "overallGain", -6 }, { "width", 0.7 } }, {}, {} },
        { "filter", { { "frequency", 1234 }, { "q", 3.3 }, { "gain", 5 } }, { { "filterType", "peaking" } }, {} },
        { "threeBandEq", { { "lowGain", 6 }, { "midFreq", 900 }, { "midGain", -4 }, { "highGain", 3 } }, {}, {} },
        { "threeBandEq2", { { "hpfFreq", 150 }, { "peakGain", 7 }, { "peakQ", 1.5 }, { "lpfFreq", 9000 } }, {}, {} },
        // Hidden parameters ("makeupGain") are not part of an effect's state.
        { "compressor", { { "threshold", -30 }, { "ratio", 4 }, { "knee", 2 }, { "attack", 0.004 } }, {}, {} },
        { "cleanLimiter",
          { { "input", 6 }, { "threshold", -3 } },
          { { "attack", "slow" }, { "release", "fast" }, { "type", "hifreqEmph" } },
          { { "truePeak", true } } },
    };
    for (const auto& s : settings)
    {
        SCOPED_TRACE (s.slug);
        auto original = make (s.slug, 44100, 2);
        ASSERT_NE (original, nullptr);
        for (const auto& [p, v] : s.floats)
            ASSERT_TRUE (original->setFloatParamValue (p, v).ok) << p;
        for (const auto& [p, v] : s.enums)
            ASSERT_TRUE (original->setEnumParamValue (p, v).ok) << p;
        for (const auto& [p, v] : s.bools)
            ASSERT_TRUE (original->setBoolParamValue (p, v).ok) << p;

        const auto text = effectDataToJsonString ({ original->getState() });
        const auto restoredData = zb::EffectMetadataManager::jsonToEffectData (text, true);
        ASSERT_EQ (restoredData.size(), 1u);
        auto restored = make (s.slug, 44100, 2);
        restored->setState (restoredData[0]);

        for (const auto& [p, v] : s.floats)
            EXPECT_EQ (restored->getFloatParamValue (p), original->getFloatParamValue (p)) << p;
        for (const auto& [p, v] : s.enums)
            EXPECT_EQ (restored->getEnumParamValue (p), v) << p;
        for (const auto& [p, v] : s.bools)
            EXPECT_EQ (restored->getBoolParamValue (p), v) << p;

        auto a = sine (523.0, 44100, 2048, 2, 0.8f);
        auto b = a;
        original->process (a.data(), 2048);
        restored->process (b.data(), 2048);
        EXPECT_EQ (a, b);
    }
}
} // namespace
