#pragma once

// The ports of a processor. An output pin renders its processor on demand and keeps the block in
// its own buffer; an input pin gathers the output pins connected to it into the processor's
// gather buffer, with latency compensation and the senders' strips where it taps them. Every pin
// carries a strip of mixer parameters, routing information and the automation of its strip.
// Connections are weak references on both sides.
#include "Engine/Source/ProcessorParameter.h"
#include "Engine/Source/RenderTypes.h"
#include "Engine/Source/RoutingInfo.h"
#include "Model/UPID.h"
#include "PryxPersistObject.h"
#include "PryxShared/Utils/Broadcaster.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>
#include <vector>

namespace pryx
{
class IProcessor;
class Processor;
class ProcessorPin;
class ProcessorParameterDouble;
class ProcessorParameterBool;
class AutomationCollection;
class AutomationChangeMap;
class SampleFifo;
enum class EAutomationCollectionChangeHint : int32_t;

// The strip of a pin: "Volume", "Pan", "Mute", "Solo" and "Phase Invert", with the gains applied
// at the end of the previous block, from which the next block's ramps start.
class MixerParameterSet
{
public:
    // kind is the UPID kind of the five parameters (0 for every pin).
    explicit MixerParameterSet(int32_t kind);
    // New parameters with the other set's values and the other's gains.
    MixerParameterSet(const MixerParameterSet& other);
    MixerParameterSet& operator=(const MixerParameterSet&) = delete;
    ~MixerParameterSet();

    const std::shared_ptr<ProcessorParameterDouble>& GetVolume() const noexcept { return volume; }
    const std::shared_ptr<ProcessorParameterDouble>& GetPan() const noexcept { return pan; }
    const std::shared_ptr<ProcessorParameterBool>& GetMute() const noexcept { return mute; }
    const std::shared_ptr<ProcessorParameterBool>& GetSolo() const noexcept { return solo; }
    const std::shared_ptr<ProcessorParameterBool>& GetPhaseInvert() const noexcept { return phaseInvert; }
    // The five in the order Volume, Pan, Mute, Solo, Phase Invert.
    std::vector<std::shared_ptr<IProcessorParameter>> GetAll() const;

    // Solo is on and the model does not override solo.
    bool IsSoloed() const;
    // Volume and Pan to their defaults (flags 7), the switches to whether their default exceeds 0.5.
    void ResetToDefaults();

    float lastGainL = 1.0f;
    float lastGainR = 1.0f;

private:
    std::shared_ptr<ProcessorParameterDouble> volume;
    std::shared_ptr<ProcessorParameterDouble> pan;
    std::shared_ptr<ProcessorParameterBool> mute;
    std::shared_ptr<ProcessorParameterBool> solo;
    std::shared_ptr<ProcessorParameterBool> phaseInvert;
};

class IProcessorPin
{
public:
    using ParameterList = std::vector<std::shared_ptr<IProcessorParameter>>;
    using ConnectionList = std::vector<std::weak_ptr<ProcessorPin>>;

    virtual ~IProcessorPin() = default;

