#include "effects/dynamics/CleanLimiterEffect.h"

#include "dsp/DspHelpers.h"
#include "effects/common/DenormalGuard.h"
#include "effects/common/EffectCommon.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr float kOutputGain = 2.51188643150958f; // 10^0.4: +8 dB after the core
constexpr float kThresholdOffsetDb = 4.0f;
} // namespace

CleanLimiterEffect::CleanLimiterEffect()
{
    for (auto& ring : meterRings)
        for (auto& v : ring)
            v.store (0.0f, std::memory_order_relaxed);
}

void CleanLimiterEffect::internalInit (bool)
{
    sampleRateF = static_cast<float> (getSampleRate());
    core.setSampleRate (sampleRateF);
    core.setHold (holdTime);
    core.setAttack (attackTime);
    core.setRelease (releaseTime);
    core.setThresholdDb (threshold);
    core.setInputDb (inputGain);

    auto filter = std::make_shared<BiquadFilterNode>();
    filter->init (getSampleRate(), getNumChannels(), 0);
    filter->setType ("highpass");
    filter->setFrequency (sideChainFrequency);
    sideChainFilter = std::move (filter);

    inputLeft.fill (0.0f);
    inputRight.fill (0.0f);
    audioLeft.fill (0.0f);
    audioRight.fill (0.0f);
    sideLeft.fill (0.0f);
    sideRight.fill (0.0f);
    outputLeft.fill (0.0f);
    outputRight.fill (0.0f);

    // Refused above 200 kHz: true-peak mode then measures sample peaks instead.
    truePeakMeterReady = truePeakMeter.init (getSampleRate(), static_cast<uint32_t> (getNumChannels())).ok;
    truePeakValues.fill (0.0f);

    auto gain = std::make_shared<GainNode>();
    gain->init (getSampleRate(), getNumChannels());
    gain->setGain (kOutputGain);
    outputGain = std::move (gain);
}

void CleanLimiterEffect::setParam (const std::string& paramSlug, const std::string& value)
{
    if (paramSlug == "attack")
    {
        attackTime = value == "fast" ? 0.0001f : 0.001f;
        core.setAttack (attackTime);
    }
    else if (paramSlug == "release")
    {
        releaseTime = value == "fast" ? 0.0008f : 0.005f;
        core.setRelease (releaseTime);
    }
    else if (paramSlug == "threshold")
    {
        threshold = fx::parseFloat (value);
        core.setThresholdDb (threshold - kThresholdOffsetDb);
    }
    else if (paramSlug == "input")
    {
        inputGain = fx::parseFloat (value);
        core.setInputDb (inputGain);
    }
    else if (paramSlug == "type")
    {
        struct SideChain
        {
            const char* option;
            const char* type;
            float frequency;
        };
        static constexpr SideChain kSideChains[] = { { "hifreqEmph", "lowpass", 1000.0f },
                                                     { "lowfreqEmph", "highpass", 400.0f },
                                                     { "none", "highpass", 5.0f } };
        const auto it = std::find_if (std::begin (kSideChains), std::end (kSideChains),
                                      [&] (const SideChain& s) { return value == s.option; });
        if (it == std::end (kSideChains))
            return; // unknown options change nothing
        const char* type = it->type;
        const float frequency = it->frequency;
        sideChainFrequency = frequency;
        if (sideChainFilter != nullptr)
        {
            sideChainFilter->setType (type);
            sideChainFilter->setFrequency (frequency);
        }
    }
    else if (paramSlug == "truePeak")
    {
        truePeak = fx::parseBoolExact (value);
    }
    // Other slugs are ignored without a report.
}

