#include "Engine/Source/Processor.h"

#include "Engine/Source/CVUMeterServer.h"
#include "Engine/Source/IEngineController.h"
#include "Engine/Source/PersistStep.h"
#include "Engine/Source/ProcessorChain.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Engine/Source/ProcessorModelServices.h"
#include "Includes/UlvoPersistTools.h"
#include "Time/IPryxTimer.h"
#include "Time/TimeManager.h"
#include "UlvoPersistLog.h"

#include <algorithm>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Engine/Source/Processor";
// Bounds the layers of a render, also should a loop ever reach the graph.
constexpr int32_t MaxDepth = 4096;

std::atomic<bool>* StageFlag(RenderFlags flags, std::atomic<bool>& s1, std::atomic<bool>& s2, std::atomic<bool>& s3)
{
    if ((flags & RenderFlag::Prepare) != 0)
        return &s1;
    if ((flags & RenderFlag::Render) != 0)
        return &s2;
    if ((flags & RenderFlag::Finish) != 0)
        return &s3;
    return nullptr;
}

// The meters take at most the first two channels of a block.
void Feed(CVUMeterServer* meter, const juce::AudioBuffer<float>& block)
{
    if (meter == nullptr || !meter->IsInUse() || block.getNumChannels() == 0)
        return;
    if (block.getNumChannels() <= 2)
    {
        meter->AddSamples(block);
        return;
    }
    const juce::AudioBuffer<float> firstTwo(const_cast<float* const*>(block.getArrayOfReadPointers()), 2,
                                            block.getNumSamples());
    meter->AddSamples(firstTwo);
}
} // namespace

Processor::Processor(IEngineController& engineController) : engine(&engineController)
{
    CreateMeters();
}

Processor::Processor(int inputs, int outputs, IEngineController& engineController) : engine(&engineController)
{
    CreateMeters();
    for (int i = 0; i < inputs; ++i)
        AddInputPin(nullptr);
    for (int i = 0; i < outputs; ++i)
        AddOutputPin(nullptr);
}

Processor::Processor(const Processor& source, bool shareChainMembers)
    : IProcessor(),
      ProcessorSyncParameterListener(),
      ProcessorAsyncParameterListener(),
      IProcessor::Listener(),
      IPersistObjectOwner(),
      IPryxTimer::Listener(),
      ITransport::Listener(),
      latency(source.GetLatency()),
      engine(source.GetEngineController()),
      audioSetup(source.GetAudioSetup()),
      name(source.GetName())
{
    CreateMeters();
    for (const auto& pin : source.GetInputPins())
        if (pin != nullptr && !pin->IsTap())
            AddInputPin(std::make_shared<ProcessorInputPin>(*pin, this));
    for (const auto& pin : source.GetOutputPins())
        if (pin != nullptr && !pin->IsTap())
            AddOutputPin(std::make_shared<ProcessorOutputPin>(*pin, this));
    if (auto sourceChain = source.GetChain())
        chain = std::make_shared<ProcessorChain>(*sourceChain, shareChainMembers);
    ApplyAudioSetup();
}

Processor::~Processor()
{
    if (initialized)
        Processor::Uninitialize();
    if (engine != nullptr && engine->GetTimer() != nullptr)
        engine->GetTimer()->RemoveListener(this);
    for (const auto& parameter : parameters)
        if (parameter != nullptr)
        {
            parameter->removeSyncListener(this);
            parameter->removeAsyncListener(this);
        }
    for (const auto& pin : inputPins)
        DetachPin(*pin);
    for (const auto& pin : outputPins)
        DetachPin(*pin);
    if (chain != nullptr)
        chain->RemoveListener(this);
    chain.reset();
}

void Processor::CreateMeters()
{
    TimeManager* clock = engine != nullptr ? engine->GetTimeManager() : nullptr;
    for (auto& meter : meters)
        meter = std::make_unique<CVUMeterServer>(MeterWindow, CVUMeterServer::LengthInTime, clock);
}

