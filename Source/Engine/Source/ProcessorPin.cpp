#include "Engine/Source/ProcessorPin.h"

#include "Engine/Source/AudioBufferHelpers.h"
#include "Engine/Source/IEngineController.h"
#include "Engine/Source/PersistStep.h"
#include "Engine/Source/Processor.h"
#include "Engine/Source/ProcessorChain.h"
#include "Engine/Source/ProcessorModelServices.h"
#include "Model/AutomationCollection.h"
#include "Time/ITransport.h"
#include "Time/TimeManager.h"
#include "UlvoPersistLog.h"

#include <algorithm>
#include <cmath>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Engine/Source/ProcessorPin";
// Entries of automation one pin collects per block.
constexpr size_t AutomationPointCapacity = 256;

UPID MakeUpid(int32_t kind, int32_t type)
{
    return UPID(kind, type, 0, 0, {}, juce::Uuid().toString());
}

template <typename Parameter>
std::shared_ptr<Parameter> CopyParameter(const Parameter& source)
{
    auto copy = std::make_shared<Parameter>(source.getUPID(), source.getInfo());
    copy->setValue(source.getValue(), 0);
    return copy;
}

bool On(const std::shared_ptr<ProcessorParameterBool>& parameter)
{
    return parameter != nullptr && parameter->getValue() > 0.5;
}

// Micro-ticks that `samples` samples last from `start` on.
int64_t SamplesToUTicks(const TimeManager* clock, int64_t start, int64_t samples)
{
    if (clock == nullptr || samples <= 0)
        return 0;
    return clock->LengthAt(Time::FromUTicks(start), Time::FromSamples(samples), Time::UTicks).GetUTicks();
}
} // namespace

// ---- mixer parameter set ------------------------------------------------------------------

MixerParameterSet::MixerParameterSet(int32_t kind)
    : volume(std::make_shared<ProcessorParameterDouble>(
          MakeUpid(kind, 0), ProcessorParameterInfo("Volume", 0.0, 2.0, 1.0, 0.00001, "dB", "log", 0, 1))),
      pan(std::make_shared<ProcessorParameterDouble>(
          MakeUpid(kind, 1), ProcessorParameterInfo("Pan", -1.0, 1.0, 0.0, 0.01, "L/R", "lin", 0, 1))),
      mute(std::make_shared<ProcessorParameterBool>(
          MakeUpid(kind, 2), ProcessorParameterInfo("Mute", 0.0, 1.0, 0.0, 1.0, "I/0", "lin", 1, 1))),
      solo(std::make_shared<ProcessorParameterBool>(
          MakeUpid(kind, 3), ProcessorParameterInfo("Solo", 0.0, 1.0, 0.0, 1.0, "I/0", "lin", 1, 1))),
      phaseInvert(std::make_shared<ProcessorParameterBool>(
          MakeUpid(kind, 4), ProcessorParameterInfo("Phase Invert", 0.0, 1.0, 0.0, 1.0, {}, "lin", 1, 1)))
{
}

MixerParameterSet::MixerParameterSet(const MixerParameterSet& other)
    : lastGainL(other.lastGainL),
      lastGainR(other.lastGainR),
      volume(CopyParameter(*other.volume)),
      pan(CopyParameter(*other.pan)),
      mute(CopyParameter(*other.mute)),
      solo(CopyParameter(*other.solo)),
      phaseInvert(CopyParameter(*other.phaseInvert))
{
}

MixerParameterSet::~MixerParameterSet() = default;

std::vector<std::shared_ptr<IProcessorParameter>> MixerParameterSet::GetAll() const
{
    return { volume, pan, mute, solo, phaseInvert };
}

bool MixerParameterSet::IsSoloed() const
{
    return solo != nullptr && !ProcessorModelServices::IsSoloOverridden() && On(solo);
}

void MixerParameterSet::ResetToDefaults()
{
    constexpr int all = 7;
    volume->setValue(volume->getInfo().defaultValue, all);
    pan->setValue(pan->getInfo().defaultValue, all);
    for (const auto& parameter : { mute, solo, phaseInvert })
        parameter->setValue(parameter->getInfo().defaultValue > 0.5 ? 1.0 : 0.0, all);
}

