#include "MetadataTestSupport.h"

#include "effects/metadata/EffectDataJson.h"
#include "effects/metadata/IEffectMetadataManager.h"

#include <clocale>

using namespace metadata_test;
using zb::EffectData;

namespace
{
std::vector<EffectData> read (const std::string& text, bool parseAutomation = true)
{
    return zb::EffectMetadataManager::jsonToEffectData (text, parseAutomation);
}

TEST (EffectDataJson, DocumentsWithoutEffectsGiveAnEmptyChainQuietly)
{
    ReportCounter reports;
    for (const char* text : { "", "[]", "{}", "null", R"({"other": 1})" })
        EXPECT_TRUE (read (text).empty()) << text;
    EXPECT_EQ (reports.count(), 0u);
}

TEST (EffectDataJson, MalformedDocumentsAreReportedAndGiveNothing)
{
    const struct
    {
        const char* text;
        uint64_t reports;
    } cases[] = {
        { "5", 1 },
        { "[{\"slug\":\"delay\"", 1 },
        { R"([{"slug":"delay"},{"bypass":true}])", 2 },
        { R"([{"slug":"delay"}, 7])", 2 },
        { R"([{"slug":5}])", 1 },
        { R"([{"slug":"delay","bypass":"yes"}])", 1 },
        { R"([{"slug":"delay","params":{"feedback":0.5},"automation":[1,2]}])", 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ReportCounter reports;
        EXPECT_TRUE (read (c.text).empty());
        EXPECT_EQ (reports.count(), c.reports);
    }
}

TEST (EffectDataJson, HostileNestingIsRefusedWithoutExhaustingTheStack)
{
    const std::string deep = R"([{"slug":"x","params":{"p":)" + std::string (200000, '[') + std::string (200000, ']') + "}}]";
    ReportCounter reports;
    EXPECT_TRUE (read (deep).empty());
    EXPECT_EQ (reports.count(), 1u);

    // Brackets inside texts do not count as nesting.
    const std::string quoted = R"([{"slug":"x","params":{"p":")" + std::string (1000, '[') + "\"}}]";
    EXPECT_EQ (read (quoted).size(), 1u);
}

TEST (EffectDataJson, ParametersAreSortedIntoTheirKinds)
{
    ReportCounter reports;
    const auto chain = read (R"({"effects":[
        {"slug":"delay","bypass":true,"uniqueId":"abc",
         "params":{"spread":1,"cutoff":0.5,"delayTimeBeats":"quarterNote","truePeak":true}},
        {"slug":"pingpongDelay"}]})");
    ASSERT_EQ (chain.size(), 2u);
    const auto& delay = chain[0];
    EXPECT_EQ (delay.slug, "delay");
    EXPECT_TRUE (delay.bypass);
    EXPECT_EQ (delay.uniqueId, "abc");
    ASSERT_EQ (delay.floatParams.size(), 2u);
    EXPECT_EQ (delay.floatParams[0].slug, "cutoff");
    EXPECT_EQ (delay.floatParams[1].slug, "spread");
    EXPECT_EQ (delay.floatParams[1].value, 1.0);
    ASSERT_EQ (delay.enumParams.size(), 1u);
    EXPECT_EQ (delay.enumParams[0].value, "quarterNote");
    ASSERT_EQ (delay.boolParams.size(), 1u);
    EXPECT_TRUE (delay.boolParams[0].value);
    EXPECT_EQ (chain[1].slug, "pingpongDelay");
    EXPECT_FALSE (chain[1].bypass);
    EXPECT_EQ (reports.count(), 0u);
}

TEST (EffectDataJson, NumbersWrittenAsTextBecomeFloatsExceptChoiceDigits)
{
    ReportCounter reports;
    const auto chain = read (R"([{"slug":"x","params":{"mix":"0.3"}},{"slug":"compr1176","params":{"ratio":"4"}}])");
    ASSERT_EQ (chain.size(), 2u);
    ASSERT_EQ (chain[0].floatParams.size(), 1u);
    EXPECT_EQ (chain[0].floatParams[0].value, static_cast<double> (0.3f));
    EXPECT_EQ (reports.count(), 1u);
    ASSERT_EQ (chain[1].enumParams.size(), 1u);
    EXPECT_EQ (chain[1].enumParams[0].value, "4");
}

TEST (EffectDataJson, AutomationIsReadOnlyWhenAsked)
{
    const char* text = R"([{"slug":"delay","params":{"feedback":0.5,"mode":"a"},
                           "automation":{"feedback":[[0,1],[2,0.5]],"other":[[1,1]],"mode":[]}}])";
    ReportCounter reports;
    const auto withCurves = read (text, true);
    ASSERT_EQ (withCurves.size(), 1u);
    const std::vector<zb::CurvePoint> expected { { 0, 1 }, { 2, 0.5 } };
    EXPECT_EQ (withCurves[0].floatParams[0].automation, expected);
    EXPECT_TRUE (read (text, false)[0].floatParams[0].automation.empty());
    EXPECT_EQ (reports.count(), 0u);

    const auto enumCurve = read (R"([{"slug":"d","params":{"mode":"a"},"automation":{"mode":[[0,1]]}}])");
    EXPECT_EQ (enumCurve[0].enumParams.size(), 1u);
    EXPECT_EQ (reports.count(), 1u);
}

TEST (EffectDataJson, WriterSortsKeysAndReadsBackTheSameChain)
{
    EXPECT_EQ (effectDataToJsonString ({ EffectData { "delay", false, {}, {}, {}, "" } }),
               R"([{"bypass":false,"params":null,"slug":"delay","uniqueId":""}])");

    const std::vector<EffectData> chain {
        EffectData { "pingpongDelay",
                     true,
                     { { "feedback", 0.1 + 0.2, { { 0.0, 0.5 }, { 1.25, 1.0 / 3.0 } } }, { "cutoff", 1234.5678, {} } },
                     { { "delayTimeBeats", "quarterNote" } },
                     { { "truePeak", true } },
                     "id-1" },
        EffectData { "gain", false, { { "gain", -6.0, {} } }, {}, {}, "" },
    };
    const auto text = effectDataToJsonString (chain);
    EXPECT_EQ (effectDataToJson (chain, false).dump().find ("uniqueId"), std::string::npos);

    auto expected = chain;
    std::swap (expected[0].floatParams[0], expected[0].floatParams[1]);  // read back in slug order
    EXPECT_EQ (read (text, true), expected);
}

TEST (EffectDataJson, WriterFormatsNumbersInTheCLocale)
{
    const char* previous = std::setlocale (LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (std::setlocale (LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        std::setlocale (LC_NUMERIC, "C");  // no German locale here: still checks the form
    const auto text = effectDataToJsonString ({ EffectData { "gain", false, { { "gain", 0.5, {} } }, {}, {}, "" } });
    const auto chain = read (text);
    std::setlocale (LC_NUMERIC, saved.c_str());
    EXPECT_NE (text.find ("0.5"), std::string::npos);
    ASSERT_EQ (chain.size(), 1u);
    EXPECT_EQ (chain[0].floatParams[0].value, 0.5);
}
} // namespace
