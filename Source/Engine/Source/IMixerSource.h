#pragma once

// The mixer strip of a processor as the model and the engine reach it: the strip of its main
// output ("Volume", "Pan", "Mute", "Solo", "Phase Invert"), sends as further output pins, and
// the automation of its output pins.
#include "Engine/Source/ProcessorParameter.h"
#include "Engine/Source/RenderTypes.h"
#include "Model/UPID.h"
#include "PryxShared/Utils/Result.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace pryx
{
class Automation;
class AutomationCollection;
class IRoutingInfo;
class Processor;
class ProcessorChain;
class ProcessorOutputPin;

// A send of a strip as the track model reaches it: an output pin after the main one, routed to
// another strip (and a target inside it, or none). Its level and pan are the pin's "Volume" and
// "Pan", its switch the pin's "Pin bypass", its source point the pin's capture kind.
struct MixerSend
{
    int pin = -1;
    std::shared_ptr<IProcessorParameter> level;
    std::shared_ptr<IProcessorParameter> pan;
    std::shared_ptr<IProcessorParameter> bypass;
    std::shared_ptr<ProcessorOutputPin> output;

    bool IsEnabled() const;
    void SetEnabled(bool on) const;
    // 1 after the instrument, 2 after the effects, 3 after the fader.
    int32_t GetSourcePoint() const;
    void SetSourcePoint(int32_t kind) const;
};

class IMixerSource
{
public:
    virtual ~IMixerSource() = default;

    virtual Processor& GetProcessor() = 0;
    // The routing of output pin 0; empty without output pins.
    virtual std::shared_ptr<IRoutingInfo> GetOutputRoutingInfo() const = 0;

    virtual void SetVolume(double value, bool normalised = false) = 0;
    virtual double GetVolume(bool normalised = false) const = 0;
    virtual std::shared_ptr<IProcessorParameter> GetVolumeParameter() const = 0;
    virtual void SetPan(double value, bool normalised = false) = 0;
    virtual double GetPan(bool normalised = false) const = 0;
    virtual std::shared_ptr<IProcessorParameter> GetPanParameter() const = 0;
    virtual void SetMute(bool on) = 0;
    virtual bool IsMuted() const = 0;
    virtual bool IsMutedBySolo() const = 0;
    virtual std::shared_ptr<IProcessorParameter> GetMuteParameter() const = 0;
    virtual void SetSolo(bool on) = 0;
    virtual bool IsSoloed() const = 0;
    virtual std::shared_ptr<IProcessorParameter> GetSoloParameter() const = 0;
    virtual void SetPhaseInvert(bool on) = 0;
    virtual bool IsPhaseInverted() const = 0;
    virtual std::shared_ptr<IProcessorParameter> GetPhaseInvertParameter() const = 0;
    // Kind-specific object; empty for a plain strip.
    virtual std::shared_ptr<void> GetExtension() const { return nullptr; }
    virtual std::shared_ptr<ProcessorChain> GetChain() const = 0;
    virtual pz::Result SetAudioSetup(const AudioSetup& setup) = 0;
    virtual const AudioSetup& GetAudioSetup() const = 0;

    // In output pin order.
    virtual std::vector<AutomationCollection*> GetOutputAutomationCollections() = 0;
    virtual pz::Result AddAutomation(const Automation& automation) = 0;
    virtual pz::Result RemoveAutomation(const UPID& upid) = 0;
    virtual std::shared_ptr<Automation> FindAutomation(const UPID& upid) const = 0;
    virtual pz::Result UpdateAutomation(const Automation& automation) = 0;

    // -1 when no pin matches and none may or can be made.
    virtual int FindOrCreateInputPin(const juce::Uuid& sourceId, bool create, const juce::Uuid& secondaryId) = 0;
    virtual int FindSendPin(const juce::Uuid& destinationId, bool create, const juce::Uuid& secondaryId) = 0;

    // Send accessors answer 9 (or an empty pointer) when there is no such send.
    virtual pz::Result GetSendVolume(const juce::Uuid& destinationId, double& value, const juce::Uuid& secondaryId) = 0;
    virtual pz::Result SetSendVolume(const juce::Uuid& destinationId, double value, const juce::Uuid& secondaryId) = 0;
    virtual std::shared_ptr<IProcessorParameter> GetSendVolumeParameter(const juce::Uuid& destinationId,
                                                                        const juce::Uuid& secondaryId) = 0;
    virtual pz::Result GetSendPan(const juce::Uuid& destinationId, double& value, const juce::Uuid& secondaryId) = 0;
    virtual pz::Result SetSendPan(const juce::Uuid& destinationId, double value, const juce::Uuid& secondaryId) = 0;
    virtual std::shared_ptr<IProcessorParameter> GetSendPanParameter(const juce::Uuid& destinationId,
                                                                     const juce::Uuid& secondaryId) = 0;
    virtual pz::Result GetSendBypass(const juce::Uuid& destinationId, uint8_t& value, const juce::Uuid& secondaryId) = 0;
    virtual pz::Result SetSendBypass(const juce::Uuid& destinationId, int value, const juce::Uuid& secondaryId) = 0;
    virtual std::shared_ptr<IProcessorParameter> GetSendBypassParameter(const juce::Uuid& destinationId,
                                                                        const juce::Uuid& secondaryId) = 0;
    virtual pz::Result GetSendCaptureKind(const juce::Uuid& destinationId, int& kind, const juce::Uuid& secondaryId) = 0;
    virtual pz::Result SetSendCaptureKind(const juce::Uuid& destinationId, int kind, const juce::Uuid& secondaryId) = 0;

    // The track model's names: sends by the destination's processor id and the target inside it.
    virtual MixerSend* FindSend(int64_t destinationProcessorId, const juce::Uuid& targetId) = 0;
    virtual const MixerSend* FindSend(int64_t destinationProcessorId, const juce::Uuid& targetId) const = 0;
    // True when a strip further down the signal path is soloed.
    virtual bool IsSoloedByOthers() const = 0;
    Processor& GetMixerProcessor() { return GetProcessor(); }
    void SetPhaseInverted(bool on) { SetPhaseInvert(on); }
};
} // namespace pryx
