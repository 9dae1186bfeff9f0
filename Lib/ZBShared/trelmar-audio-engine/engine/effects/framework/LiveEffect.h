#pragma once

#include "core/Result.h"
#include "effects/metadata/EffectData.h"
#include "effects/metadata/EffectMetadata.h"

#include <memory>
#include <string>
#include <vector>

class Transport;
class AudioInput;
class AudioOutput;
struct EffectParamTemplate;

namespace zb
{
class Transport;

// Public faces of an effect's parameters. Values may be set from any thread; the effect hands
// changes to its signal processing at the start of its following block.
class FloatParam
{
public:
    virtual ~FloatParam() = default;
    virtual std::string getSlug() const = 0;
    virtual std::string getName() const = 0;
    virtual std::string getDescription() const = 0;
    virtual bool isActive() const = 0;
    virtual bool hasAutomation() const = 0;
    virtual Result setDisplayValue (const std::string& text) = 0;
    virtual std::string getDisplayValue() const = 0;
    virtual std::string getDisplayUnit() const = 0;
    virtual bool hasFractionalStep() const = 0;
    virtual void setAutomationCurve (const std::vector<CurvePoint>& points) = 0;
    virtual std::vector<CurvePoint> getAutomationCurve() const = 0;
    virtual double setNormValue (double norm) = 0;
    virtual double getNormValue() const = 0;
    virtual void resetToDefault() = 0;
    virtual std::string getDisplayValueWithUnit() const = 0;
    virtual FloatParamMetadata getMetadata() const = 0;
    virtual Result set (double value) = 0;
    virtual double get() const = 0;
};

class EnumParam
{
public:
    virtual ~EnumParam() = default;
    virtual std::string getSlug() const = 0;
    virtual std::string getName() const = 0;
    virtual std::string getDescription() const = 0;
    virtual bool isActive() const = 0;
    virtual bool hasAutomation() const = 0;
    virtual std::string getEnumType() const = 0;
    virtual std::vector<EnumChoice> getChoices() const = 0;
    virtual Result set (const std::string& choiceSlug) = 0;
    virtual std::string get() const = 0;
    virtual double setNormValue (double norm) = 0;
    virtual double getNormValue() const = 0;
    virtual void resetToDefault() = 0;
    virtual std::string getDisplayValue() const = 0;
    virtual EnumParamMetadata getMetadata() const = 0;
};

class BoolParam
{
public:
    virtual ~BoolParam() = default;
    virtual std::string getSlug() const = 0;
    virtual std::string getName() const = 0;
    virtual std::string getDescription() const = 0;
    virtual bool isActive() const = 0;
    virtual bool hasAutomation() const = 0;
    virtual Result set (bool value) = 0;
    virtual bool get() const = 0;
    virtual void resetToDefault() = 0;
    virtual BoolParamMetadata getMetadata() const = 0;
};

// An engine effect: processes interleaved float frames in place, described by its metadata.
class LiveEffect
{
public:
    virtual ~LiveEffect() = default;
    virtual std::string getSlug() const = 0;
    virtual std::string getName() const = 0;
    virtual std::string getSubTitle() const = 0;
    virtual std::string getDescription() const = 0;
    virtual void setBypass (bool shouldBypass) = 0;
    virtual bool isBypassed() const = 0;
    virtual std::vector<std::string> getDisplayParamOrder() const = 0;
    virtual std::vector<std::shared_ptr<FloatParam>> getFloatParams() = 0;
    virtual std::vector<std::shared_ptr<EnumParam>> getEnumParams() = 0;
    virtual std::vector<std::shared_ptr<BoolParam>> getBoolParams() = 0;
    virtual void resetToDefaults() = 0;
    virtual EffectData getState() = 0;
    virtual void setState (const EffectData& state) = 0;
    virtual std::string getUniqueId() const = 0;
    virtual bool isReal() const = 0;
    virtual bool hasAutomation() const = 0;
    virtual std::vector<EffectParamTemplate> getEffectParamTemplates() const = 0;
    virtual Result selectEffectParamTemplate (const std::string& templateSlug) = 0;
    virtual void reset() = 0;
};

// An ordered chain of effects processing one stream in series.
class LiveEffectChain
{
public:
    virtual ~LiveEffectChain() = default;
    virtual int getNumEffects() = 0;
    virtual bool isEmpty() = 0;
    virtual std::shared_ptr<LiveEffect> getEffect (int index) = 0;
    virtual Result moveEffect (const std::shared_ptr<LiveEffect>& effect, int index) = 0;
    virtual std::shared_ptr<LiveEffect> addEffect (const std::string& slug, int index) = 0;
    virtual Result removeEffect (const std::shared_ptr<LiveEffect>& effect) = 0;
    virtual std::shared_ptr<LiveEffect> replaceEffect (const std::string& slug, int index) = 0;
    virtual Result setState (const std::vector<EffectData>& state) = 0;
    virtual std::vector<EffectData> getState() = 0;
    virtual Result loadPreset (const std::string& presetSlug) = 0;
    virtual std::string getPreset() = 0;
    virtual std::shared_ptr<::AudioInput> getAudioInput() = 0;
    virtual std::shared_ptr<::AudioOutput> getAudioOutput() = 0;
    virtual bool hasAutomation() = 0;
    virtual void setAllBypassed (bool bypassed) = 0;
    virtual int getNumBypassed() = 0;
    virtual bool isNoneBypassed() = 0;
    virtual bool isPartiallyBypassed() = 0;
    virtual bool isAllBypassed() = 0;
    virtual void setTransport (const std::shared_ptr<Transport>& transport) = 0;
};
} // namespace zb
