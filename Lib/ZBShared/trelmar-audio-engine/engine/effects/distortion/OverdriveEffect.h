#pragma once

#include "effects/framework/WebEffect.h"

#include <array>
#include <memory>
#include <vector>

class BiquadFilterNode;
class GainNode;
class WaveShaperNode;

// Single-stage overdrive: a wave-shaping curve that hardens with the drive, a level compensation that
// lowers the shaped signal as the drive rises, a low-pass tone control and an output volume.
class OverdriveEffect : public WebEffect
{
public:
    static constexpr size_t kCurvePoints = 1000;

    OverdriveEffect();
    ~OverdriveEffect() override;

    const std::shared_ptr<WaveShaperNode>& getShaper() const noexcept { return shaper; }
    const std::shared_ptr<GainNode>& getLevelCompensation() const noexcept { return levelCompensation; }
    const std::shared_ptr<GainNode>& getOutputGain() const noexcept { return outputGain; }
    const std::shared_ptr<BiquadFilterNode>& getToneFilter() const noexcept { return toneFilter; }

    // The drive curve for a drive of 0..10, normalised to a largest magnitude of 1.
    static void computeCurve (float amount, std::array<float, kCurvePoints>& points);
    // Output level in dB for a volume of 0..10.
    static float volumeToDb (float volume);

protected:
    void internalInit (bool initFlag) override;
    void internalProcessBlock (float* inOutBuf) override;
    void setParam (const std::string& paramSlug, const std::string& value) override;

private:
    std::shared_ptr<WaveShaperNode> shaper;
    std::shared_ptr<GainNode> levelCompensation;
    std::shared_ptr<BiquadFilterNode> toneFilter;
    std::shared_ptr<GainNode> outputGain;
    // Computed here and copied into the shaper's table, whose storage is kept: no allocation per change.
    std::array<float, kCurvePoints> curve {};
};