// ---- common pin ----------------------------------------------------------------------------

ProcessorPin::ProcessorPin(Processor* owner)
    : processor(owner),
      routingInfo(std::make_shared<RoutingInfo>()),
      automationCollection(std::make_unique<AutomationCollection>()),
      automationPoints(std::make_unique<AutomationChangeMap>(AutomationPointCapacity))
{
    Attach();
}

ProcessorPin::ProcessorPin(const ProcessorPin& other)
    : IProcessorPin(),
      pz::Utils::Listener<EAutomationCollectionChangeHint>(),
      IPersistObjectOwner(),
      processor(other.processor),
      mixerParameters(other.mixerParameters),
      captureKind(other.captureKind),
      tap(other.tap),
      routingInfo(std::make_shared<RoutingInfo>(*other.routingInfo)),
      automationCollection(std::make_unique<AutomationCollection>(*other.automationCollection)),
      automationPoints(std::make_unique<AutomationChangeMap>(AutomationPointCapacity))
{
    Attach();
    OnAutomationCollectionChanged();
}

ProcessorPin::~ProcessorPin()
{
    StopListening(automationCollection.get());
}

void ProcessorPin::Attach()
{
    parameters = mixerParameters.GetAll();
    RegisterAutomatedParameters();
    StartListening(automationCollection.get());
}

void ProcessorPin::RegisterAutomatedParameters()
{
    automationCollection->RegisterParameter(mixerParameters.GetVolume());
    automationCollection->RegisterParameter(mixerParameters.GetPan());
    automationCollection->RegisterParameter(mixerParameters.GetMute());
}

void ProcessorPin::OnAutomationCollectionChanged()
{
    volumeAutomated.store(automationCollection->FindAutomation(mixerParameters.GetVolume()->getUPID()) != nullptr);
    panAutomated.store(automationCollection->FindAutomation(mixerParameters.GetPan()->getUPID()) != nullptr);
    muteAutomated.store(automationCollection->FindAutomation(mixerParameters.GetMute()->getUPID()) != nullptr);
}

pz::Result ProcessorPin::Activate()
{
    active = true;
    return pz::Result_Success;
}

pz::Result ProcessorPin::Deactivate()
{
    active = false;
    return pz::Result_Success;
}

pz::Result ProcessorPin::SetAudioSetup(const AudioSetup& setup)
{
    if (audioSetup == setup)
        return pz::Result_Success;
    audioSetup = setup;
    const int block = std::max(0, setup.blockSize);
    if (buffer.getNumSamples() != block)
        buffer.setSize(2, block);
    buffer.clear();
    return pz::Result_Success;
}

pz::Result ProcessorPin::GetAudioSetup(AudioSetup& setup) const
{
    setup = audioSetup;
    return pz::Result_Success;
}

bool ProcessorPin::HasSecondaryRoute() const
{
    return tap && !routingInfo->GetSecondaryId().isNull();
}

bool ProcessorPin::IsTransportRunning() const
{
    auto* engine = processor != nullptr ? processor->GetEngineController() : nullptr;
    auto* transport = engine != nullptr ? engine->GetTransport() : nullptr;
    return transport != nullptr && transport->IsPlaying();
}

void ProcessorPin::PanGains(double position, float& left, float& right) const
{
    auto* engine = processor != nullptr ? processor->GetEngineController() : nullptr;
    pryx::PanGains(engine != nullptr ? engine->GetPanLaw() : 0, static_cast<float>(position), left, right);
}

pz::Result ProcessorPin::Render(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& block)
{
    if ((flags & RenderFlag::Prepare) == 0 || !IsTransportRunning())
        return pz::Result_Success;
    if (IsVolumeAutomated() || IsPanAutomated() || IsMuteAutomated())
    {
        auto* engine = processor->GetEngineController();
        const int64_t length = SamplesToUTicks(engine->GetTimeManager(), times.uticks, block.getNumSamples());
        automationCollection->CollectParameterChanges(times.uticks, times.uticks + length, *automationPoints);
    }
    else if (!automationPoints->Empty())
        automationPoints->Clear();
    return pz::Result_Success;
}

