#include "Engine/effects/framework/FrameworkTestSupport.h"
#include "Engine/effects/metadata/MetadataTestSupport.h"

#include "core/ErrorReport.h"
#include "dsp/FFT.h"
#include "effects/framework/EffectChain.h"
#include "effects/framework/Params.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace zbfx_test;
using nlohmann::json;

namespace
{
struct Report
{
    std::string condition;
    std::string function;
    std::string id;
};

std::string between (const std::string& text, size_t from, const char* start, const char* end, size_t* next)
{
    const size_t a = text.find (start, from);
    if (a == std::string::npos)
        return {};
    const size_t b = text.find (end, a + std::strlen (start));
    if (b == std::string::npos)
        return {};
    *next = b;
    return text.substr (a + std::strlen (start), b - a - std::strlen (start));
}

// The assertion reports in what the engine wrote to the standard error stream.
std::vector<Report> parseReports (const std::string& text)
{
    std::vector<Report> reports;
    size_t pos = 0;
    while ((pos = text.find ("ASSERTION FAILED: ", pos)) != std::string::npos)
    {
        Report r;
        size_t next = pos;
        r.condition = between (text, next, "\nCONDITION: ", " \nFILE: ", &next);
        r.function = between (text, next, "\nFUNCTION: ", " \nID: ", &next);
        r.id = text.substr (next + 6, 16);
        reports.push_back (r);
        pos = next;
    }
    return reports;
}

// The ID the system gives a report: the XOR of the FNV-1a hashes of the message format, the condition text and
// the function name. The blank that closes every message belongs to the report, not to the format.
std::string expectedId (std::string format, const std::string& condition, const std::string& function)
{
    if (! format.empty() && format.back() == ' ')
        format.pop_back();
    char text[17];
    std::snprintf (text, sizeof text, "%016llx",
                   (unsigned long long) (zb::fnv1a64 (format) ^ zb::fnv1a64 (condition) ^ zb::fnv1a64 (function)));
    return text;
}

EnumParamMetadata twoChoices (const std::string& defaultVal)
{
    EnumParamMetadata meta;
    meta.slug = "mode";
    meta.defaultVal = defaultVal;
    meta.choices = { { "soft", "Soft", {}, {} }, { "hard", "Hard", {}, {} } };
    return meta;
}

FloatParamMetadata unitRange()
{
    FloatParamMetadata meta;
    meta.slug = "level";
    meta.minVal = 0.0;
    meta.maxVal = 1.0;
    meta.step = 0.01;
    meta.scale = "lin";
    return meta;
}

EffectRegistry::Creator gainCreator()
{
    return [] { return std::make_shared<TestGainEffect>(); };
}

void readEffect (const json& params, const json& ui)
{
    metadata_test::ensureLocalisationLoaded();
    EffectMetadataManager::MetadataState state;
    EffectMetadataManager::parseEffect (state, { { "slug", "fx" }, { "description", "d" }, { "params", params } }, ui);
}

struct ReportCase
{
    const char* name;
    std::function<void()> trigger;
    const char* messageFormat;
    const char* condition;
    const char* function;
};

const std::vector<ReportCase>& reportCases()
{
    static const std::vector<ReportCase> cases = {
        { "duplicate registration",
          [] {
              EffectRegistry registry ({ { "gain", gainCreator() } });
              registry.registerEffect ("gain", gainCreator(), nullptr);
          },
          "Creator already registered for '%s'", "creatorMap.count(slug) == 0", "EffectRegistry::registerEffect" },
        { "registration without slug",
          [] { EffectRegistry ({}).registerEffect ("", gainCreator(), nullptr); },
          "slug cannot be nullptr or empty string", "slug != nullptr && strlen(slug) > 0",
          "EffectRegistry::registerEffect" },
        { "registration with empty metadata",
          [] { EffectRegistry ({}).registerEffect ("fresh", gainCreator(), ""); },
          "If specified, metadata must be non-empty", "metadata == nullptr || strlen(metadata) > 0",
          "EffectRegistry::registerEffect" },
        { "registration of nothing",
          [] { EffectRegistry ({}).registerEffect ("fresh", nullptr, nullptr); },
          "If neither creator nor metadata is specfied, this method does nothing",
          "creator != nullptr || metadata != nullptr", "EffectRegistry::registerEffect" },
        { "metadata registration without slug",
          [] { EffectRegistry ({}).registerEffectMetadata ("", "{}"); },
          "slug should be non-empty string", "slug != nullptr && strlen(slug) > 0",
          "EffectRegistry::registerEffectMetadata" },
        { "metadata registration without text",
          [] { EffectRegistry ({}).registerEffectMetadata ("fresh", ""); },
          "metadata should be non-empty string", "metadata != nullptr && strlen(metadata) > 0",
          "EffectRegistry::registerEffectMetadata" },
        { "sample rate too low",
          [] { makeGain (1000); },
          "Strange sample rate: %u ", "sampleRate >= MIN_SUPPORTED_SAMPLE_RATE && sampleRate <= MAX_SUPPORTED_SAMPLE_RATE",
          "WebEffect::init" },
        { "three channels",
          [] { makeGain (48000, 3); },
          "Invalid number of channels ", "numChannels >= 1 && numChannels <= MAX_NUM_CHANS", "WebEffect::init" },
        { "effect without metadata",
          [] {
              installTestMetadata();
              WebEffect::createEffect ("noSuchEffect");
          },
          "No metadata available for effect, giving up. slug:%s ", "metadataManager->isEffectAvailable(slug)",
          "WebEffect::createEffect" },
        { "effect not created",
          [] {
              installTestMetadata();
              WebEffect::createEffect ("noSuchEffect", 48000, 2, true);
          },
          "effect is nullptr ", "effect != nullptr", "WebEffect::createEffect" },
        { "effect without implementation",
          [] {
              installTestMetadata();
              WebEffect::createEffect ("describedOnly");
          },
          "No implementation found for effect '%s', using PlaceholderEffect instead\n ", "creator",
          "WebEffect::createEffect" },
        { "enum value that is no choice",
          [] { EnumParam (twoChoices ("soft"), nullptr).set ("loud"); },
          "Value doesn't match a choice slug. value:%s ", "slugChoiceMap.count(value) > 0", "EnumParam::set" },
        { "enum default that is no choice",
          [] { EnumParam (twoChoices ("loud"), nullptr).getDisplayValue(); },
          "Value doesn't match a choice slug. value:%s ", "false", "EnumParam::getDisplayValue" },
        { "automation point out of range",
          [] { FloatParam (unitRange(), nullptr).setAutomationCurve ({ { 0.0, 5.0 } }); },
          "Clamping out-of-range automation point to valid range. pt.value:%lf, meta.minVal:%lf, meta.maxVal:%lf, "
          "meta.slug:%s ",
          "pt.value >= meta.minVal-TINY_VAL && pt.value <= meta.maxVal+TINY_VAL", "FloatParam::cleanupAutomationCurve" },
        { "chain without channels",
          [] { std::make_shared<EffectChain> (0); },
          " ", "numCh >= 1", "EffectChain::EffectChain" },
        { "effect display without name",
          [] { readEffect (json::object(), { { "subTitle", "Sub" }, { "rows", json::array() } }); },
          "effectUI should have 'name' field. slug:%s.", "effectUI.contains(\"name\")",
          "EffectMetadataManager::parseEffect" },
        { "parameter without type",
          [] { readEffect ({ { "level", { { "name", "Level" } } } }, json()); },
          "Missing type", "param.contains(\"type\")", "EffectMetadataManager::parseEffect" },
        { "in-place transform on a short vector",
          [] {
              std::vector<float> sigSpec (4);
              FFT::forwardReal (sigSpec, 4);
          },
          "sigSpec buffer size is too small", "sigSpec.size()*sizeof(T) >= minSizeInBytes", "FFT::forwardReal" },
    };
    return cases;
}

TEST (ReportTexts, ConditionFunctionAndIdAreTheSystemsTexts)
{
    for (const auto& c : reportCases())
    {
        SCOPED_TRACE (c.name);
        const std::string printed = captureErrors (c.trigger);
        const Report* found = nullptr;
        const auto reports = parseReports (printed);
        for (const auto& r : reports)
            if (r.condition == c.condition && r.function == c.function)
                found = &r;
        ASSERT_NE (found, nullptr) << printed;
        EXPECT_EQ (found->id, expectedId (c.messageFormat, c.condition, c.function)) << printed;
    }
}

bool isEmpty (const std::string& text)
{
    return text.empty();
}

TEST (ReportTexts, WrittenConditionIgnoresSpacingStyle)
{
    const bool alwaysFalse = false;
    testing::internal::CaptureStdout(); // the weak check's copy of its report
    const std::string printed = captureErrors ([&] {
        ZB_ASSERT (isEmpty (std::string ("x (y)")) && ! alwaysFalse, "Check::spacing", " ");
        ZB_WEAK_ASSERT (isEmpty ("! z"), "Check::spacing", " ");
    });
    testing::internal::GetCapturedStdout();
    EXPECT_NE (printed.find ("\nCONDITION: isEmpty(std::string(\"x (y)\")) && !alwaysFalse \n"), std::string::npos)
        << printed;
    EXPECT_NE (printed.find ("\nCONDITION: isEmpty(\"! z\") \n"), std::string::npos) << printed;
    const auto reports = parseReports (printed);
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0].id, expectedId (" ", "isEmpty(std::string(\"x (y)\")) && !alwaysFalse", "Check::spacing"));
}
} // namespace
