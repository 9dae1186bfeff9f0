#pragma once

// The node interface of the processing graph: identity, pins, chain, parameters, the render step,
// capture points, meters and solo queries. Every node derives from pryx::Processor, which
// implements all of it.
#include "Engine/Source/ProcessorParameter.h"
#include "Engine/Source/RenderTypes.h"
#include "Model/UPID.h"
#include "PryxShared/Utils/LazyListenerList.h"
#include "PryxShared/Utils/Result.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pryx
{
class Processor;
class ProcessorChain;
class ProcessorInputPin;
class ProcessorOutputPin;
class IEngineController;
class CVUMeterServer;

class IProcessor
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // A notification of the processor with its payload (a chain passes itself when its
        // members change).
        virtual void ProcessorNotification(Processor&, const std::any&) {}
        // A parameter of the processor moved while the user edits it.
        virtual void ProcessorParameterChanged(const UPID&, double) {}
        // The processor's parameter list changed.
        virtual void ProcessorParametersChanged(const std::vector<UPID>&) {}
        // The processor proposes the parameters it shows by default.
        virtual void ProcessorVisibleParametersProposed(const std::vector<UPID>&) {}
        // The processor now holds (or no longer holds) its engine object.
        virtual void ProcessorLoadStateChanged(bool) {}
        // The processor's state changed in a way the document keeps.
        virtual void ProcessorStateChanged(Processor&) {}
    };

    using InputPinList = std::vector<std::shared_ptr<ProcessorInputPin>>;
    using OutputPinList = std::vector<std::shared_ptr<ProcessorOutputPin>>;
    using ParameterList = std::vector<std::shared_ptr<IProcessorParameter>>;

    virtual ~IProcessor() = default;

    // Marks the pins active and initialises the chain's members; 0 or the first member's failure.
    virtual pz::Result Initialize() = 0;
    virtual pz::Result Uninitialize() = 0;
    virtual bool IsInitialized() const = 0;
    // Marks every input pin (in)active, recursively upstream.
    virtual pz::Result ActivateUpstream() = 0;
    virtual pz::Result DeactivateUpstream() = 0;

    virtual IEngineController* GetEngineController() const = 0;
    virtual pz::Result SetId(int64_t id) = 0;
    virtual int64_t GetId() const = 0;
    virtual const juce::Uuid& GetUuid() const = 0;
    virtual pz::Result SetName(std::string name) = 0;
    virtual std::string GetName() const = 0;
    // Spreads a changed set-up to the input pins (and so upstream) and to the chain.
    virtual pz::Result SetAudioSetup(const AudioSetup& setup) = 0;
    virtual const AudioSetup& GetAudioSetup() const = 0;

    // asInput: this processor's input pin `pinIndex` takes the other's output pin `otherPinIndex`;
    // otherwise this processor's output pin feeds the other's input pin. 13 for a bad pinIndex.
    virtual pz::Result Connect(IProcessor* other, int otherPinIndex, bool asInput, int pinIndex) = 0;
    virtual pz::Result Disconnect(IProcessor* other, int otherPinIndex, bool asInput, int pinIndex) = 0;

    // 1 plain processor, 2 chain, 3 MIDI track source, 5 latency proxy, 6 hosted plug-in,
    // 7 chain rack, 8 instrument rack, 9 effect rack, 10 drum rack, 11 built-in DSP processor.
    virtual int32_t GetKind() const = 0;

    virtual void SetTrackSource(bool on) = 0;
    virtual bool IsTrackSource() const = 0;
    virtual void SetFlag2(bool on) = 0;
    virtual bool GetFlag2() const = 0;
    virtual void SetFlag3(bool on) = 0;
    virtual bool GetFlag3() const = 0;
    virtual void SetMetronome(bool on) = 0;
    virtual bool IsMetronome() const = 0;
    virtual void SetRecorder(bool on) = 0;
    virtual bool IsRecorder() const = 0;
    virtual void SetPreviewBus(bool on) = 0;
    virtual bool IsPreviewBus() const = 0;

    // Empty for an index out of range.
    virtual std::shared_ptr<ProcessorInputPin> GetInputPin(int index) const = 0;
    virtual std::shared_ptr<ProcessorOutputPin> GetOutputPin(int index) const = 0;
    // -1 when the pin is not one of this processor's.
    virtual int32_t IndexOfInputPin(const ProcessorInputPin* pin) const = 0;
    virtual int32_t IndexOfOutputPin(const ProcessorOutputPin* pin) const = 0;
    virtual const InputPinList& GetInputPins() const = 0;
    virtual const OutputPinList& GetOutputPins() const = 0;
    virtual int GetPinCount(bool input) const = 0;
    // An empty pointer adds a new pin; answers the new pin's index.
    virtual int AddInputPin(std::shared_ptr<ProcessorInputPin> pin) = 0;
    virtual int AddOutputPin(std::shared_ptr<ProcessorOutputPin> pin) = 0;
    // -1 removes the last pin; answers the number of pins left.
    virtual int RemoveInputPin(int index) = 0;
    virtual int RemoveOutputPin(int index) = 0;

    // One render stage of one block: 0, or 14 when this stage already ran in this block.
    virtual pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) = 0;

    virtual std::shared_ptr<ProcessorChain> CreateChain() = 0;
    virtual std::shared_ptr<ProcessorChain> GetChain() const = 0;
    virtual int32_t GetLatency() const = 0;
    virtual int32_t GetInputLatency() const = 0;
    virtual void SetInputLatency(int32_t samples) = 0;

    virtual const ParameterList& GetParameters() const = 0;
    virtual pz::Result AddParameter(std::shared_ptr<IProcessorParameter> parameter) = 0;
    // Kind 1: own parameters; 0: the output pins' strip parameters; 5..11: the chain's.
    virtual std::shared_ptr<IProcessorParameter> FindParameter(const UPID& upid, bool ignoreDisplayName) const = 0;
    virtual pz::Result AddParameterListener(const UPID& upid, IProcessorParameter::AsyncListener* listener) = 0;
    virtual pz::Result RemoveParameterListener(const UPID& upid, IProcessorParameter::AsyncListener* listener) = 0;
    virtual void DispatchParameterChanges(bool all) = 0;
    virtual pz::Result ResetMixerParameters() = 0;

    virtual pz::Result AddListener(Listener* listener) = 0;
    virtual pz::Result RemoveListener(Listener* listener) = 0;

    virtual CVUMeterServer* GetPreEffectsMeter() const = 0;
    virtual CVUMeterServer* GetPostEffectsMeter() const = 0;
    virtual CVUMeterServer* GetOutputMeter() const = 0;
    virtual CVUMeterServer* GetInputMeter() const = 0;
    virtual pz::Result ResetMeters() = 0;

    // Capture points: 1 after the instrument, 2 after the effects, 3 after the strip's fader.
    virtual pz::Result RequestCapture(int kind) = 0;
    virtual void CaptureBuffer(int kind, const juce::AudioBuffer<float>& buffer) = 0;
    virtual const juce::AudioBuffer<float>& GetCaptureBuffer(int kind) const = 0;
    // Kind 4: all three points were filled in this block.
    virtual bool IsCaptured(int kind) const = 0;

    virtual int32_t RaiseDepth(int32_t depth) = 0;
    virtual int32_t GetDepth() const = 0;
    virtual void SetIncludedInOfflineRender(bool included) = 0;
    virtual bool IsIncludedInOfflineRender() const = 0;

    virtual bool IsSoloed() const = 0;
    virtual bool HasSoloedInput() const = 0;
    virtual bool IsMutedBySolo() const = 0;
    virtual void UpdateMeters() = 0;
};

// The listeners of one processor; most processors never get one, so the list is made on first use.
using ProcessorListenerList = pz::Utils::LazyListenerList<IProcessor::Listener>;
} // namespace pryx