pz::Result ProcessorPin::ResetMixerParameters()
{
    mixerParameters.ResetToDefaults();
    return pz::Result_Success;
}

void ProcessorPin::ApplyMixerParameters(const BufferTimes& times, RenderFlags flags, juce::AudioBuffer<float>& block,
                                        int32_t latency)
{
    auto& set = mixerParameters;
    const auto& volume = set.GetVolume();
    const auto& pan = set.GetPan();
    const auto& mute = set.GetMute();
    const int length = block.getNumSamples();

    if ((flags & RenderFlag::Render) != 0 && IsTransportRunning()
        && (IsVolumeAutomated() || IsPanAutomated() || IsMuteAutomated()))
    {
        auto* engine = processor->GetEngineController();
        const TimeManager* clock = engine->GetTimeManager();
        const int64_t start = times.uticks + SamplesToUTicks(clock, times.uticks, latency);
        const int64_t window = SamplesToUTicks(clock, start, length);
        automationCollection->CollectParameterChanges(start, start + window, *automationPoints);

        double vol = volume->getValue();
        double position = pan->getNormalizedValue();
        double muteValue = mute->getValue();
        const UPID& volumeId = volume->getUPID();
        const UPID& panId = pan->getUPID();
        const UPID& muteId = mute->getUPID();

        // Each time key ends the previous segment's ramp; a block without keys is one segment, so
        // the gains always carry volume, pan and mute exactly once.
        const auto rampTo = [&](int from, int to)
        {
            float gl = 0.0f, gr = 0.0f;
            PanGains(position, gl, gr);
            const float gate = muteValue < 0.5 ? 1.0f : 0.0f;
            const float tl = gl * gate * static_cast<float>(vol);
            const float tr = gr * gate * static_cast<float>(vol);
            if (to > from)
            {
                if (block.getNumChannels() > 0)
                    block.applyGainRamp(0, from, to - from, set.lastGainL, tl);
                if (block.getNumChannels() > 1)
                    block.applyGainRamp(1, from, to - from, set.lastGainR, tr);
            }
            set.lastGainL = tl;
            set.lastGainR = tr;
        };

        int p = 0;
        const auto& points = *automationPoints;
        size_t i = 0;
        if (points.Empty())
            rampTo(0, length);
        while (i < points.Size())
        {
            const int64_t key = points[i].time;
            for (; i < points.Size() && points[i].time == key; ++i)
            {
                const auto& change = points[i].change;
                if (change.upid.Equals(volumeId, true))
                    vol = volume->normalizedToValue(change.value);
                else if (change.upid.Equals(panId, true))
                    position = change.value;
                else if (change.upid.Equals(muteId, true))
                    muteValue = change.value;
            }
            int end = length;
            if (i < points.Size() && window > 0)
                end = static_cast<int>(static_cast<double>(points[i].time - start) / static_cast<double>(window) * length);
            end = std::clamp(end, p, length);
            rampTo(p, end);
            p = end;
        }

        // The strip follows its automation unless that lane is being recorded.
        const auto recording = [this](const UPID& id)
        {
            auto& lock = automationCollection->GetLock();
            if (!lock.tryEnterRead())
                return true;
            const bool result = automationCollection->IsRecording(id);
            lock.exitRead();
            return result;
        };
        constexpr int all = 7;
        if (IsVolumeAutomated() && !recording(volumeId))
            volume->setValue(vol, all);
        if (IsPanAutomated() && !recording(panId))
            pan->setValue(pan->normalizedToValue(position), all);
        if (IsMuteAutomated() && !recording(muteId))
            mute->setValue(muteValue >= 0.5 ? 1.0 : 0.0, all);
    }
    else if (mute != nullptr && !ProcessorModelServices::IsMuteOverridden() && On(mute) && !set.IsSoloed())
    {
        block.clear();
    }
    else if (block.getNumChannels() == 2)
    {
        const double vol = volume->getValue();
        if (vol == 0.0)
        {
            block.clear();
            set.lastGainL = 0.0f;
            set.lastGainR = 0.0f;
        }
        else
        {
            float gl = 0.0f, gr = 0.0f;
            PanGains(pan->getNormalizedValue(), gl, gr);
            const float tl = gl * static_cast<float>(vol);
            const float tr = gr * static_cast<float>(vol);
            block.applyGainRamp(0, 0, length, set.lastGainL, tl);
            block.applyGainRamp(1, 0, length, set.lastGainR, tr);
            set.lastGainL = tl;
            set.lastGainR = tr;
        }
    }

    if (On(set.GetPhaseInvert()) && !block.hasBeenCleared())
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            juce::FloatVectorOperations::negate(block.getWritePointer(ch), block.getReadPointer(ch), length);
}