pz::Result Processor::Initialize()
{
    if (initialized)
        return pz::Result_Success;
    for (const auto& pin : inputPins)
        pin->Activate();
    for (const auto& pin : outputPins)
        pin->Activate();

    pz::Result result = pz::Result_Success;
    if (chain != nullptr)
    {
        if (auto instrument = chain->GetInstrument())
            result = instrument->Initialize();
        if (result == pz::Result_Success)
        {
            for (const auto& effect : chain->GetEffects())
                if (effect != nullptr && (result = effect->Initialize()) != pz::Result_Success)
                    break;
            if (result == pz::Result_Success)
                chain->SetInitialized(true);
        }
    }
    // The timer is registered here, on the message thread, never from a parameter callback that
    // may run on the audio thread.
    if (!timerRegistered && engine->GetTimer() != nullptr)
    {
        engine->GetTimer()->AddListener(this, TimerPeriodMs);
        timerRegistered = true;
    }
    UpdateWantedCaptures();
    initialized = true;
    return result;
}

pz::Result Processor::Uninitialize()
{
    if (!initialized)
        return pz::Result_Success;
    if (engine->GetTimer() != nullptr)
        engine->GetTimer()->RemoveListener(this);
    timerRegistered = false;
    for (const auto& pin : inputPins)
        pin->Deactivate();
    for (const auto& pin : outputPins)
        pin->Deactivate();
    if (chain != nullptr)
    {
        pz::Result result = pz::Result_Success;
        if (auto instrument = chain->GetInstrument())
            result = instrument->Uninitialize();
        if (result == pz::Result_Success)
            for (const auto& effect : chain->GetEffects())
                if (effect != nullptr && (result = effect->Uninitialize()) != pz::Result_Success)
                    break;
        if (result == pz::Result_Success)
            chain->SetInitialized(false);
        chain->RemoveListener(this);
    }
    initialized = false;
    return pz::Result_Success;
}

pz::Result Processor::ActivateUpstream()
{
    for (const auto& pin : inputPins)
        pin->ActivateUpstream();
    return pz::Result_Success;
}

pz::Result Processor::DeactivateUpstream()
{
    for (const auto& pin : inputPins)
        pin->DeactivateUpstream();
    return pz::Result_Success;
}

pz::Result Processor::SetId(int64_t newId)
{
    id = newId;
    return pz::Result_Success;
}

pz::Result Processor::SetName(std::string newName)
{
    name = std::move(newName);
    return pz::Result_Success;
}

pz::Result Processor::SetAudioSetup(const AudioSetup& setup)
{
    if (GetAudioSetup() == setup)
        return pz::Result_Success;
    audioSetup = setup;
    ApplyAudioSetup();
    return pz::Result_Success;
}

void Processor::ApplyAudioSetup()
{
    const int block = std::max(0, audioSetup.blockSize);
    if (inputMix.getNumSamples() != block || inputMix.getNumChannels() != 2)
        inputMix.setSize(2, block);
    if (meterSilence.getNumSamples() != block || meterSilence.getNumChannels() != 2)
        meterSilence.setSize(2, block);
    inputMix.clear();
    meterSilence.clear();
    for (const auto& pin : inputPins)
        pin->SetAudioSetup(audioSetup);
    if (chain != nullptr)
        chain->SetAudioSetup(audioSetup);

    WaveFormat format;
    format.formatTag = WaveFormat::FormatIeeeFloat;
    format.channels = 2;
    format.samplesPerSecond = static_cast<uint32_t>(audioSetup.sampleRate);
    format.averageBytesPerSecond = static_cast<uint32_t>(audioSetup.sampleRate * 8.0);
    format.blockAlign = 8;
    format.bitsPerSample = 32;
    for (auto& meter : meters)
        meter->SetFormat(&format);
}

pz::Result Processor::Connect(IProcessor* other, int otherPinIndex, bool asInput, int pinIndex)
{
    if (asInput)
    {
        auto pin = GetInputPin(pinIndex);
        return pin != nullptr ? pin->Connect(other, otherPinIndex) : pz::Result_OutOfRange;
    }
    auto pin = GetOutputPin(pinIndex);
    if (pin == nullptr)
        return pz::Result_OutOfRange;
    const pz::Result result = pin->Connect(other, otherPinIndex);
    ClearCaptured();
    UpdateWantedCaptures();
    return result;
}

