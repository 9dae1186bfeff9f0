#pragma once

// The base of every node of a document's processing graph: identity, the engine's audio set-up,
// input and output pins, an optional chain, parameters addressed by UPID, listeners, four level
// meters, three capture points, latency and depth, role flags, the queue of changed parameters
// and the "proc" chunk. Always held by std::shared_ptr.
#include "Engine/Source/IProcessor.h"
#include "Engine/Source/ProcessorChangeQueue.h"
#include "Engine/Source/ProcessorPin.h"
#include "PryxPersistObject.h"
#include "Time/IPryxTimer.h"
#include "Time/ITransport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pryx
{
class ProcessorChain;
class CVUMeterServer;

// The processor listens to parameters as sync and as async listener; both callbacks have the
// same signature, so each goes through its own small base.
class ProcessorSyncParameterListener : public IProcessorParameter::SyncListener
{
public:
    void onParameterValueChanged(const UPID& upid, double value) final { OnSyncParameterValueChanged(upid, value); }

protected:
    virtual void OnSyncParameterValueChanged(const UPID& upid, double value) = 0;
};

class ProcessorAsyncParameterListener : public IProcessorParameter::AsyncListener
{
public:
    void onParameterValueChanged(const UPID& upid, double value) final { OnAsyncParameterValueChanged(upid, value); }

protected:
    virtual void OnAsyncParameterValueChanged(const UPID& upid, double value) = 0;
};

// For processors that also listen on the audio-thread route of a parameter: derive from this and
// override OnAudioThreadParameterValueChanged (onParameterValueChanged itself is taken by the two
// bases above).
class ProcessorAudioThreadParameterListener : public IProcessorParameter::AudioThreadListener
{
public:
    void onParameterValueChanged(const UPID& upid, double value) final
    {
        OnAudioThreadParameterValueChanged(upid, value);
    }

protected:
    virtual void OnAudioThreadParameterValueChanged(const UPID& upid, double value) = 0;
};

class Processor : public IProcessor,
                  public ProcessorSyncParameterListener,
                  public ProcessorAsyncParameterListener,
                  public IProcessor::Listener,
                  public IPersistObjectOwner,
                  public IPryxTimer::Listener,
                  public ITransport::Listener
{
public:
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("proc");
    static constexpr int32_t TimerPeriodMs = 100;
    // Meter frames of 40 ms, in units of 100 ns.
    static constexpr int64_t MeterWindow = 400000;

    explicit Processor(IEngineController& engine);
    Processor(int inputs, int outputs, IEngineController& engine);
    // A duplicate of source: new Uuid, id -1, flags clear, no parameters; pins copied except tap
    // pins; the chain copied (shareChainMembers is handed to the chain's copy).
    Processor(const Processor& source, bool shareChainMembers);
    Processor& operator=(const Processor&) = delete;
    ~Processor() override;

    // IProcessor
    pz::Result Initialize() override;
    pz::Result Uninitialize() override;
    bool IsInitialized() const override { return initialized; }
    pz::Result ActivateUpstream() override;
    pz::Result DeactivateUpstream() override;
    IEngineController* GetEngineController() const override { return engine; }
    pz::Result SetId(int64_t newId) override;
    int64_t GetId() const override { return id; }
    const juce::Uuid& GetUuid() const override { return uuid; }
    pz::Result SetName(std::string newName) override;
    pz::Result SetName(const juce::String& newName) { return SetName(newName.toStdString()); }
    pz::Result SetName(const char* newName) { return SetName(std::string(newName != nullptr ? newName : "")); }
    std::string GetName() const override { return name; }
    pz::Result SetAudioSetup(const AudioSetup& setup) override;
    const AudioSetup& GetAudioSetup() const override { return audioSetup; }
    pz::Result Connect(IProcessor* other, int otherPinIndex, bool asInput, int pinIndex) override;
    pz::Result Disconnect(IProcessor* other, int otherPinIndex, bool asInput, int pinIndex) override;
    int32_t GetKind() const override { return 1; }
    void SetTrackSource(bool on) override { trackSourceFlag = on; }
    bool IsTrackSource() const override { return trackSourceFlag; }
    void SetFlag2(bool on) override { flag2 = on; }
    bool GetFlag2() const override { return flag2; }
    void SetFlag3(bool on) override { flag3 = on; }
    bool GetFlag3() const override { return flag3; }
    void SetMetronome(bool on) override { metronomeFlag = on; }
    bool IsMetronome() const override { return metronomeFlag; }
    void SetRecorder(bool on) override { recorderFlag = on; }
    bool IsRecorder() const override { return recorderFlag; }
    void SetPreviewBus(bool on) override { previewBusFlag = on; }
    bool IsPreviewBus() const override { return previewBusFlag; }
    std::shared_ptr<ProcessorInputPin> GetInputPin(int index) const override;
    std::shared_ptr<ProcessorOutputPin> GetOutputPin(int index) const override;
    int32_t IndexOfInputPin(const ProcessorInputPin* pin) const override;
    int32_t IndexOfOutputPin(const ProcessorOutputPin* pin) const override;
    const InputPinList& GetInputPins() const override { return inputPins; }
    const OutputPinList& GetOutputPins() const override { return outputPins; }
    int GetPinCount(bool input) const override;
    int AddInputPin(std::shared_ptr<ProcessorInputPin> pin) override;
    int AddOutputPin(std::shared_ptr<ProcessorOutputPin> pin) override;
    int RemoveInputPin(int index) override;
    int RemoveOutputPin(int index) override;
    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override;
    std::shared_ptr<ProcessorChain> CreateChain() override;
    std::shared_ptr<ProcessorChain> GetChain() const override { return chain; }
    int32_t GetLatency() const override { return latency.load(); }
    int32_t GetInputLatency() const override { return inputLatency.load(); }
    void SetInputLatency(int32_t samples) override { inputLatency.store(samples); }
    const ParameterList& GetParameters() const override { return parameters; }
    pz::Result AddParameter(std::shared_ptr<IProcessorParameter> parameter) override;
    std::shared_ptr<IProcessorParameter> FindParameter(const UPID& upid, bool ignoreDisplayName) const override;
    pz::Result AddParameterListener(const UPID& upid, IProcessorParameter::AsyncListener* listener) override;
    pz::Result RemoveParameterListener(const UPID& upid, IProcessorParameter::AsyncListener* listener) override;
    void DispatchParameterChanges(bool all) override;
    pz::Result ResetMixerParameters() override { return pz::Result_Error; }
    pz::Result AddListener(IProcessor::Listener* listener) override;
    pz::Result RemoveListener(IProcessor::Listener* listener) override;
    CVUMeterServer* GetPreEffectsMeter() const override { return meters[0].get(); }
    CVUMeterServer* GetPostEffectsMeter() const override { return meters[1].get(); }
    CVUMeterServer* GetOutputMeter() const override { return meters[2].get(); }
    CVUMeterServer* GetInputMeter() const override { return meters[3].get(); }
    pz::Result ResetMeters() override;
    pz::Result RequestCapture(int kind) override;
    void CaptureBuffer(int kind, const juce::AudioBuffer<float>& buffer) override;
    const juce::AudioBuffer<float>& GetCaptureBuffer(int kind) const override;
    bool IsCaptured(int kind) const override;
    // Copies capture point `kind` into dest when it has dest's shape; false otherwise.
    bool CopyCaptureBuffer(int kind, juce::AudioBuffer<float>& dest) const;
    int32_t RaiseDepth(int32_t newDepth) override;
    int32_t GetDepth() const override { return depth.load(); }
    void SetIncludedInOfflineRender(bool included) override { includedInOfflineRender.store(included); }
    bool IsIncludedInOfflineRender() const override { return includedInOfflineRender.load(); }
    bool IsSoloed() const override;
    bool HasSoloedInput() const override;
    bool IsMutedBySolo() const override;
    void UpdateMeters() override;

    // Runs one stage of Process, serialised per processor: a second pull of the same stage waits
    // for the first (render threads only) and then answers 14, so the caller reads the capture
    // buffer. Output pins render their processor through this.
    pz::Result RunStage(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer);

    // Stores a changed latency and marks the engine's current graph dirty.
    void SetLatency(int32_t samples);
    void SetInitialized(bool on) { initialized = on; }
    void ClearCaptured();
    void UpdateWantedCaptures();
    bool IsCaptureWanted(int kind) const;
    void SetDepth(int32_t newDepth) { depth.store(newDepth); }

    // Meter points 0..9 (0, 4, 7 pre-effects; 1, 5, 8 post-effects; 2, 6, 9 output; 3 input);
    // null above 9.
    CVUMeterServer* GetMeterForPoint(int point) const;

    ProcessorListenerList& GetListeners() noexcept { return listeners; }
    juce::AudioBuffer<float>& GetInputMix() noexcept { return inputMix; }
    ProcessorChangeQueue& GetChangeQueue() noexcept { return changeQueue; }
    bool IsTimerRegistered() const noexcept { return timerRegistered; }

    // Persists a parameter list as a count and, per parameter, its UPID and "prmb" chunk; on
    // loading the stored values go to the parameters of the list with the same UPID.
    static pz::Result PersistParameters(pz::UlvoPersist::UlvoPersistDDX& ddx, int32_t kind, const ParameterList& list);

    // The names the track model uses.
    int64_t GetProcessorId() const noexcept { return id; }
    const juce::Uuid& GetUniqueId() const noexcept { return uuid; }
    void SetUniqueId(const juce::Uuid& newUuid) { uuid = newUuid; }
    int GetNumInputPins() const noexcept { return static_cast<int>(inputPins.size()); }
    int GetNumOutputPins() const noexcept { return static_cast<int>(outputPins.size()); }
    void FlushParameterChanges() { DispatchParameterChanges(true); }

    // IPersistObjectOwner: the "proc" chunk. Derived classes that override these for chunks of
    // their own reach "proc" through GetProcessorPersistObject.
    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return &processorPersist; }
    pz::Result ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;
    pz::UlvoPersist::UlvoPersistStream* GetProcessorPersistObject() noexcept { return &processorPersist; }
    pz::Result PersistProcessor(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx);
    // After a successful load every own parameter delivers its pending audio-thread notification.
    pz::Result AfterLoad(pz::Result loadStatus);

    // IPryxTimer::Listener
    void OnTimer(int timerId) override;
    // ITransport::Listener
    void TransportStart() override;

    // IProcessor::Listener (the chain's): forwards notifications and parameter edits.
    void ProcessorNotification(Processor& source, const std::any& payload) override;
    void ProcessorParameterChanged(const UPID& upid, double value) override;

protected:
    void OnSyncParameterValueChanged(const UPID& upid, double value) override;
    void OnAsyncParameterValueChanged(const UPID& upid, double value) override;

    // Registers this processor as sync listener of a pin's strip (and "Pin bypass").
    void AttachPin(ProcessorPin& pin);
    void DetachPin(ProcessorPin& pin);
    static std::shared_ptr<IProcessorParameter> FindInList(const ParameterList& list, const UPID& upid,
                                                           bool ignoreDisplayName);
    // Sets up meters and buffers as SetAudioSetup does, without the equality test.
    void ApplyAudioSetup();

    ParameterList parameters;
    std::atomic<bool> captured3 { false }, captured2 { false }, captured1 { false };
    std::atomic<bool> wanted3 { false }, wanted2 { false }, wanted1 { false };
    juce::AudioBuffer<float> inputMix;
    juce::AudioBuffer<float> meterSilence;
    class ProcessorPersist final : public pz::UlvoPersist::UlvoPersistObject<ProcessorPersist>
    {
    public:
        static constexpr const char* PersistClassName = "pryx::Processor";
        explicit ProcessorPersist(Processor& processor) : owner(processor) {}
        uint32_t GetChunkId() override { return ChunkId; }
        uint16_t GetMaxVersion() override { return 0; }
        bool IsUnindexed() override { return true; }
        pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
        {
            return owner.PersistProcessor(version, ddx);
        }
        pz::Result OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx) override;

    private:
        Processor& owner;
    };
    ProcessorPersist processorPersist { *this };
    std::atomic<int32_t> latency { 0 };
    std::atomic<int32_t> inputLatency { 0 };
    bool initialized = false;
    bool timerRegistered = false;
    bool trackSourceFlag = false, flag2 = false, flag3 = false, metronomeFlag = false, recorderFlag = false,
         previewBusFlag = false;
    IEngineController* engine = nullptr;
    // Guards the capture buffers only; the captured and wanted flags are atomic and read without
    // it. It is taken by CaptureBuffer and CopyCaptureBuffer, which run on render threads, so it
    // is only ever contended between render threads, never by the message thread.
    mutable std::recursive_mutex lock;
    juce::AudioBuffer<float> capture3, capture2, capture1;
    ProcessorListenerList listeners;
    AudioSetup audioSetup;
    int64_t id = -1;
    std::unique_ptr<CVUMeterServer> meters[4];
    ProcessorChangeQueue changeQueue;
    std::string name = "Processor";
    juce::Uuid uuid;
    std::atomic<int32_t> depth { 0 };
    std::atomic<bool> includedInOfflineRender { true };
    InputPinList inputPins;
    OutputPinList outputPins;
    std::shared_ptr<ProcessorChain> chain;
    std::atomic<bool> stageDone1 { false }, stageDone2 { false }, stageDone3 { false };
    // Serialises the stages of this processor across render threads.
    std::recursive_mutex stageLock;

private:
    void CreateMeters();
};
} // namespace pryx