void ProcessorPin::RecomputeGains()
{
    auto& set = mixerParameters;
    if (On(set.GetMute()) && !ProcessorModelServices::IsMuteOverridden())
    {
        set.lastGainL = 0.0f;
        set.lastGainR = 0.0f;
        return;
    }
    float gl = 0.0f, gr = 0.0f;
    PanGains(set.GetPan()->getNormalizedValue(), gl, gr);
    const auto vol = static_cast<float>(set.GetVolume()->getValue());
    set.lastGainL = gl * vol;
    set.lastGainR = gr * vol;
}

pz::Result ProcessorPin::ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    constexpr const char* fn = "pryx::ProcessorPin::ObjectPersist";
    if (version != 0)
        return pz::Result_NotImpl;
    pz::Result first = pz::Result_Success;
    if (StopAfter(ddx.Xfer(captureKind), SourcePath, fn, __LINE__, first))
        return first;
    if (StopAfter(ddx.Xfer(routingInfo.get()), SourcePath, fn, __LINE__, first))
        return first;
    if (StopAfter(ddx.Xfer(tap), SourcePath, fn, __LINE__, first))
        return first;
    if (StopAfter(Processor::PersistParameters(ddx, 0, parameters), SourcePath, fn, __LINE__, first))
        return first;
    // The parameters may have taken the stored UPIDs: the collection must know them before it
    // reads the automations filed under them.
    if (!ddx.IsSaving())
        RegisterAutomatedParameters();
    if (StopAfter(ddx.Xfer(automationCollection.get()), SourcePath, fn, __LINE__, first))
        return first;
    if (!ddx.IsSaving() && first == pz::Result_Success)
    {
        RegisterAutomatedParameters();
        OnAutomationCollectionChanged();
        RecomputeGains();
    }
    return first;
}

// ---- input pin -----------------------------------------------------------------------------

ProcessorInputPin::ProcessorInputPin(Processor* owner) : ProcessorPin(owner) {}

ProcessorInputPin::ProcessorInputPin(const ProcessorInputPin& other, Processor* owner) : ProcessorPin(other)
{
    processor = owner;
}

pz::Result ProcessorInputPin::ActivateUpstream()
{
    active = true;
    for (const auto& weak : connections)
        if (auto pin = weak.lock())
            pin->ActivateUpstream();
    return pz::Result_Success;
}

pz::Result ProcessorInputPin::DeactivateUpstream()
{
    active = false;
    for (const auto& weak : connections)
        if (auto pin = weak.lock())
            pin->DeactivateUpstream();
    return pz::Result_Success;
}

pz::Result ProcessorInputPin::Connect(IProcessor* source, int outputPinIndex)
{
    if (source == nullptr)
        return pz::Result_Param;
    auto pin = source->GetOutputPin(outputPinIndex);
    if (active && pin != nullptr)
    {
        source->SetAudioSetup(audioSetup);
        source->Initialize();
    }
    if (pin == nullptr)
        return pz::Result_NotFound;
    for (const auto& weak : connections)
        if (weak.lock() == pin)
            return pz::Result_Duplicate;
    connections.push_back(pin);
    return pz::Result_Success;
}