pz::Result Processor::Disconnect(IProcessor* other, int otherPinIndex, bool asInput, int pinIndex)
{
    if (asInput)
    {
        auto pin = GetInputPin(pinIndex);
        return pin != nullptr ? pin->Disconnect(other, otherPinIndex) : pz::Result_OutOfRange;
    }
    auto pin = GetOutputPin(pinIndex);
    if (pin == nullptr)
        return pz::Result_OutOfRange;
    const pz::Result result = pin->Disconnect(other, otherPinIndex);
    ClearCaptured();
    UpdateWantedCaptures();
    return result;
}

std::shared_ptr<ProcessorInputPin> Processor::GetInputPin(int index) const
{
    return index >= 0 && index < static_cast<int>(inputPins.size()) ? inputPins[static_cast<size_t>(index)] : nullptr;
}

std::shared_ptr<ProcessorOutputPin> Processor::GetOutputPin(int index) const
{
    return index >= 0 && index < static_cast<int>(outputPins.size()) ? outputPins[static_cast<size_t>(index)] : nullptr;
}

int32_t Processor::IndexOfInputPin(const ProcessorInputPin* pin) const
{
    for (size_t i = 0; i < inputPins.size(); ++i)
        if (inputPins[i].get() == pin)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t Processor::IndexOfOutputPin(const ProcessorOutputPin* pin) const
{
    for (size_t i = 0; i < outputPins.size(); ++i)
        if (outputPins[i].get() == pin)
            return static_cast<int32_t>(i);
    return -1;
}

int Processor::GetPinCount(bool input) const
{
    return static_cast<int>(input ? inputPins.size() : outputPins.size());
}

void Processor::AttachPin(ProcessorPin& pin)
{
    for (const auto& parameter : pin.GetMixerParameters().GetAll())
        parameter->addSyncListener(this);
}

void Processor::DetachPin(ProcessorPin& pin)
{
    for (const auto& parameter : pin.GetMixerParameters().GetAll())
        parameter->removeSyncListener(this);
}

int Processor::AddInputPin(std::shared_ptr<ProcessorInputPin> pin)
{
    if (pin == nullptr)
        pin = std::make_shared<ProcessorInputPin>(this);
    inputPins.push_back(pin);
    AttachPin(*pin);
    pin->SetAudioSetup(audioSetup);
    return static_cast<int>(inputPins.size()) - 1;
}

int Processor::AddOutputPin(std::shared_ptr<ProcessorOutputPin> pin)
{
    if (pin == nullptr)
        pin = std::make_shared<ProcessorOutputPin>(this);
    outputPins.push_back(pin);
    AttachPin(*pin);
    UpdateWantedCaptures();
    return static_cast<int>(outputPins.size()) - 1;
}

int Processor::RemoveInputPin(int index)
{
    if (index == -1)
        index = static_cast<int>(inputPins.size()) - 1;
    if (index >= 0 && index < static_cast<int>(inputPins.size()))
    {
        DetachPin(*inputPins[static_cast<size_t>(index)]);
        inputPins.erase(inputPins.begin() + index);
    }
    return static_cast<int>(inputPins.size());
}

int Processor::RemoveOutputPin(int index)
{
    if (index == -1)
        index = static_cast<int>(outputPins.size()) - 1;
    if (index >= 0 && index < static_cast<int>(outputPins.size()))
    {
        DetachPin(*outputPins[static_cast<size_t>(index)]);
        outputPins.erase(outputPins.begin() + index);
    }
    UpdateWantedCaptures();
    return static_cast<int>(outputPins.size());
}

std::shared_ptr<ProcessorChain> Processor::CreateChain()
{
    if (chain != nullptr)
        chain->RemoveListener(this);
    chain = std::make_shared<ProcessorChain>(*engine);
    chain->AddListener(this);
    return chain;
}

pz::Result Processor::AddParameter(std::shared_ptr<IProcessorParameter> parameter)
{
    if (parameter == nullptr)
        return pz::Result_Param;
    parameters.push_back(parameter);
    parameter->addAsyncListener(this);
    parameter->addSyncListener(this);
    return pz::Result_Success;
}

std::shared_ptr<IProcessorParameter> Processor::FindInList(const ParameterList& list, const UPID& upid,
                                                           bool ignoreDisplayName)
{
    for (const auto& parameter : list)
        if (parameter != nullptr && parameter->getUPID().Equals(upid, ignoreDisplayName))
            return parameter;
    return nullptr;
}

std::shared_ptr<IProcessorParameter> Processor::FindParameter(const UPID& upid, bool ignoreDisplayName) const
{
    if (upid.kind == 1)
        return FindInList(parameters, upid, ignoreDisplayName);
    if (upid.kind == 0)
    {
        for (const auto& pin : outputPins)
            if (auto found = FindInList(pin->GetParameters(), upid, ignoreDisplayName))
                return found;
        return nullptr;
    }
    if (upid.kind >= 5 && upid.kind <= 11)
        return chain != nullptr ? FindInList(chain->GetParameters(), upid, ignoreDisplayName) : nullptr;
    return nullptr;
}

pz::Result Processor::AddParameterListener(const UPID& upid, IProcessorParameter::AsyncListener* listener)
{
    if (upid.kind != 1 && chain == nullptr)
        return pz::Result_NotFound;
    const ParameterList& list = upid.kind == 1 ? parameters : chain->GetParameters();
    if (auto parameter = FindInList(list, upid, false))
    {
        parameter->addAsyncListener(listener);
        return pz::Result_Success;
    }
    return pz::Result_NotFound;
}

pz::Result Processor::RemoveParameterListener(const UPID& upid, IProcessorParameter::AsyncListener* listener)
{
    if (upid.kind != 1 && chain == nullptr)
        return pz::Result_Success;
    const ParameterList& list = upid.kind == 1 ? parameters : chain->GetParameters();
    for (const auto& parameter : list)
        if (parameter != nullptr && parameter->getUPID().Equals(upid, false))
            parameter->removeAsyncListener(listener);
    return pz::Result_Success;
}

void Processor::OnSyncParameterValueChanged(const UPID& upid, double)
{
    if (!initialized)
        return;
    changeQueue.Push(upid);
}

void Processor::OnAsyncParameterValueChanged(const UPID& upid, double value)
{
    if (auto parameter = FindParameter(upid, false); parameter != nullptr && parameter->isEditing())
        listeners.CallAll([&](IProcessor::Listener& l) { l.ProcessorParameterChanged(upid, value); });
}

void Processor::DispatchParameterChanges(bool all)
{
    // Only what is queued now: entries kept for a running gesture go back for the next tick.
    std::vector<UPID> kept;
    UPID upid;
    for (uint32_t n = changeQueue.Size(); n > 0 && changeQueue.Pop(upid); --n)
    {
        auto parameter = FindParameter(upid, false);
        if (parameter == nullptr)
            continue;
        parameter->dispatchAsync();
        parameter->dispatchAudioThread();
        if (parameter->isEditing() || parameter->isFinishPending())
            kept.push_back(upid);
    }
    for (const auto& again : kept)
        changeQueue.Push(again);

    if (!all)
        return;
    const auto deliver = [](const ParameterList& list)
    {
        for (const auto& parameter : list)
            if (parameter != nullptr)
            {
                parameter->dispatchAsync();
                parameter->dispatchAudioThread();
            }
    };
    deliver(parameters);
    for (const auto& pin : outputPins)
        deliver(pin->GetParameters());
    for (const auto& pin : inputPins)
        deliver(pin->GetParameters());
    if (chain != nullptr)
    {
        deliver(chain->GetParameters());
        for (const auto& effect : chain->GetEffects())
            if (effect != nullptr)
                deliver(effect->GetParameters());
    }
}

pz::Result Processor::AddListener(IProcessor::Listener* listener)
{
    listeners.Add(listener);
    return pz::Result_Success;
}

pz::Result Processor::RemoveListener(IProcessor::Listener* listener)
{
    listeners.Remove(listener);
    return pz::Result_Success;
}

void Processor::ProcessorNotification(Processor& source, const std::any& payload)
{
    listeners.CallAll([&](IProcessor::Listener& l) { l.ProcessorNotification(source, payload); });
}

void Processor::ProcessorParameterChanged(const UPID& upid, double value)
{
    listeners.CallAll([&](IProcessor::Listener& l) { l.ProcessorParameterChanged(upid, value); });
}

void Processor::OnTimer(int)
{
    DispatchParameterChanges(false);
}

void Processor::TransportStart()
{
    changeQueue.Clear();
    ResetMeters();
    SetLatency(chain != nullptr ? chain->GetLatency() : 0);
}

void Processor::SetLatency(int32_t samples)
{
    if (latency.exchange(samples) == samples)
        return;
    if (auto graph = engine->GetProcessorGraph())
        graph->MarkDirty();
}

// ---- render step -------------------------------------------------------------------------

pz::Result Processor::RunStage(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer)
{
    const std::scoped_lock stage(stageLock);
    // Derived processors render before they reach the base's once-per-stage test, so a second
    // pull of the same stage (another output pin, or another consumer) must not reach Process.
    if (auto* done = StageFlag(flags, stageDone1, stageDone2, stageDone3); done != nullptr && done->load())
        return pz::Result_Duplicate;
    return Process(times, flags, buffer);
}

pz::Result Processor::Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer)
{
    const RenderFlags entry = flags;
    if ((flags & RenderFlag::Prepare) != 0)
    {
        stageDone2.store(false);
        stageDone3.store(false);
    }
    if (auto* done = StageFlag(flags, stageDone1, stageDone2, stageDone3); done != nullptr && done->load())
        return pz::Result_Duplicate;

    if ((flags & RenderFlag::Prepare) != 0)
    {
        ClearCaptured();
        for (const auto& parameter : parameters)
            parameter->dispatchAudioThread();
        const int32_t chainLatency = chain != nullptr ? chain->GetLatency() : 0;
        if (chainLatency > latency.load())
            SetLatency(chainLatency);
    }

    const bool soloed = IsSoloed();
    if ((flags & RenderFlag::Prepare) != 0 && soloed)
        flags |= RenderFlag::Solo;

    if (!inputPins.empty())
    {
        if (inputMix.getNumChannels() != buffer.getNumChannels() || inputMix.getNumSamples() != buffer.getNumSamples())
            inputMix.setSize(buffer.getNumChannels(), buffer.getNumSamples(), false, true, true);
        for (const auto& pin : inputPins)
        {
            if (pin->HasSecondaryRoute())
                continue;
            inputMix.clear();
            pin->Render(times, flags, inputMix);
            const int channels = std::min(inputMix.getNumChannels(), buffer.getNumChannels());
            for (int ch = 0; ch < channels; ++ch)
                buffer.addFrom(ch, 0, inputMix, ch, 0, buffer.getNumSamples());
        }
    }

    if ((entry & RenderFlag::Offline) == 0 || includedInOfflineRender.load())
    {
        if (chain != nullptr)
            chain->ProcessInstrument(times, flags, buffer, inputPins);

        bool silent = false;
        if ((entry & RenderFlag::Render) != 0)
        {
            silent = !soloed && !metronomeFlag && !recorderFlag && (flags & RenderFlag::Solo) != 0 && IsMutedBySolo();
            if (silent && (GetPreEffectsMeter()->IsInUse() || GetPostEffectsMeter()->IsInUse())
                && (meterSilence.getNumChannels() != buffer.getNumChannels()
                    || meterSilence.getNumSamples() != buffer.getNumSamples()))
                meterSilence.setSize(buffer.getNumChannels(), buffer.getNumSamples(), false, true, true);
            Feed(GetPreEffectsMeter(), silent ? meterSilence : buffer);
            CaptureBuffer(1, buffer);
            captured1.store(true);
        }

        if (chain != nullptr && ((entry & RenderFlag::Offline) == 0 || chain->IsIncludedInOfflineRender()))
            chain->ProcessEffects(times, flags, buffer, inputPins);

        if ((entry & RenderFlag::Render) != 0)
        {
            Feed(GetPostEffectsMeter(), silent ? meterSilence : buffer);
            CaptureBuffer(2, buffer);
            captured2.store(true);
        }
    }

    if ((flags & RenderFlag::Prepare) != 0)
    {
        stageDone1.store(true);
        stageDone2.store(false);
        stageDone3.store(false);
    }
    else if ((flags & RenderFlag::Render) != 0)
    {
        stageDone2.store(true);
        stageDone1.store(false);
        stageDone3.store(false);
    }
    else if ((flags & RenderFlag::Finish) != 0)
    {
        stageDone3.store(true);
        stageDone1.store(false);
        stageDone2.store(false);
    }
    return pz::Result_Success;
}

