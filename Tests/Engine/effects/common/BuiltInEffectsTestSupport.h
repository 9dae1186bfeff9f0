#pragma once

#include "EngineResources.h"

#include "core/ErrorReport.h"
#include "effects/framework/WebEffect.h"
#include "effects/metadata/EffectMetadataManager.h"
#include "effects/metadata/Localisation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace builtin_fx_test
{
using engine_resources::engineResourcePath;
using engine_resources::readEngineResource;

// The shipped effect metadata, loaded once per process from the source tree.
inline std::shared_ptr<EffectMetadataManager> shippedMetadata()
{
    static std::shared_ptr<EffectMetadataManager> manager = [] {
        if (locStringTable.empty())
        {
            EXPECT_TRUE (loadLocStringTableFromString (readEngineResource ("localisation.json"), "localisation.json").ok);
        }
        auto m = std::make_shared<EffectMetadataManager> (false, "");
        const auto loaded = m->initializeFromString (readEngineResource ("effects.json"));
        EXPECT_TRUE (loaded.ok) << loaded.message;
        return m;
    }();
    return manager;
}

// Installs the shipped metadata for the test and puts back whatever manager was installed before.
class BuiltInEffectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = WebEffect::getEffectMetadataManager();
        const auto installed = WebEffect::setEffectMetadataManager (shippedMetadata());
        ASSERT_TRUE (installed.ok) << installed.message;
    }
    void TearDown() override
    {
        if (previous != nullptr)
            (void) WebEffect::setEffectMetadataManager (previous);
    }

    static std::shared_ptr<WebEffect> make (const std::string& slug, uint32_t sampleRate = 48000, int32_t channels = 2)
    {
        return WebEffect::createEffect (slug, sampleRate, channels, true);
    }

    template <typename T>
    static std::shared_ptr<T> makeAs (const std::string& slug, uint32_t sampleRate = 48000, int32_t channels = 2)
    {
        return std::dynamic_pointer_cast<T> (make (slug, sampleRate, channels));
    }

private:
    std::shared_ptr<zb::EffectMetadataManager> previous;
};

// Counts engine error reports made while it lives and keeps their text off the test log.
class ErrorCount
{
public:
    ErrorCount() : start (getEngineErrorListener().getErrorCount()) { testing::internal::CaptureStderr(); }
    ~ErrorCount() { finish(); }
    uint64_t finish()
    {
        if (! finished)
        {
            text = testing::internal::GetCapturedStderr();
            count = getEngineErrorListener().getErrorCount() - start;
            finished = true;
        }
        return count;
    }
    const std::string& reportText()
    {
        finish();
        return text;
    }

private:
    uint64_t start;
    uint64_t count = 0;
    bool finished = false;
    std::string text;
};

// Calls an effect's protected setParam as the framework does, to probe texts the framework never sends.
struct SetParamAccess : WebEffect
{
    static void call (WebEffect& effect, const std::string& slug, const std::string& value)
    {
        auto member = &SetParamAccess::setParam; // names WebEffect::setParam; dispatches virtually
        (effect.*member) (slug, value);
    }
};

inline void callSetParam (WebEffect& effect, const std::string& slug, const std::string& value)
{
    SetParamAccess::call (effect, slug, value);
}

inline bool hasNonFiniteSamples (const std::vector<float>& buffer)
{
    for (float x : buffer)
        if (! std::isfinite (x))
            return true;
    return false;
}

// Interleaved sine of the given amplitude on every channel.
inline std::vector<float> sine (double hz, double sampleRate, int frames, int channels, float amplitude = 0.5f,
                                double phase = 0.0)
{
    std::vector<float> out ((size_t) frames * (size_t) channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[(size_t) i * (size_t) channels + (size_t) c]
                = amplitude * (float) std::sin (2.0 * M_PI * hz * i / sampleRate + phase);
    return out;
}

// Largest magnitude of one channel over frames [from, to).
inline float peakOf (const std::vector<float>& buffer, int channels, int channel, int from, int to)
{
    float peak = 0.0f;
    for (int i = from; i < to; ++i)
        peak = std::max (peak, std::fabs (buffer[(size_t) i * (size_t) channels + (size_t) channel]));
    return peak;
}

// RMS of one channel over frames [from, to).
inline double rmsOf (const std::vector<float>& buffer, int channels, int channel, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
    {
        const double x = buffer[(size_t) i * (size_t) channels + (size_t) channel];
        sum += x * x;
    }
    return std::sqrt (sum / std::max (1, to - from));
}
} // namespace builtin_fx_test