pz::Result ProcessorInputPin::Disconnect(IProcessor* source, int outputPinIndex)
{
    if (source == nullptr)
        return pz::Result_Param;
    auto pin = source->GetOutputPin(outputPinIndex);
    if (pin == nullptr)
        return pz::Result_NotFound;
    const auto it = std::find_if(connections.begin(), connections.end(),
                                 [&pin](const std::weak_ptr<ProcessorPin>& weak) { return weak.lock() == pin; });
    if (it == connections.end())
        return pz::Result_NotFound;
    connections.erase(it);
    if (connections.empty())
    {
        soloSeen.store(false);
        passMarker.store(false);
        compensating.store(false);
    }
    return pz::Result_Success;
}

bool ProcessorInputPin::IsConnected() const
{
    return std::any_of(connections.begin(), connections.end(), [](const auto& weak) { return !weak.expired(); });
}

bool ProcessorInputPin::IsMutedBySolo() const
{
    return !ProcessorModelServices::IsSoloOverridden() && mutedBySolo.load() && IsConnected();
}

pz::Result ProcessorInputPin::SetAudioSetup(const AudioSetup& setup)
{
    if (audioSetup == setup)
        return pz::Result_Success;
    ProcessorPin::SetAudioSetup(setup);
    pz::Result result = pz::Result_Success;
    for (const auto& weak : connections)
        if (auto pin = weak.lock())
            if (const pz::Result r = pin->SetAudioSetup(setup); r != pz::Result_Success && result == pz::Result_Success)
                result = r;
    return result;
}

bool ProcessorInputPin::CountInAllows(const IProcessor& source) const
{
    auto* engine = processor != nullptr ? processor->GetEngineController() : nullptr;
    auto* transport = engine != nullptr ? engine->GetTransport() : nullptr;
    if (transport == nullptr || !transport->IsCountingIn() || ProcessorModelServices::GetPreRollMode() == 2)
        return true;
    return source.IsMetronome();
}

pz::Result ProcessorInputPin::Render(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& gather)
{
    if (connections.empty())
        return pz::Result_Success;
    const RenderFlags entry = flags;
    if ((entry & RenderFlag::Prepare) != 0)
    {
        soloSeen.store(false);
        compensating.store(true);
        passMarker.store((entry & RenderFlag::PassMarker) != 0);
    }

    for (const auto& weak : connections)
    {
        auto pin = weak.lock();
        if (pin == nullptr)
            continue;
        auto& source = static_cast<ProcessorOutputPin&>(*pin);
        flags = entry;
        Processor* sourceProcessor = source.GetProcessor();
        if ((entry & RenderFlag::Prepare) != 0 && sourceProcessor != nullptr && processor != nullptr)
            sourceProcessor->RaiseDepth(processor->GetDepth() + 1);
        if (sourceProcessor == nullptr || CountInAllows(*sourceProcessor))
            Pull(source, times, flags, gather);
        if ((flags & RenderFlag::Prepare) != 0)
        {
            const bool solo = (flags & RenderFlag::Solo) != 0;
            if (sourceProcessor != nullptr)
                for (const auto& output : sourceProcessor->GetOutputPins())
                    output->SetSoloActive(solo);
            if (solo)
                soloSeen.store(true);
        }
        if ((flags & RenderFlag::PassMarker) == 0)
            passMarker.store(false);
        if ((flags & RenderFlag::Finish) != 0 && (flags & RenderFlag::Compensated) == 0)
            compensating.store(false);
    }

    if ((entry & RenderFlag::Render) != 0)
        Mix(gather);
    if (soloSeen.load() || (entry & RenderFlag::Solo) != 0)
        flags |= RenderFlag::Solo;
    if (!passMarker.load())
        flags &= ~RenderFlag::PassMarker;
    return pz::Result_Success;
}

