#pragma once

#include "metadata/MetadataTestSupport.h"

#include "effects/framework/WebEffect.h"
#include "effects/metadata/EffectDataJson.h"
#include "effects/metadata/EffectMetadataManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Creating built-in effects with the shipped metadata, and feeding them audio, for the effect tests.
namespace fxrig
{
using metadata_test::ReportCounter;

// Creates the effect through the registry with the shipped metadata. The process-wide manager is put
// back afterwards, so tests that install their own are not disturbed.
inline std::shared_ptr<WebEffect> create (const std::string& slug, uint32_t sampleRate, int32_t channels,
                                          bool initFlag = false)
{
    static const auto shipped = EffectMetadataManager::createWithOption();
    const auto previous = WebEffect::getEffectMetadataManager();
    EXPECT_TRUE (WebEffect::setEffectMetadataManager (shipped).ok);
    auto effect = WebEffect::createEffect (slug, sampleRate, channels, initFlag);
    if (previous != nullptr)
        (void) WebEffect::setEffectMetadataManager (previous);
    return effect;
}

template <typename T>
std::shared_ptr<T> createAs (const std::string& slug, uint32_t sampleRate, int32_t channels, bool initFlag = false)
{
    return std::dynamic_pointer_cast<T> (create (slug, sampleRate, channels, initFlag));
}

// Runs the input through the effect in blocks of 32 frames (the input is padded to whole blocks).
inline std::vector<float> render (WebEffect& effect, std::vector<float> buffer)
{
    const size_t blockSamples = 32 * (size_t) effect.getNumChannels();
    buffer.resize ((buffer.size() + blockSamples - 1) / blockSamples * blockSamples, 0.0f);
    for (size_t i = 0; i < buffer.size(); i += blockSamples)
        effect.process (buffer.data() + i, 32);
    return buffer;
}

inline std::vector<float> impulse (size_t frames, int32_t channels, int32_t channel = 0, float value = 1.0f)
{
    std::vector<float> v (frames * (size_t) channels, 0.0f);
    v[(size_t) channel] = value;
    return v;
}

// Deterministic noise in -0.5 .. 0.5.
inline std::vector<float> noise (size_t frames, int32_t channels, uint32_t seed = 1)
{
    std::vector<float> v (frames * (size_t) channels);
    for (auto& s : v)
    {
        seed = seed * 1664525u + 1013904223u;
        s = (float) (seed >> 8) / (float) (1u << 24) - 0.5f;
    }
    return v;
}

// Index of the first frame of the channel whose magnitude exceeds the threshold at or after `from`; -1 if none.
inline long firstAbove (const std::vector<float>& v, int32_t channels, int32_t channel, float threshold, size_t from = 0)
{
    for (size_t f = from; f * (size_t) channels + (size_t) channel < v.size(); ++f)
        if (std::abs (v[f * (size_t) channels + (size_t) channel]) > threshold)
            return (long) f;
    return -1;
}

// Saves the effect's state as chain JSON and restores it into a new instance of the same slug.
inline std::shared_ptr<WebEffect> cloneThroughJson (WebEffect& effect, bool initFlag = false)
{
    const std::string text = effectDataToJsonString ({ effect.getState() });
    const auto parsed = zb::EffectMetadataManager::jsonToEffectData (text, true);
    EXPECT_EQ (parsed.size(), 1u);
    auto copy = create (effect.getSlug(), effect.getSampleRate(), effect.getNumChannels(), initFlag);
    if (copy != nullptr && ! parsed.empty())
        copy->setState (parsed.front());
    return copy;
}

inline bool bitIdentical (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

// Every slug initialises at the usual rates and widths; `monoReports` is what a mono instance reports.
inline void expectCleanInit (const std::string& slug, uint64_t monoReports = 0)
{
    for (uint32_t rate : { 44100u, 48000u, 96000u })
        for (int32_t channels : { 1, 2 })
        {
            ReportCounter reports;
            auto effect = create (slug, rate, channels);
            ASSERT_NE (effect, nullptr) << slug;
            EXPECT_TRUE (effect->isReal()) << slug;
            auto out = render (*effect, noise (256, channels));
            EXPECT_EQ (reports.count(), channels == 1 ? monoReports : 0u) << slug << " at " << rate << " Hz, " << channels;
            for (float s : out)
                ASSERT_TRUE (std::isfinite (s)) << slug;
        }
}
// A slug the effect does not know gives exactly one report naming it, starting with `message`.
template <typename Effect>
void expectUnknownSlugReported (const std::string& message)
{
    struct Open : Effect
    {
        using Effect::setParam;
    };
    Open effect;
    ReportCounter reports;
    testing::internal::CaptureStderr();
    effect.setParam ("noSuchParam", "1.000000");
    const auto text = testing::internal::GetCapturedStderr();
    EXPECT_EQ (reports.count(), 1u) << message;
    EXPECT_NE (text.find (message + "noSuchParam"), std::string::npos) << text;
}
} // namespace fxrig