void Processor::ClearCaptured()
{
    captured1.store(false);
    captured2.store(false);
    captured3.store(false);
}

void Processor::UpdateWantedCaptures()
{
    bool w1 = false, w2 = false, w3 = false;
    for (const auto& pin : outputPins)
    {
        const int kind = pin->GetCaptureKind();
        w1 = w1 || kind == 1;
        w2 = w2 || kind == 2;
        w3 = w3 || kind == 3;
    }
    wanted1.store(w1);
    wanted2.store(w2);
    wanted3.store(w3);
}

bool Processor::IsCaptureWanted(int kind) const
{
    switch (kind)
    {
        case 1: return wanted1.load();
        case 2: return wanted2.load();
        case 3: return wanted3.load();
        default: return false;
    }
}

pz::Result Processor::RequestCapture(int kind)
{
    if (kind == 0)
    {
        UpdateWantedCaptures();
        return pz::Result_Success;
    }
    if (!outputPins.empty())
    {
        if (kind == 1)
            wanted1.store(true);
        else if (kind == 2)
            wanted2.store(true);
        else if (kind == 3)
            wanted3.store(true);
    }
    return pz::Result_Success;
}

void Processor::CaptureBuffer(int kind, const juce::AudioBuffer<float>& block)
{
    if (!IsCaptureWanted(kind))
        return;
    const std::scoped_lock guard(lock);
    auto& target = kind == 1 ? capture1 : kind == 2 ? capture2 : capture3;
    target.makeCopyOf(block, true);
}