pz::Result ProcessorInputPin::Pull(ProcessorOutputPin& source, const BufferTimes& times, RenderFlags& flags,
                                   const juce::AudioBuffer<float>& gather)
{
    if ((flags & RenderFlag::Prepare) != 0)
    {
        flags &= ~(RenderFlag::Solo | RenderFlag::SoloAux);
        if (soloSeen.load())
            flags |= RenderFlag::SoloSeen;
    }
    const pz::Result result = source.RenderOutput(times, flags, gather.getNumChannels(), gather.getNumSamples());
    // The sender's strip shapes only the rendered block: applied to the silent blocks of the other
    // stages it would move the stored gains without a ramp, and the next block would step.
    if (tap && (flags & RenderFlag::Render) != 0)
        source.ApplyMixerParameters(times, flags, source.GetBuffer(), 0);

    if ((flags & RenderFlag::Render) != 0)
    {
        Processor* sourceProcessor = source.GetProcessor();
        if (compensating.load() && sourceProcessor != nullptr && processor != nullptr)
        {
            const auto sourceChain = sourceProcessor->GetChain();
            const int delay = processor->GetInputLatency() - sourceProcessor->GetInputLatency()
                              - (sourceChain != nullptr ? sourceChain->GetLatency() : 0);
            compensating.store(DelayBlock(delay, source.GetBuffer(), source.GetDelayLine()));
        }
        else
            compensating.store(false);
    }
    if ((flags & RenderFlag::Finish) != 0 && !compensating.load())
        flags &= ~RenderFlag::Compensated;
    return result;
}

void ProcessorInputPin::Mix(juce::AudioBuffer<float>& gather)
{
    gather.clear();
    if (processor == nullptr || processor->IsMutedBySolo())
        return;
    for (const auto& weak : connections)
    {
        auto pin = weak.lock();
        if (pin == nullptr)
            continue;
        auto& source = static_cast<ProcessorOutputPin&>(*pin);
        auto& block = source.GetBuffer();
        if (block.getNumChannels() == 0)
            continue;
        if (source.IsMutedBySolo())
        {
            block.clear();
            continue;
        }
        const int channels = std::min(block.getNumChannels(), gather.getNumChannels());
        const int samples = std::min(block.getNumSamples(), gather.getNumSamples());
        for (int ch = 0; ch < channels; ++ch)
            gather.addFrom(ch, 0, block, ch, 0, samples);
    }
}

int32_t ProcessorInputPin::ComputeUpstreamLatency()
{
    int32_t largest = 0;
    for (const auto& weak : connections)
    {
        auto pin = weak.lock();
        Processor* source = pin != nullptr ? pin->GetProcessor() : nullptr;
        if (source == nullptr)
            continue;
        int32_t upstream = 0;
        for (const auto& input : source->GetInputPins())
            upstream = std::max(upstream, input->ComputeUpstreamLatency());
        source->SetInputLatency(upstream);
        largest = std::max(largest, source->GetLatency() + upstream);
    }
    return largest;
}

// ---- output pin ----------------------------------------------------------------------------

ProcessorOutputPin::ProcessorOutputPin(Processor* owner) : ProcessorPin(owner), delayLine(std::make_unique<SampleFifo>())
{
    MakePinBypass(false);
}

ProcessorOutputPin::ProcessorOutputPin(const ProcessorOutputPin& other, Processor* owner)
    : ProcessorPin(other), delayLine(std::make_unique<SampleFifo>())
{
    processor = owner;
    MakePinBypass(On(other.pinBypass));
}

ProcessorOutputPin::ProcessorOutputPin(const ProcessorOutputPin& other)
    : ProcessorPin(other), delayLine(std::make_unique<SampleFifo>())
{
    MakePinBypass(On(other.pinBypass));
}

ProcessorOutputPin::~ProcessorOutputPin() = default;

void ProcessorOutputPin::MakePinBypass(bool value)
{
    pinBypass = std::make_shared<ProcessorParameterBool>(
        MakeUpid(0, 6), ProcessorParameterInfo("Pin bypass", 0.0, 1.0, 0.0, 1.0, "I/0", "lin", 1, 1));
    pinBypass->setValue(value ? 1.0 : 0.0, 0);
    parameters.push_back(pinBypass);
}