void CleanLimiterEffect::internalProcessBlock (float* block)
{
    DenormalGuard guard;
    const int numCh = getNumChannels();
    const bool stereo = numCh == 2;
    constexpr int n = FRAMES_PER_BLOCK;

    if (stereo)
    {
        float* channels[2] = { inputLeft.data(), inputRight.data() };
        deinterleave (block, channels, 2, n);
    }
    else
    {
        std::copy (block, block + n, inputLeft.begin());
        inputRight.fill (0.0f);
    }

    // The block itself becomes the side chain.
    sideChainFilter->process (block, block, n);
    if (truePeak && truePeakMeterReady)
    {
        truePeakMeter.process (block, truePeakValues.data());
        sideLeft.fill (truePeakValues[0]);
        sideRight.fill (stereo ? truePeakValues[1] : 0.0f);
    }
    else if (stereo)
    {
        float* channels[2] = { sideLeft.data(), sideRight.data() };
        deinterleave (block, channels, 2, n);
    }
    else
    {
        std::copy (block, block + n, sideLeft.begin());
        sideRight.fill (0.0f);
    }

    for (int i = 0; i < n; ++i)
    {
        const int pos = (ringPosition + i) % kMeterRingLength;
        meterRings[0][pos].store (inputLeft[i], std::memory_order_relaxed);
        meterRings[1][pos].store (inputRight[i], std::memory_order_relaxed);
    }

    audioLeft = inputLeft;
    audioRight = inputRight;
    core.process (sideLeft.data(), sideRight.data(), audioLeft.data(), audioRight.data(), outputLeft.data(),
                  outputRight.data(), n);

    for (int i = 0; i < n; ++i)
    {
        const int pos = (ringPosition + i) % kMeterRingLength;
        meterRings[2][pos].store (outputLeft[i], std::memory_order_relaxed);
        meterRings[3][pos].store (outputRight[i], std::memory_order_relaxed);
    }
    ringPosition = (ringPosition + n) % kMeterRingLength;

    if (stereo)
    {
        const float* channels[2] = { outputLeft.data(), outputRight.data() };
        interleave (channels, block, 2, n);
    }
    else
    {
        std::copy (outputLeft.begin(), outputLeft.end(), block);
    }
    outputGain->process (block, block, n);
}

zb::LimiterMeterReading CleanLimiterEffect::readMeter (int meter)
{
    double sum = 0.0;
    for (const auto& v : meterRings[static_cast<size_t> (meter)])
    {
        const float x = v.load (std::memory_order_relaxed);
        sum += x * x;
    }
    const float rms = std::sqrt (static_cast<float> (sum * (1.0 / kMeterRingLength)));
    double db = 20.0 * std::log10 (std::max (static_cast<double> (rms), 0.0) + DBL_MIN);
    if (meter >= 2)
        db += 12.0;
    meterLevelsDb[static_cast<size_t> (meter)].store (static_cast<float> (db), std::memory_order_relaxed);

    zb::LimiterMeterReading reading;
    reading.level = static_cast<float> ((std::clamp (db, -60.0, 0.0) + 60.0) / 60.0);

    auto& flag = clipFlags[static_cast<size_t> (meter)];
    auto& since = clipTimes[static_cast<size_t> (meter)];
    const double now = getElapsedSeconds();
    if (! flag.load() && db > 1.0)
    {
        flag.store (true);
        since.store (now);
    }
    else if (flag.load() && now - since.load() > kClipHoldSecs)
    {
        flag.store (false);
        since.store (now);
    }
    reading.clip = flag.load();
    return reading;
}

void CleanLimiterEffect::setInputNormalized (float position)
{
    (void) setFloatParamValue ("input", position, true);
}

float CleanLimiterEffect::getInputNormalized()
{
    return static_cast<float> (getFloatParamValue ("input", true));
}

std::vector<float> CleanLimiterEffect::getInputNormalizedValues (const std::vector<float>& values)
{
    std::vector<float> positions;
    positions.reserve (values.size());
    for (float v : values)
        positions.push_back (convertFloatParamToNormValue ("input", v));
    return positions;
}

void CleanLimiterEffect::setThresholdNormalized (float position)
{
    (void) setFloatParamValue ("threshold", position, true);
}

float CleanLimiterEffect::getThresholdNormalized()
{
    return static_cast<float> (getFloatParamValue ("threshold", true));
}

std::vector<float> CleanLimiterEffect::getThresholdNormalizedValues (const std::vector<float>& values)
{
    std::vector<float> positions;
    positions.reserve (values.size());
    for (float v : values)
        positions.push_back (convertFloatParamToNormValue ("threshold", v));
    return positions;
}