const juce::AudioBuffer<float>& Processor::GetCaptureBuffer(int kind) const
{
    return kind == 1 ? capture1 : kind == 2 ? capture2 : capture3;
}

bool Processor::CopyCaptureBuffer(int kind, juce::AudioBuffer<float>& dest) const
{
    const std::scoped_lock guard(lock);
    const auto& source = GetCaptureBuffer(kind);
    if (source.getNumChannels() != dest.getNumChannels() || source.getNumSamples() != dest.getNumSamples())
        return false;
    dest.makeCopyOf(source, true);
    return true;
}

bool Processor::IsCaptured(int kind) const
{
    switch (kind)
    {
        case 1: return captured1.load();
        case 2: return captured2.load();
        case 3: return captured3.load();
        case 4: return captured1.load() && captured2.load() && captured3.load();
        default: return false;
    }
}

// Render stage 1 only. Answers the depth now held.
int32_t Processor::RaiseDepth(int32_t newDepth)
{
    newDepth = std::min(newDepth, MaxDepth);
    int32_t current = depth.load();
    while (current < newDepth && !depth.compare_exchange_weak(current, newDepth))
    {
    }
    if (current >= newDepth)
        return current;
    // Whatever feeds this processor must stay deeper than it. A processor already prepared in this
    // block is not pulled again, so its sources would otherwise keep a depth that puts them in its
    // own layer, where they would render alongside it instead of before it.
    for (const auto& pin : inputPins)
        for (const auto& weak : pin->GetConnections())
            if (auto source = weak.lock())
                if (Processor* upstream = source->GetProcessor(); upstream != nullptr && upstream != this)
                    upstream->RaiseDepth(newDepth + 1);
    return newDepth;
}