void ProcessorOutputPin::SetPinBypass(bool bypass)
{
    if (On(pinBypass) == bypass)
        return;
    pinBypass->setValue(bypass ? 1.0 : 0.0, 7);
    // A deferred end of an edit gesture is completed once it is old enough.
    if (pinBypass->isFinishPending())
        pinBypass->dispatchAsync();
}

pz::Result ProcessorOutputPin::ActivateUpstream()
{
    return processor != nullptr ? processor->ActivateUpstream() : pz::Result_Success;
}

pz::Result ProcessorOutputPin::DeactivateUpstream()
{
    return processor != nullptr ? processor->DeactivateUpstream() : pz::Result_Success;
}

pz::Result ProcessorOutputPin::Connect(IProcessor* destination, int inputPinIndex)
{
    if (destination == nullptr)
        return pz::Result_Param;
    auto pin = destination->GetInputPin(inputPinIndex);
    if (pin == nullptr)
        return pz::Result_Error;
    for (const auto& weak : connections)
        if (weak.lock() == pin)
            return pz::Result_Error;
    connections.push_back(pin);
    ++connectionCount;
    return pz::Result_Success;
}

pz::Result ProcessorOutputPin::Disconnect(IProcessor* destination, int inputPinIndex)
{
    if (destination == nullptr)
        return pz::Result_Param;
    if (connectionCount <= 0)
        return pz::Result_State;
    auto pin = destination->GetInputPin(inputPinIndex);
    const auto it = std::find_if(connections.begin(), connections.end(),
                                 [&pin](const std::weak_ptr<ProcessorPin>& weak)
                                 { return pin != nullptr && weak.lock() == pin; });
    if (it == connections.end())
        return pz::Result_NotFound;
    connections.erase(it);
    --connectionCount;
    return pz::Result_Success;
}

bool ProcessorOutputPin::IsMutedBySolo() const
{
    return !ProcessorModelServices::IsSoloOverridden() && mutedBySolo.load() && connectionCount >= 1;
}

pz::Result ProcessorOutputPin::SetAudioSetup(const AudioSetup& setup)
{
    if (audioSetup == setup)
        return pz::Result_Success;
    ProcessorPin::SetAudioSetup(setup);
    return processor != nullptr ? processor->SetAudioSetup(setup) : pz::Result_Error;
}

pz::Result ProcessorOutputPin::Render(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& out)
{
    const pz::Result result = RenderOutput(times, flags, out.getNumChannels(), out.getNumSamples());
    out.makeCopyOf(buffer, true);
    return result;
}

pz::Result ProcessorOutputPin::RenderOutput(const BufferTimes& times, RenderFlags& flags, int channels, int samples)
{
    const RenderFlags entry = flags;
    const bool prepare = (entry & RenderFlag::Prepare) != 0;
    const bool render = (entry & RenderFlag::Render) != 0;
    if (prepare)
    {
        scheduled.store(false);
        rendered.store(false);
    }
    if (render && rendered.load())
        return pz::Result_Success;
    if (prepare)
    {
        if (buffer.getNumChannels() != channels || buffer.getNumSamples() != samples)
            buffer.setSize(channels, samples, false, true, true);
        buffer.clear();
    }

    if (render && On(pinBypass))
    {
        rendered.store(true);
        return pz::Result_Success;
    }

    ProcessorPin::Render(times, flags, buffer);
    const pz::Result result = processor != nullptr ? processor->RunStage(times, flags, buffer) : pz::Result_Error;
    if (!render)
        return result;
    if (result == pz::Result_Duplicate || (result == pz::Result_Success && tap))
    {
        processor->CopyCaptureBuffer(captureKind, buffer);
        rendered.store(true);
        return pz::Result_Success;
    }
    rendered.store(result == pz::Result_Success);
    return result;
}

pz::Result ProcessorOutputPin::OutputObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    constexpr const char* fn = "pryx::ProcessorOutputPin::ObjectPersist";
    const pz::Result result = ddx.Xfer(GetPersistObject());
    if (result != pz::Result_Success)
        pz::Error::LogResult(result, SourcePath, fn, __LINE__);
    if (version != 0)
        return pz::Result_NotImpl;
    return result;
}
} // namespace pryx