    virtual pz::Result Activate() = 0;
    virtual pz::Result Deactivate() = 0;
    virtual bool IsAvailable() const = 0;
    virtual pz::Result ActivateUpstream() = 0;
    virtual pz::Result DeactivateUpstream() = 0;
    // Input pin: take the other processor's output pin; output pin: feed its input pin.
    virtual pz::Result Connect(IProcessor* other, int otherPinIndex) = 0;
    virtual pz::Result Disconnect(IProcessor* other, int otherPinIndex) = 0;
    virtual bool IsConnected() const = 0;
    virtual ConnectionList& GetConnections() = 0;
    virtual pz::Result SetAudioSetup(const AudioSetup& setup) = 0;
    virtual pz::Result GetAudioSetup(AudioSetup& setup) const = 0;
    virtual Processor* GetProcessor() const = 0;
    virtual void SetProcessor(Processor* owner) = 0;
    virtual pz::Result Render(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) = 0;
    virtual const ParameterList& GetParameters() const = 0;
    virtual MixerParameterSet& GetMixerParameters() = 0;
    virtual int32_t GetCaptureKind() const = 0;
    virtual void SetCaptureKind(int32_t kind) = 0;
    virtual bool IsTap() const = 0;
    virtual void SetTap(bool tap) = 0;
    // A tap pin whose routing carries a secondary Uuid: an input pin fed by sends.
    virtual bool HasSecondaryRoute() const = 0;
    virtual std::shared_ptr<RoutingInfo> GetRoutingInfo() const = 0;
    virtual juce::AudioBuffer<float>& GetBuffer() = 0;
    virtual void SetSoloActive(bool active) = 0;
    virtual bool IsSoloActive() const = 0;
    virtual void SetMutedBySolo(bool muted) = 0;
    virtual bool IsMutedBySolo() const = 0;
    virtual AutomationCollection& GetAutomationCollection() = 0;
    virtual AutomationChangeMap& GetAutomationPoints() = 0;
    virtual bool IsVolumeAutomated() const = 0;
    virtual bool IsPanAutomated() const = 0;
    virtual bool IsMuteAutomated() const = 0;
};

class ProcessorPin : public IProcessorPin,
                     public pz::Utils::Listener<EAutomationCollectionChangeHint>,
                     public IPersistObjectOwner
{
public:
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("ppin");

    ~ProcessorPin() override;

    pz::Result Activate() override;
    pz::Result Deactivate() override;
    bool IsAvailable() const override { return true; }
    pz::Result ActivateUpstream() override { return pz::Result_Error; }
    pz::Result DeactivateUpstream() override { return pz::Result_Error; }
    pz::Result Connect(IProcessor*, int) override { return pz::Result_Error; }
    pz::Result Disconnect(IProcessor*, int) override { return pz::Result_Error; }
    bool IsConnected() const override { return false; }
    ConnectionList& GetConnections() override { return connections; }
    pz::Result SetAudioSetup(const AudioSetup& setup) override;
    pz::Result GetAudioSetup(AudioSetup& setup) const override;
    Processor* GetProcessor() const override { return processor; }
    void SetProcessor(Processor* owner) override { processor = owner; }
    // The automation step: collects the strip's automation for the block in stage 1.
    pz::Result Render(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override;
    const ParameterList& GetParameters() const override { return parameters; }
    MixerParameterSet& GetMixerParameters() override { return mixerParameters; }
    int32_t GetCaptureKind() const override { return captureKind; }
    void SetCaptureKind(int32_t kind) override { captureKind = kind; }
    bool IsTap() const override { return tap; }
    void SetTap(bool isTap) override { tap = isTap; }
    bool HasSecondaryRoute() const override;
    std::shared_ptr<RoutingInfo> GetRoutingInfo() const override { return routingInfo; }
    juce::AudioBuffer<float>& GetBuffer() override { return buffer; }
    void SetSoloActive(bool active) override { soloActive.store(active); }
    bool IsSoloActive() const override { return soloActive.load(); }
    void SetMutedBySolo(bool) override {}
    bool IsMutedBySolo() const override { return false; }
    AutomationCollection& GetAutomationCollection() override { return *automationCollection; }
    AutomationChangeMap& GetAutomationPoints() override { return *automationPoints; }
    bool IsVolumeAutomated() const override { return volumeAutomated.load(); }
    bool IsPanAutomated() const override { return panAutomated.load(); }
    bool IsMuteAutomated() const override { return muteAutomated.load(); }

    bool IsActive() const noexcept { return active; }

    // Volume, Pan and Phase Invert at their defaults; Mute and Solo off.
    pz::Result ResetMixerParameters();
    // The strip's gain, pan, mute and phase on buffer: ramped through the automation of the
    // block in stage 2 while the transport runs, else one ramp from the previous block's gains.
    void ApplyMixerParameters(const BufferTimes& times, RenderFlags flags, juce::AudioBuffer<float>& block,
                              int32_t latency);

    // Refreshes the automated flags from the collection.
    void OnAutomationCollectionChanged();

    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return &pinPersist; }
    pz::Result ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

protected:
    void onNotification(const pz::Utils::Notification<EAutomationCollectionChangeHint>&) override
    {
        OnAutomationCollectionChanged();
    }

    explicit ProcessorPin(Processor* owner);
    // Copies the strip, capture kind, tap flag, routing and automation; the owner is the source's
    // until the derived pin sets its own. The audio set-up starts at the defaults.
    ProcessorPin(const ProcessorPin& other);
    ProcessorPin& operator=(const ProcessorPin&) = delete;

    // The engine's pan law for a pan position 0..1.
    void PanGains(double position, float& left, float& right) const;
    bool IsTransportRunning() const;

    ConnectionList connections;
    bool active = false;
    AudioSetup audioSetup;
    Processor* processor = nullptr;
    ParameterList parameters;
    MixerParameterSet mixerParameters { 0 };
    int32_t captureKind = 3;
    bool tap = false;
    std::shared_ptr<RoutingInfo> routingInfo;
    juce::AudioBuffer<float> buffer;
    std::atomic<bool> soloActive { false };
    std::unique_ptr<AutomationCollection> automationCollection;
    std::unique_ptr<AutomationChangeMap> automationPoints;
    std::atomic<bool> volumeAutomated { false };
    std::atomic<bool> panAutomated { false };
    std::atomic<bool> muteAutomated { false };

private:
    void Attach();
    void RegisterAutomatedParameters();
    void RecomputeGains();

    PryxPersistObject<ProcessorPin, ChunkId, 0, 0> pinPersist { *this };
};

class ProcessorOutputPin;

class ProcessorInputPin final : public ProcessorPin
{
public:
    explicit ProcessorInputPin(Processor* owner);
    // A copy for another owner.
    ProcessorInputPin(const ProcessorInputPin& other, Processor* owner);