bool Processor::IsSoloed() const
{
    if (ProcessorModelServices::IsSoloOverridden() || outputPins.empty())
        return false;
    const auto& solo = outputPins.front()->GetMixerParameters().GetSolo();
    return solo != nullptr && solo->getValue() > 0.5;
}

bool Processor::HasSoloedInput() const
{
    if (ProcessorModelServices::IsSoloOverridden())
        return false;
    return std::any_of(inputPins.begin(), inputPins.end(),
                       [](const auto& pin) { return pin->HasSeenSolo() && pin->IsConnected(); });
}

bool Processor::IsMutedBySolo() const
{
    if (ProcessorModelServices::IsSoloOverridden())
        return false;
    bool anyConnected = false;
    for (const auto& pin : outputPins)
    {
        if (!pin->IsConnected())
            continue;
        anyConnected = true;
        if (!pin->IsMutedBySolo())
            return false;
    }
    return anyConnected;
}

// ---- meters ------------------------------------------------------------------------------

pz::Result Processor::ResetMeters()
{
    pz::Result result = pz::Result_Success;
    for (auto& meter : meters)
    {
        meter->Reset();
        result = meter->ResetAccumulated();
    }
    return result;
}

void Processor::UpdateMeters()
{
    const auto reset = [](const IProcessor& processor)
    {
        for (auto* meter : { processor.GetInputMeter(), processor.GetPreEffectsMeter(), processor.GetPostEffectsMeter(),
                             processor.GetOutputMeter() })
            if (meter != nullptr)
                meter->Reset();
    };
    reset(*this);
    if (chain == nullptr)
        return;
    if (auto instrument = chain->GetInstrument(); instrument != nullptr && instrument->GetKind() != 5)
        reset(*instrument);
    for (const auto& effect : chain->GetEffects())
        if (effect != nullptr && effect->GetKind() != 5)
            reset(*effect);
}

