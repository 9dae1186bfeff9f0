#pragma once

#include "effects/framework/LiveEffect.h"
#include "graph/Node.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Deglitcher;
class Transport;
class WebEffect;

// Value of a curve at a position: linear between points, the end values outside them, the default
// when the curve is empty.
double curveValueAt (double position, const std::vector<zb::CurvePoint>& curve, float defaultValue);

// Effects processing one stream of interleaved float audio in series, with a wet/dry amount of its
// own. Also a graph node with one audio input and one audio output.
//
// Structural changes and setState hold the chain's mutex; block processing only tries it and passes
// the block through unchanged when a change is in progress, so the audio thread never waits.
class EffectChain : public zb::LiveEffectChain, public Node
{
public:
    explicit EffectChain (int numCh);
    ~EffectChain() override;

    void init (int sampleRate, bool flag);

    // zb::LiveEffectChain
    int getNumEffects() override;
    bool isEmpty() override;
    std::shared_ptr<zb::LiveEffect> getEffect (int index) override;
    zb::Result moveEffect (const std::shared_ptr<zb::LiveEffect>& effect, int index) override;
    std::shared_ptr<zb::LiveEffect> addEffect (const std::string& slug, int index) override;
    zb::Result removeEffect (const std::shared_ptr<zb::LiveEffect>& effect) override;
    std::shared_ptr<zb::LiveEffect> replaceEffect (const std::string& slug, int index) override;
    zb::Result setState (const std::vector<zb::EffectData>& state) override;
    std::vector<zb::EffectData> getState() override;
    zb::Result loadPreset (const std::string& presetSlug) override;
    std::string getPreset() override;
    std::shared_ptr<AudioInput> getAudioInput() override { return Node::getAudioInput(); }
    std::shared_ptr<AudioOutput> getAudioOutput() override { return Node::getAudioOutput(); }
    bool hasAutomation() override;
    void setAllBypassed (bool bypassed) override;
    int getNumBypassed() override;
    bool isNoneBypassed() override;
    bool isPartiallyBypassed() override;
    bool isAllBypassed() override;
    void setTransport (const std::shared_ptr<zb::Transport>& transport) override;

    // Node
    void process (int numFrames) override;
    void onClockSourceChanged() override;

    // Block processing, in place or from input to output (which may be the same buffer).
    void process (float* inOut, int numFrames);
    void process (const float* input, float* output, int numFrames);

    std::string describe();
    float getMixAt (double position);

    // Wet/dry amount (0 = unprocessed only, 1 = processed only), its automation in transport ticks
    // and the mute that forces it to 0. Written by the owning channel strip.
    void setMix (float newMix);
    float getMix();
    void setMixCurve (std::vector<zb::CurvePoint> curve);
    void setMixMuted (bool muted);

private:
    std::shared_ptr<WebEffect> findEffectForData (const zb::EffectData& data, size_t from);
    std::shared_ptr<WebEffect> findWebEffect (const std::shared_ptr<zb::LiveEffect>& effect, size_t& index);
    void triggerDeglitcher();
    void runBlock (float* inOut, int numFrames);
    void applyWetDry (float* inOut, int numFrames);

    float mix = 1.0f;
    std::vector<zb::CurvePoint> mixCurve;
    bool mixMuted = false;
    std::shared_ptr<Transport> transport;
    std::shared_ptr<Deglitcher> deglitcher;
    std::recursive_mutex mutex;
    int sampleRate = 0;
    int numChannels = 0;
    bool initFlag = false;
    bool nonFiniteDetected = false;
    std::vector<std::shared_ptr<WebEffect>> effects;
    std::atomic<bool> noEffects { true };
    std::atomic<bool> smoothNextBlock { false }; // a block passed unprocessed while the chain was busy
    std::vector<float> dryBuffer;
    float currentMix = 1.0f;
    std::vector<float> rampBuffer;
};