    pz::Result ActivateUpstream() override;
    pz::Result DeactivateUpstream() override;
    // Takes the source's output pin: 4 null processor, 9 no such pin, 14 already connected.
    pz::Result Connect(IProcessor* source, int outputPinIndex) override;
    pz::Result Disconnect(IProcessor* source, int outputPinIndex) override;
    bool IsConnected() const override;
    pz::Result SetAudioSetup(const AudioSetup& setup) override;
    // Gathers the connected output pins into the owner's gather buffer (the buffer passed).
    pz::Result Render(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& gather) override;
    void SetMutedBySolo(bool muted) override { mutedBySolo.store(muted); }
    bool IsMutedBySolo() const override;

    // Assigns every processor upstream its input latency; answers the largest path latency.
    int32_t ComputeUpstreamLatency();

    bool HasSeenSolo() const noexcept { return soloSeen.load(); }
    bool IsCompensating() const noexcept { return compensating.load(); }

private:
    pz::Result Pull(ProcessorOutputPin& source, const BufferTimes& times, RenderFlags& flags,
                    const juce::AudioBuffer<float>& gather);
    void Mix(juce::AudioBuffer<float>& gather);
    bool CountInAllows(const IProcessor& source) const;

    std::atomic<bool> soloSeen { false };
    std::atomic<bool> mutedBySolo { false };
    std::atomic<bool> passMarker { false };
    std::atomic<bool> compensating { false };
};

class ProcessorOutputPin final : public ProcessorPin
{
public:
    static constexpr uint32_t OutputChunkId = pz::UlvoPersist::MakeChunkId("opin");

    explicit ProcessorOutputPin(Processor* owner);
    // A copy for another owner; it takes the source's "Pin bypass" value.
    ProcessorOutputPin(const ProcessorOutputPin& other, Processor* owner);
    // A copy that keeps the source's owner.
    ProcessorOutputPin(const ProcessorOutputPin& other);
    ~ProcessorOutputPin() override;

    pz::Result ActivateUpstream() override;
    pz::Result DeactivateUpstream() override;
    // Feeds the destination's input pin: 4 null processor, 1 no such pin or already connected.
    pz::Result Connect(IProcessor* destination, int inputPinIndex) override;
    // 4 null processor, 10 nothing connected, 9 not connected to that pin.
    pz::Result Disconnect(IProcessor* destination, int inputPinIndex) override;
    bool IsConnected() const override { return connectionCount > 0; }
    pz::Result SetAudioSetup(const AudioSetup& setup) override;
    // Renders the processor (once per stage) and copies the pin's block into buffer.
    pz::Result Render(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& out) override;
    void SetMutedBySolo(bool muted) override { mutedBySolo.store(muted); }
    bool IsMutedBySolo() const override;

    // Renders into the pin's own buffer with the given shape.
    pz::Result RenderOutput(const BufferTimes& times, RenderFlags& flags, int channels, int samples);

    int32_t GetConnectionCount() const noexcept { return connectionCount; }
    const std::shared_ptr<ProcessorParameterBool>& GetPinBypass() const noexcept { return pinBypass; }
    void SetPinBypass(bool bypass);
    bool IsScheduled() const noexcept { return scheduled.load(); }
    void SetScheduled(bool isScheduled) noexcept { scheduled.store(isScheduled); }
    bool IsRendered() const noexcept { return rendered.load(); }
    SampleFifo& GetDelayLine() noexcept { return *delayLine; }

    pz::UlvoPersist::UlvoPersistStream* GetOutputPersistObject() { return &outputPersist; }
    pz::Result OutputObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx);

private:
    // The "opin" chunk: one nested "ppin".
    class OutputPersist final : public pz::UlvoPersist::UlvoPersistObject<OutputPersist>
    {
    public:
        static constexpr const char* PersistClassName = "pryx::ProcessorOutputPin";
        explicit OutputPersist(ProcessorOutputPin& pin) : owner(pin) {}
        uint32_t GetChunkId() override { return OutputChunkId; }
        uint16_t GetMaxVersion() override { return 0; }
        bool IsUnindexed() override { return true; }
        pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
        {
            return owner.OutputObjectPersist(version, ddx);
        }

    private:
        ProcessorOutputPin& owner;
    };

    void MakePinBypass(bool value);

    int32_t connectionCount = 0;
    std::shared_ptr<ProcessorParameterBool> pinBypass;
    std::atomic<bool> rendered { false };
    std::atomic<bool> scheduled { false };
    std::atomic<bool> mutedBySolo { false };
    std::unique_ptr<SampleFifo> delayLine;
    OutputPersist outputPersist { *this };
};
} // namespace pryx