CVUMeterServer* Processor::GetMeterForPoint(int point) const
{
    switch (point)
    {
        case 0: case 4: case 7: return GetPreEffectsMeter();
        case 1: case 5: case 8: return GetPostEffectsMeter();
        case 2: case 6: case 9: return GetOutputMeter();
        case 3: return GetInputMeter();
        default: return nullptr;
    }
}

// ---- persistence -------------------------------------------------------------------------

pz::Result Processor::ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    return PersistProcessor(version, ddx);
}

pz::Result Processor::PersistProcessor(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    constexpr const char* fn = "pryx::Processor::ObjectPersist";
    if (version != 0)
        return pz::Result_NotImpl;
    pz::Result first = pz::Result_Success;

    if (ddx.IsSaving())
    {
        if (StopAfter(PersistUuid(uuid, ddx), SourcePath, fn, __LINE__, first))
            return first;
    }
    else
    {
        std::string text;
        const pz::Result r = ddx.Xfer(text);
        juce::Uuid loaded;
        if (r == pz::Result_Success && ParseUuidText(text, loaded))
            uuid = loaded;
        else
            uuid = juce::Uuid();
        if (StopAfter(r, SourcePath, fn, __LINE__, first))
            return first;
    }

    if (StopAfter(ddx.Xfer(name), SourcePath, fn, __LINE__, first))
        return first;

    // A chain is saved only when there is one: a loading processor without one makes it when the
    // file holds it, or its bytes would be read as the pins.
    if (!ddx.IsSaving() && chain == nullptr && ddx.GetStream() != nullptr)
    {
        uint64_t chunkSize = 0;
        uint32_t chunkId = 0;
        if (pz::UlvoPersist::PeekChunkHeader(*ddx.GetStream(), chunkSize, chunkId) && chunkId == ProcessorChain::ChainChunkId)
            CreateChain();
    }
    if (chain != nullptr && StopAfter(ddx.Xfer(chain->GetPersistObject()), SourcePath, fn, __LINE__, first))
        return first;

    // Each pin is at least one nested chunk header.
    const auto pinCount = [&](int32_t& count)
    {
        pz::Result r = ddx.Xfer(count);
        if (r == pz::Result_Success && !ddx.IsSaving()
            && (count < 0 || !pz::UlvoPersist::CountFits(ddx.GetStream(), count, pz::UlvoPersist::ChunkHeaderSize)))
            r = pz::Result_BadRead;
        return r;
    };

    int32_t inputs = static_cast<int32_t>(inputPins.size());
    if (StopAfter(pinCount(inputs), SourcePath, fn, __LINE__, first))
        return first;
    while (!ddx.IsSaving() && static_cast<int32_t>(inputPins.size()) < inputs)
        AddInputPin(nullptr);
    for (int32_t i = 0; i < inputs && i < static_cast<int32_t>(inputPins.size()); ++i)
        if (StopAfter(ddx.Xfer(inputPins[static_cast<size_t>(i)]->GetPersistObject()), SourcePath, fn, __LINE__, first))
            return first;

    int32_t outputs = static_cast<int32_t>(outputPins.size());
    if (StopAfter(pinCount(outputs), SourcePath, fn, __LINE__, first))
        return first;
    while (!ddx.IsSaving() && static_cast<int32_t>(outputPins.size()) < outputs)
        AddOutputPin(nullptr);
    for (int32_t i = 0; i < outputs && i < static_cast<int32_t>(outputPins.size()); ++i)
        if (StopAfter(ddx.Xfer(outputPins[static_cast<size_t>(i)]->GetOutputPersistObject()), SourcePath, fn, __LINE__, first))
            return first;
    return first;
}

