#pragma once

// The mixer strip of a track as the model reaches it: volume, pan, mute, solo and phase invert.
#include "Engine/Source/Processor.h"

namespace pryx
{
// A send of a mixer strip: an output pin routed to another processor (and a processor inside its
// chain rack, or none), with its own level, pan and on/off parameters and its source point.
struct MixerSend
{
    int pin = -1;
    std::shared_ptr<IProcessorParameter> level;
    std::shared_ptr<IProcessorParameter> pan;
    std::shared_ptr<IProcessorParameter> enabled;
    int32_t sourcePoint = 0;
};

class IMixerSource
{
public:
    virtual ~IMixerSource() = default;

    virtual Processor& GetMixerProcessor() = 0;

    virtual double GetVolume() const = 0;
    virtual void SetVolume(double value) = 0;
    virtual std::shared_ptr<IProcessorParameter> GetVolumeParameter() const = 0;
    virtual double GetPan() const = 0;
    virtual void SetPan(double value) = 0;
    virtual std::shared_ptr<IProcessorParameter> GetPanParameter() const = 0;
    virtual bool IsMuted() const = 0;
    virtual void SetMute(bool on) = 0;
    virtual std::shared_ptr<IProcessorParameter> GetMuteParameter() const = 0;
    virtual bool IsSoloed() const = 0;
    virtual void SetSolo(bool on) = 0;
    virtual std::shared_ptr<IProcessorParameter> GetSoloParameter() const = 0;
    // True when a mixer further down the signal path is soloed.
    virtual bool IsSoloedByOthers() const = 0;
    virtual bool IsPhaseInverted() const = 0;
    virtual void SetPhaseInverted(bool on) = 0;
    virtual std::shared_ptr<IProcessorParameter> GetPhaseInvertParameter() const = 0;

    // The send to a destination processor id and target id inside it; null when there is none.
    virtual MixerSend* FindSend(int64_t destinationProcessorId, const juce::Uuid& targetId) = 0;
    virtual const MixerSend* FindSend(int64_t destinationProcessorId, const juce::Uuid& targetId) const = 0;
};
} // namespace pryx
