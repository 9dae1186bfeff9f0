#pragma once

#include "effects/framework/EffectRegistry.h"
#include "effects/framework/WebEffect.h"
#include "effects/metadata/EffectMetadataManager.h"
#include "effects/metadata/Localisation.h"
#include "transport/ClockSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zbfx_test
{
// Two described effects with one implementation ("testGain"), one described without an implementation,
// the "gater" description that the reader skips, and one preset.
inline const char* kMetadata = R"({
  "version": "test-1",
  "effects": {
    "testGain": { "slug": "testGain", "name": "Test Gain", "subTitle": "Utility", "description": "Scales the signal",
      "params": {
        "gain":   { "type": "float", "name": "Gain", "default": 1.0, "min": 0.0, "max": 2.0, "scale": "lin", "step": 0.01 },
        "mode":   { "type": "enum", "name": "Mode", "default": "soft", "display": { "enumType": "Dropdown" },
                    "values": [ { "slug": "soft", "name": "Soft", "activeParams": { "gain": true } },
                                { "slug": "hard", "name": "Hard", "activeParams": { "gain": false } } ] },
        "active": { "type": "bool", "name": "Active", "default": true },
        "hidden": { "type": "float", "name": "Hidden", "visible": false, "default": 0.0, "min": 0.0, "max": 1.0,
                    "scale": "lin", "step": 0.01 } } },
    "describedOnly": { "slug": "describedOnly", "name": "Described", "subTitle": "Utility", "description": "No code",
      "params": {
        "amount": { "type": "float", "name": "Amount", "default": 0.5, "min": 0.0, "max": 1.0, "scale": "lin", "step": 0.01 } } },
    "gater": { "slug": "gater", "name": "Gater", "subTitle": "Rhythm", "description": "Old gater",
      "params": {
        "depth": { "type": "float", "name": "Depth", "default": 0.5, "min": 0.0, "max": 1.0, "scale": "lin", "step": 0.01 } } }
  },
  "effectsUI": {
    "maxEffectsPerChain": 8,
    "groups": [ { "slug": "all", "name": "All", "effects": [ "testGain", "describedOnly" ] } ],
    "effects": {
      "testGain": { "name": "Test Gain", "subTitle": "Utility", "rows": [ { "params": [ "mode", "gain", "active" ] } ] },
      "describedOnly": { "name": "Described", "subTitle": "Utility", "rows": [ { "params": [ "amount" ] } ] },
      "gater": { "name": "Gater", "subTitle": "Rhythm", "rows": [ { "params": [ "depth" ] } ] }
    }
  },
  "presets": {
    "loud": { "slug": "loud", "name": "Loud", "description": "Twice as loud", "packs": [],
              "effects": [ { "slug": "testGain", "params": { "gain": 2.0, "mode": "soft", "active": true } } ] }
  },
  "recommended": { "vocals": [ "loud" ] }
})";

// A gain whose signal processing records what reaches it. Optional hooks let a test make one
// parameter's handling set another.
class TestGainEffect : public WebEffect
{
public:
    std::vector<std::pair<std::string, std::string>> received;
    float gain = 1.0f;
    int blocksProcessed = 0;
    int resets = 0;
    bool keepsTail = false;
    std::function<void (TestGainEffect&, const std::string&, const std::string&)> onSetParam;
    // Runs inside every initialisation, e.g. while a chain that creates the effect holds its lock.
    static inline std::function<void()> initHook;

    bool cutsTailOnBypass() const override { return ! keepsTail; }
    void reset() override { ++resets; }

protected:
    void internalInit (bool) override
    {
        if (initHook)
            initHook();
    }
    void internalProcessBlock (float* buffer) override
    {
        ++blocksProcessed;
        for (int i = 0; i < FRAMES_PER_BLOCK * getNumChannels(); ++i)
            buffer[i] *= gain;
    }
    void setParam (const std::string& slug, const std::string& value) override
    {
        received.emplace_back (slug, value);
        if (slug == "gain")
            gain = (float) std::strtod (value.c_str(), nullptr);
        if (onSetParam)
            onSetParam (*this, slug, value);
    }
};

// The engine's resource file in the source tree.
inline std::filesystem::path findEngineResource (const std::string& name)
{
    return std::filesystem::path (PRYX_SOURCE_DIR) / "Lib" / "ZBShared" / "trelmar-audio-engine" / "resources" / name;
}

// Installs the test metadata and registers the test effect once per process.
inline std::shared_ptr<EffectMetadataManager> installTestMetadata()
{
    static std::shared_ptr<EffectMetadataManager> manager = [] {
        EffectRegistry::getInstance().registerEffect ("testGain", [] { return std::make_shared<TestGainEffect>(); },
                                                      nullptr);
        // The fixture's texts are plain, but a load needs the shipped texts in the process-wide table.
        if (locStringTable.empty())
        {
            std::ifstream in (findEngineResource ("localisation.json"), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            EXPECT_TRUE (loadLocStringTableFromString (text.str(), "localisation.json").ok);
        }
        auto m = std::make_shared<EffectMetadataManager> (false, "");
        const auto loaded = m->initializeFromString (kMetadata);
        EXPECT_TRUE (loaded.ok) << loaded.message;
        const auto installed = WebEffect::setEffectMetadataManager (m);
        EXPECT_TRUE (installed.ok) << installed.message;
        return m;
    }();
    return manager;
}

inline std::shared_ptr<TestGainEffect> makeGain (uint32_t sampleRate = 48000, int channels = 2)
{
    installTestMetadata();
    return std::dynamic_pointer_cast<TestGainEffect> (WebEffect::createEffect ("testGain", sampleRate, channels, true));
}

// A clock at a fixed rate for transports outside a graph.
class TestClock : public ClockSource
{
public:
    explicit TestClock (int32_t sr) : rate (sr) {}
    int32_t getSampleRate() override { return rate; }
    bool isRealTime() override { return true; }
    bool isPlaying() override { return false; }

private:
    int32_t rate;
};

inline std::vector<float> constant (int frames, int channels, float value)
{
    return std::vector<float> ((size_t) frames * (size_t) channels, value);
}

// What the engine printed to stderr while the action ran.
inline std::string captureErrors (const std::function<void()>& action)
{
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}
} // namespace zbfx_test