pz::Result Processor::ProcessorPersist::OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    return ddx.IsSaving() ? pz::Result_Success : owner.AfterLoad(pz::Result_Success);
}

pz::Result Processor::AfterLoad(pz::Result loadStatus)
{
    if (loadStatus == pz::Result_Success)
        for (const auto& parameter : parameters)
            if (parameter != nullptr)
                parameter->dispatchAudioThread();
    return pz::Result_Success;
}

pz::Result Processor::PersistParameters(pz::UlvoPersist::UlvoPersistDDX& ddx, int32_t kind, const ParameterList& list)
{
    constexpr const char* fn = "pryx::Processor::PersistParameters";
    pz::Result first = pz::Result_Success;

    int32_t count = static_cast<int32_t>(list.size());
    pz::Result r = ddx.Xfer(count);
    // A stored entry is at least four numbers, two string lengths and a chunk header.
    if (r == pz::Result_Success && !ddx.IsSaving()
        && (count < 0 || !pz::UlvoPersist::CountFits(ddx.GetStream(), count, 24 + pz::UlvoPersist::ChunkHeaderSize)))
        r = pz::Result_BadRead;
    if (StopAfter(r, SourcePath, fn, __LINE__, first))
        return first;

    if (ddx.IsSaving())
    {
        for (const auto& parameter : list)
        {
            UPID upid = parameter != nullptr ? parameter->getUPID() : UPID();
            if (StopAfter(PersistUPID(upid, ddx), SourcePath, fn, __LINE__, first))
                return first;
            auto* base = dynamic_cast<ProcessorParameterBase*>(parameter.get());
            if (base == nullptr)
            {
                if (StopAfter(pz::Result_NotFound, SourcePath, fn, __LINE__, first))
                    return first;
                continue;
            }
            if (StopAfter(ddx.Xfer(base->GetPersistObject()), SourcePath, fn, __LINE__, first))
                return first;
        }
        return first;
    }

    // The stored positions are kept as they are: a temporary that mapped them through its type's
    // value scale would round them, and a loaded project would not save back the same values.
    std::vector<std::shared_ptr<ProcessorParameterNormalized>> loaded;
    loaded.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        UPID upid(kind, 0, -1, 0, {}, juce::Uuid().toString());
        if (StopAfter(PersistUPID(upid, ddx), SourcePath, fn, __LINE__, first))
            return first;
        auto temporary = std::make_shared<ProcessorParameterNormalized>(
            upid, ProcessorParameterInfo("Dummy", 0.0, 1.0, 0.5, 0.000001, {}, "lin", 0, 1));
        if (StopAfter(ddx.Xfer(temporary->GetPersistObject()), SourcePath, fn, __LINE__, first))
            return first;
        loaded.push_back(std::move(temporary));
    }
    for (const auto& temporary : loaded)
    {
        const UPID& stored = temporary->getUPID();
        for (const auto& parameter : list)
        {
            if (parameter == nullptr)
                continue;
            const UPID& own = parameter->getUPID();
            if (own.kind == stored.kind && own.type == stored.type && own.index1 == stored.index1
                && own.index2 == stored.index2 && own.key == stored.key)
            {
                parameter->setUPID(stored);
                parameter->setNormalizedValue(temporary->getNormalizedValue(), 0);
                break;
            }
        }
    }
    return first;
}
} // namespace pryx
