#include "effects/common/EffectCommon.h"

#include "effects/metadata/EffectMetadata.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace
{
TEST (EffectCommon, SlugHashIsThe32BitFnv1a)
{
    EXPECT_EQ (fx::slugHash ("midGain"), 0xE1D2A4FEu);
    EXPECT_EQ (fx::slugHash ("sideGain"), 0x2CB61651u);
    EXPECT_EQ (fx::slugHash (""), 2166136261u);
}

TEST (EffectCommon, ValueTextsReadAsTheFrameworkPrintsThem)
{
    // The framework prints in the C locale; reading must not depend on the process locale either.
    const std::string saved = std::setlocale (LC_NUMERIC, nullptr);
    std::setlocale (LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ (fx::parseFloat ("-6.000000"), -6.0f);
    EXPECT_EQ (fx::parseFloat ("1025.722768"), 1025.722768f);
    std::setlocale (LC_NUMERIC, saved.c_str());
    EXPECT_EQ (fx::dbToLinear (fx::parseFloat ("-6.000000")), (float) std::pow (10.0, -0.3));

    struct IntCase
    {
        const char* text;
        int32_t value;
    };
    for (const auto& c : { IntCase { "8.000000", 8 }, IntCase { "-2.900000", -2 }, IntCase { "  12abc", 12 },
                           IntCase { "abc", 0 }, IntCase { "", 0 }, IntCase { "99999999999", INT32_MAX } })
        EXPECT_EQ (fx::parseInt (c.text), c.value) << c.text;

    struct BoolCase
    {
        const char* text;
        bool exact;
        bool loose;
    };
    for (const auto& c : { BoolCase { "true", true, true }, BoolCase { "TRUE", false, true }, BoolCase { "1", false, true },
                           BoolCase { "7x", false, true }, BoolCase { "false", false, false }, BoolCase { "0", false, false },
                           BoolCase { "", false, false }, BoolCase { "yes", false, false } })
    {
        EXPECT_EQ (fx::parseBoolExact (c.text), c.exact) << c.text;
        EXPECT_EQ (fx::parseBoolLoose (c.text), c.loose) << c.text;
    }
}

TEST (EffectCommon, LongestSyncedDelayIsTheLongestNoteValueAt40Bpm)
{
    EffectMetadata meta;
    EnumParamMetadata beats;
    beats.slug = "syncDelay";
    for (const char* v : { "sixteenthNoteTriplet", "eighthNote", "dottedEighthNote", "quarterNote", "halfNote" })
        beats.choices.push_back ({ v, v, std::nullopt, std::nullopt });
    meta.enumParams.push_back (beats);
    EnumParamMetadata empty;
    empty.slug = "noOptions";
    meta.enumParams.push_back (empty);

    EXPECT_DOUBLE_EQ (fx::getMaxSyncDelaySecs (meta, "syncDelay"), 3.0);
    EXPECT_EQ (fx::getMaxSyncDelaySecs (meta, "noOptions"), 0.0);
    EXPECT_EQ (fx::getMaxSyncDelaySecs (meta, "absent"), 0.0);
}
} // namespace

#include "effects/common/DenormalGuard.h"

namespace
{
float multiply (float a, float b)
{
    volatile float x = a, y = b;
    return x * y;
}

TEST (DenormalGuard, FlushesDenormalsWhileItLivesAndRestoresTheMode)
{
    const float tiny = 1e-39f; // below the smallest normal float
    ASSERT_NE (multiply (tiny, 1.0f), 0.0f);
    {
        DenormalGuard guard;
        EXPECT_EQ (multiply (tiny, 1.0f), 0.0f);
        EXPECT_EQ (multiply (1e-20f, 1e-20f), 0.0f);
        {
            DenormalGuard nested;
            EXPECT_EQ (multiply (tiny, 1.0f), 0.0f);
        }
        EXPECT_EQ (multiply (tiny, 1.0f), 0.0f);
    }
    EXPECT_NE (multiply (tiny, 1.0f), 0.0f);
}
} // namespace
