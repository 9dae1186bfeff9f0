#pragma once

#include "effects/framework/EffectConstants.h"
#include "effects/framework/LiveEffect.h"
#include "effects/framework/Params.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Deglitcher;
class Transport;

namespace zb
{
class EffectMetadataManager;
}

// A named set of parameter values an effect can apply in one call.
struct EffectParamTemplate
{
    std::string slug;
    std::string name;
    std::unordered_map<std::string, float> normFloatValues;
    std::unordered_map<std::string, float> floatValues;
    std::unordered_map<std::string, std::string> enumValues;
    std::unordered_map<std::string, bool> boolValues;
};

// The process-wide templates; none are defined yet.
extern const std::vector<EffectParamTemplate> effectParamTemplates;

// Linear ramp of 32-bit floats: the bypass cross-fade of an effect.
struct LinearRamp
{
    float current = 0.0f;
    float target = 0.0f;
    float rate = 1.0f;
    float increment = 0.0f;
    float fixedStep = 0.0f; // stays 0 here

    void setLength (float frames);
    void setTarget (float x);
    void advance();
    bool isRunning() const noexcept { return increment != 0.0f; }
};

// Base of every engine effect. An effect is described by its metadata, owns one parameter object
// per described parameter, and supplies only its signal processing through internalInit,
// internalProcessBlock and setParam.
class WebEffect : public zb::LiveEffect
{
public:
    WebEffect();
    ~WebEffect() override;

    // Creation by slug through the installed metadata manager and the registry. A described slug
    // without a creator gives a pass-through PlaceholderEffect; an undescribed one gives nothing.
    static std::shared_ptr<WebEffect> createEffect (const std::string& slug);
    static std::shared_ptr<WebEffect> createEffect (const std::string& slug, uint32_t sampleRate, int32_t numChannels,
                                                    bool initFlag);

    static zb::Result setEffectMetadataManager (const std::shared_ptr<zb::EffectMetadataManager>& manager);
    static std::shared_ptr<zb::EffectMetadataManager> getEffectMetadataManager();

    void init (uint32_t sampleRate, int32_t numChannels, bool initFlag);
    std::shared_ptr<BaseParam> getParam (const std::string& paramSlug) const;

    // zb::LiveEffect
    std::string getSlug() const override { return metadata.slug; }
    std::string getName() const override { return metadata.name; }
    std::string getSubTitle() const override { return metadata.subTitle; }
    std::string getDescription() const override { return metadata.description; }
    void setBypass (bool shouldBypass) override { bypass.store (shouldBypass, std::memory_order_relaxed); }
    bool isBypassed() const override { return bypass.load (std::memory_order_relaxed); }
    std::vector<std::string> getDisplayParamOrder() const override { return metadata.displayParamOrder; }
    std::vector<std::shared_ptr<zb::FloatParam>> getFloatParams() override;
    std::vector<std::shared_ptr<zb::EnumParam>> getEnumParams() override;
    std::vector<std::shared_ptr<zb::BoolParam>> getBoolParams() override;
    void resetToDefaults() override;
    zb::EffectData getState() override;
    void setState (const zb::EffectData& state) override;
    std::string getUniqueId() const override { return uniqueId; }
    bool isReal() const override;
    bool hasAutomation() const override;
    std::vector<EffectParamTemplate> getEffectParamTemplates() const override { return {}; }
    zb::Result selectEffectParamTemplate (const std::string& templateSlug) override;
    void reset() override {}

    virtual void setTransport (const std::shared_ptr<Transport>& transport);
    // False for effects whose tail rings out while bypassed (reverbs, delays).
    virtual bool cutsTailOnBypass() const { return true; }

    // Block processing: interleaved frames in place, a multiple of FRAMES_PER_BLOCK.
    void process (float* inOutBuf, uint32_t numFrames);
    void onParamUpdate (const std::string& paramSlug);
    void internalProcess (const float* in, float* out, uint32_t numFrames);

    // Parameter access by slug
    std::shared_ptr<FloatParam> getFloatParam (const std::string& paramSlug) const;
    std::shared_ptr<EnumParam> getEnumParam (const std::string& paramSlug) const;
    std::shared_ptr<BoolParam> getBoolParam (const std::string& paramSlug) const;
    double getFloatParamValue (const std::string& paramSlug, bool normalised = false) const;
    std::string getEnumParamValue (const std::string& paramSlug) const;
    bool getBoolParamValue (const std::string& paramSlug) const;
    zb::Result setFloatParamValue (const std::string& paramSlug, double value, bool normalised = false);
    zb::Result setEnumParamValue (const std::string& paramSlug, const std::string& value);
    zb::Result setBoolParamValue (const std::string& paramSlug, bool value);
    float convertFloatParamToNormValue (const std::string& paramSlug, float value) const;
    std::string getParamAsString (const std::string& paramSlug) const;
    void syncAllParams();
    // Hands every pending parameter change on at once (consumes it when not initialised).
    void applyPendingChanges();
    void updateActiveParamStates();
    zb::Result selectEffectParamTemplateInternal (const std::string& templateSlug);

    uint32_t getSampleRate() const noexcept { return sampleRate.load (std::memory_order_acquire); }
    int32_t getNumChannels() const noexcept { return numChannels; }
    double getBlockPositionTicks() const noexcept { return blockPositionTicks; }
    const EffectMetadata& getMetadataRef() const noexcept { return metadata; }

protected:
    virtual void internalProcessBlock (float* inOutBuf) = 0;
    virtual void internalInit (bool initFlag) = 0;
    virtual void setParam (const std::string& paramSlug, const std::string& value) = 0;

    // Transport snapshot, refreshed at the start of every processed call.
    int32_t ticksPerQuarter = 15360;
    double tempo = 120.0;
    double playPositionTicks = 0.0;
    double blockPositionTicks = 0.0;
    int32_t timeSignature[2] = { 4, 4 };
    int32_t keySignature[2] = { 0, -1 };

private:
    enum class Stage
    {
        plain,
        playingAutomation,
        standingAutomation
    };

    std::shared_ptr<Transport> copyTransport() const;
    // Copies the transport's values for this block; true while it plays.
    bool readTransportSnapshot (Transport& transport);
    void applyParamUpdate (BaseParam& param);
    void applyAutomationAt (double ticks);
    void runStage (Stage stage, const float* in, float* out, uint32_t numFrames);
    void ensureScratch (size_t numSamples);

    std::atomic<uint32_t> sampleRate { 0 };
    int32_t numChannels = 0;
    std::string uniqueId;
    std::atomic<bool> bypass { false };
    mutable std::atomic<int32_t> transportLock { 0 };
    std::shared_ptr<Transport> transport_;
    EffectMetadata metadata;
    std::vector<std::shared_ptr<BaseParam>> params;
    LinearRamp bypassRamp;
    std::vector<float> scratchBuffer;
    std::atomic<bool> processStarted { false };
    std::shared_ptr<Deglitcher> deglitcher;
    uint64_t silentInputFrames = 0;
    uint64_t silentOutputFrames = 0;
    bool transportPlaying = false;
    std::string paramValueText; // reused so that handing values on does not allocate
};

// Brings an enum value of an older saved state up to the current choice slug (one step only).
void migrateEnumValue (const std::string& effectSlug, const std::string& paramSlug, std::string& value);

// Made for a described slug that has no implementation: keeps the full parameter set and state and
// passes audio through the base's processing unchanged.
class PlaceholderEffect : public WebEffect
{
protected:
    void internalProcessBlock (float*) override {}
    void internalInit (bool) override {}
    void setParam (const std::string&, const std::string&) override {}
};
