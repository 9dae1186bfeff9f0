#include "Engine/Source/DSPProcessor.h"
#include "Engine/Source/ScopedTryReadLock.h"

#include "Config/IAppConfig.h"
#include "Engine/Source/CVUMeterServer.h"
#include "Engine/Source/IEngineController.h"
#include "Engine/Source/PersistStep.h"
#include "Engine/Source/ProcessorParameter.h"
#include "Includes/UlvoPersistTools.h"
#include "Time/TimeManager.h"
#include "Time/Transport.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Engine/Source/DSPProcessor";
constexpr const char* PersistName = "pryx::DSPProcessor::ObjectPersist";
// Sample positions stay within what a double holds exactly.
constexpr int64_t MaxSamplePosition = (int64_t(1) << 52) - 1;
// A stored UPID takes at least four int32 fields and two empty byte strings.
constexpr uint64_t MinStoredUPIDBytes = 4 * 4 + 4 + 4;

bool IsOwnParameterKind(int32_t kind)
{
    return kind == 5 || kind == 6 || kind == 11;
}

// The meters take at most the first two channels of a block.
void FeedMeter(CVUMeterServer* meter, juce::AudioBuffer<float>& block)
{
    if (meter == nullptr || !meter->IsInUse() || block.getNumChannels() == 0)
        return;
    const juce::AudioBuffer<float> firstTwo(block.getArrayOfWritePointers(), std::min(2, block.getNumChannels()),
                                            block.getNumSamples());
    meter->AddSamples(firstTwo);
}

} // namespace

//==============================================================================
DSPProcessor::DSPProcessor(IEngineController& engineController) : Processor(engineController)
{
    SetName("DSP Processor");
    CreateSwitches(GetAppConfig()->GetShowPluginEditorOnInsert());
}

DSPProcessor::DSPProcessor(IEngineController& engineController, const juce::PluginDescription& pluginDescription)
    : DSPProcessor(engineController)
{
    description = pluginDescription;
}

DSPProcessor::DSPProcessor(const DSPProcessor& source, bool shareChainMembers)
    : Processor(source, shareChainMembers),
      description(source.description),
      mappedParameters(source.mappedParameters),
      automation(source.automation)
{
    CreateSwitches(false);
    SetSwitch(*bypass, source.IsBypassed(), IProcessorParameter::NotifyNone);
    SetSwitch(*moduleExpanded, source.IsModuleExpanded(), IProcessorParameter::NotifyNone);
    // The copied automations are still bound to the source's parameters.
    AttachAutomation();
}

DSPProcessor::~DSPProcessor()
{
    *lifeToken = false;
    RemoveTransportListener();
    if (IsInitialized())
        Processor::Uninitialize();
}

void DSPProcessor::CreateSwitches(bool editorOpenDefault)
{
    auto make = [this](const char* name, int32_t type, bool defaultOn) {
        auto parameter = std::make_shared<ProcessorParameterBool>(
            UPID(5, type, 0, 0), ProcessorParameterInfo(name, 0.0, 1.0, defaultOn ? 1.0 : 0.0, 1.0, "", "lin", 1, 1));
        AddParameter(parameter);
        automation.RegisterParameter(parameter);
        return parameter;
    };
    bypass = make("Bypass", BypassType, false);
    moduleExpanded = make("Module Expand", ModuleExpandType, true);
    editorOpen = make("Editor Open", EditorOpenType, editorOpenDefault);
}

//==============================================================================
pz::Result DSPProcessor::Render(const BufferTimes&, RenderFlags&, juce::AudioBuffer<float>&)
{
    return pz::Result_NotImpl;
}

bool DSPProcessor::IsBypassed() const
{
    return bypass->getValue() != 0.0;
}

bool DSPProcessor::IsModuleExpanded() const
{
    return moduleExpanded->getValue() != 0.0;
}

bool DSPProcessor::IsEditorOpen() const
{
    return editorOpen->getValue() != 0.0;
}

void DSPProcessor::SetSwitch(ProcessorParameterBool& parameter, bool on, int notificationFlags)
{
    // The parameter stores and notifies only when the value changes.
    parameter.setValue(on ? 1.0 : 0.0, notificationFlags);
}

void DSPProcessor::SetBypassed(bool on, int notificationFlags)
{
    SetSwitch(*bypass, on, notificationFlags);
    bypassPending.store(on ? 1 : 0);
}

void DSPProcessor::SetModuleExpanded(bool on, int notificationFlags)
{
    SetSwitch(*moduleExpanded, on, notificationFlags);
}

void DSPProcessor::SetEditorOpen(bool on, int notificationFlags)
{
    SetSwitch(*editorOpen, on, notificationFlags);
}

int DSPProcessor::TakeBypassPending() noexcept
{
    const uint8_t pending = bypassPending.exchange(NoBypassPending);
    return pending == NoBypassPending ? -1 : int(pending);
}

void DSPProcessor::SetStateText(std::string text)
{
    stateText = std::move(text);
}

void DSPProcessor::SetMappedParameters(std::vector<UPID> list, bool announce)
{
    if (!mappingEnabled)
        return;
    mappedParameters = std::move(list);
    if (!announce)
        return;
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr)
        return;
    // The processor may be gone when the message arrives; it dies on the message thread too.
    juce::MessageManager::callAsync([this, token = lifeToken, copy = mappedParameters] {
        if (*token)
            GetListeners().CallAll([&copy](IProcessor::Listener& listener) { listener.ProcessorParametersChanged(copy); });
    });
}

std::shared_ptr<IProcessorParameter> DSPProcessor::FindMappedParameter(const UPID& upid, bool ignoreDisplayName) const
{
    const bool mapped = std::any_of(mappedParameters.begin(), mappedParameters.end(),
                                    [&](const UPID& entry) { return entry.Equals(upid, ignoreDisplayName); });
    return mapped ? FindParameter(upid, ignoreDisplayName) : nullptr;
}

pz::Result DSPProcessor::UpdateMappedParameter(const UPID& upid)
{
    for (auto& entry : mappedParameters)
        if (entry.Equals(upid, true))
        {
            entry = upid;
            return pz::Result_Success;
        }
    return pz::Result_NotFound;
}

void DSPProcessor::AttachAutomation()
{
    for (const auto& lane : automation.GetAutomations())
        if (auto parameter = FindParameter(lane->GetUPID(), false))
            automation.RegisterParameter(parameter);
}

std::string DSPProcessor::ValueToText(const UPID&, double value) const
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.1f", value);
    return text;
}

pz::Result DSPProcessor::TextToValue(const UPID&, std::string text, double& out) const
{
    try
    {
        out = double(std::stof(text));
        return pz::Result_Success;
    }
    catch (const std::exception&)
    {
        return pz::Result_Error;
    }
}

//==============================================================================
void DSPProcessor::AddTransportListener()
{
    // Only the concrete transport takes listeners.
    if (transportListening)
        return;
    if (auto* transport = dynamic_cast<Transport*>(GetEngineController()->GetTransport()))
    {
        transport->AddListener(this);
        transportListening = true;
    }
}

void DSPProcessor::RemoveTransportListener()
{
    if (!transportListening)
        return;
    if (auto* transport = dynamic_cast<Transport*>(GetEngineController()->GetTransport()))
        transport->RemoveListener(this);
    transportListening = false;
}

pz::Result DSPProcessor::Initialize()
{
    AddTransportListener();
    return Processor::Initialize();
}

pz::Result DSPProcessor::Uninitialize()
{
    RemoveTransportListener();
    return Processor::Uninitialize();
}

void DSPProcessor::TransportStart()
{
    Processor::TransportStart();
    if (sampleFifo != nullptr)
        sampleFifo->Clear();
}

std::shared_ptr<IProcessorParameter> DSPProcessor::FindParameter(const UPID& upid, bool ignoreDisplayName) const
{
    if (!IsOwnParameterKind(upid.kind))
        return nullptr;
    return FindInList(parameters, upid, ignoreDisplayName);
}

pz::Result DSPProcessor::AddParameterListener(const UPID& upid, IProcessorParameter::AsyncListener* listener)
{
    if (!IsOwnParameterKind(upid.kind))
        return pz::Result_NotFound;
    for (const auto& parameter : parameters)
        if (parameter != nullptr && parameter->getUPID().Equals(upid, false))
        {
            parameter->addAsyncListener(listener);
            return pz::Result_Success;
        }
    return pz::Result_NotFound;
}

pz::Result DSPProcessor::RemoveParameterListener(const UPID& upid, IProcessorParameter::AsyncListener* listener)
{
    if (IsOwnParameterKind(upid.kind))
        for (const auto& parameter : parameters)
            if (parameter != nullptr && parameter->getUPID().Equals(upid, false))
                parameter->removeAsyncListener(listener);
    return pz::Result_Success;
}

//==============================================================================
pz::Result DSPProcessor::Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer)
{
    if ((flags & RenderFlag::Render) == 0)
        return pz::Result_Success;

    buffer.setNotClear();
    FeedMeter(GetPreEffectsMeter(), buffer);

    auto* transport = GetEngineController()->GetTransport();
    if (transport != nullptr && transport->IsPlaying())
    {
        ApplyAutomation(times.uticks);
        const int64_t start = std::clamp<int64_t>(times.samplePosition, 0, MaxSamplePosition);
        OnBlockRange(start, std::min(start + buffer.getNumSamples(), MaxSamplePosition));
        for (const auto& parameter : parameters)
            if (parameter != nullptr)
                parameter->dispatchAudioThread();
    }
    return Render(times, flags, buffer);
}

void DSPProcessor::ApplyAutomation(int64_t position)
{
    // Held for reading across the whole step, so the recording test below never waits either.
    const ScopedTryReadLock readLock(automation.GetLock());
    if (!readLock.Entered())
        return;
    automationValues.Clear();
    automation.CollectCurrentValues(position, automationValues);
    for (const auto& entry : automationValues)
    {
        const auto parameter = FindParameter(entry.change.upid, false);
        if (parameter == nullptr || parameter->isEditing() || parameter->isFinishPending())
            continue;
        if (automation.IsRecording(entry.change.upid))
            continue;
        parameter->setNormalizedValue(double(float(entry.change.value)), IProcessorParameter::NotifyAll);
    }
}

pz::Result DSPProcessor::RenderInSubBlocks(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    bool hasAutomation = false;
    {
        const ScopedTryReadLock readLock(automation.GetLock());
        hasAutomation = readLock.Entered() && automation.GetNumAutomations() > 0;
    }
    if (!hasAutomation || n <= SubBlockLength)
        return Process(times, flags, buffer);

    // The whole block's MIDI moves aside; each piece gets back the events that fall in it.
    subBlockMidi.clear();
    subBlockMidi.swapWith(midiBuffer);
    auto* timeManager = GetEngineController()->GetTimeManager();

    pz::Result result = pz::Result_Success;
    BufferTimes pieceTimes = times;
    for (int offset = 0; offset < n; offset += SubBlockLength)
    {
        const int length = std::min(SubBlockLength, n - offset);
        juce::AudioBuffer<float> piece(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), offset, length);
        piece.setNotClear();

        midiBuffer.clear();
        for (const auto event : subBlockMidi)
            if (event.samplePosition >= offset && event.samplePosition < offset + length)
                midiBuffer.addEvent(event.data, event.numBytes, event.samplePosition - offset);

        result = Process(pieceTimes, flags, piece);

        pieceTimes.samplePosition += length;
        if (timeManager != nullptr)
            pieceTimes.uticks =
                timeManager->EndOf(Time::FromUTicks(pieceTimes.uticks), Time::FromSamples(length)).GetUTicks();
    }
    return result;
}

//==============================================================================
SampleFifo& DSPProcessor::GetSampleFifo()
{
    if (sampleFifo == nullptr)
        sampleFifo = std::make_unique<SampleFifo>();
    return *sampleFifo;
}

void DSPProcessor::WriteToSampleFifo(const juce::AudioBuffer<float>& buffer)
{
    GetSampleFifo().Write(buffer);
}

pz::Result DSPProcessor::ReadFromSampleFifo(juce::AudioBuffer<float>& buffer, int32_t count)
{
    return GetSampleFifo().Read(buffer, count);
}

juce::AudioBuffer<float>& DSPProcessor::DrainSampleFifo()
{
    if (sampleFifo != nullptr)
    {
        const std::lock_guard lock(sampleFifo->GetMutex());
        const int64_t available = sampleFifo->GetNumAvailable();
        drainBuffer.setSize(sampleFifo->GetNumChannels(), int(available), false, false, true);
        if (available > 0)
            sampleFifo->Read(drainBuffer, int(available));
    }
    else if (drainBuffer.getNumChannels() != 0 || drainBuffer.getNumSamples() != 0)
        drainBuffer.setSize(0, 0);
    return drainBuffer;
}

void DSPProcessor::WriteSilenceToSampleFifo(int32_t channels, int32_t samples)
{
    if (channels <= 0 || samples <= 0)
        return;
    juce::AudioBuffer<float> silence(channels, samples);
    silence.clear();
    WriteToSampleFifo(silence);
}

void DSPProcessor::RequestAssignment(const UPID& upid)
{
    if (upid == EmptyAssignment())
        assignmentRequested = true;
    else
        assignedParameter = upid;
}

//==============================================================================
pz::Result DSPProcessor::ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    return PersistDSP(version, ddx);
}

pz::Result DSPProcessor::PersistDSP(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    pz::Result result = pz::Result_Success;
    // Logs a failed step; true when the exchange must stop.
    auto failed = [&result](pz::Result r, int line) { return StopAfter(r, SourcePath, PersistName, line, result); };

    if (version != 0)
    {
        failed(pz::Result_Error, __LINE__);
        return pz::Result_Error;
    }

    if (failed(ddx.Xfer(GetProcessorPersistObject()), __LINE__))
        return result;

    for (const auto& parameter : { bypass, moduleExpanded, editorOpen })
    {
        UPID id = parameter->getUPID();
        if (failed(PersistUPID(id, ddx), __LINE__))
            return result;
        if (!ddx.IsSaving())
            parameter->setUPID(id);
        if (failed(ddx.Xfer(parameter->GetPersistObject()), __LINE__))
            return result;
    }

    if (failed(ddx.Xfer(stateText), __LINE__))
        return result;

    int32_t count = int32_t(mappedParameters.size());
    if (failed(ddx.Xfer(count), __LINE__))
        return result;
    if (!ddx.IsSaving())
    {
        uint64_t left = 0;
        auto* stream = ddx.GetStream();
        const auto r = stream != nullptr ? pz::UlvoPersist::BytesLeft(*stream, &left) : pz::Result_Error;
        if (failed(r, __LINE__))
            return result;
        if (count < 0 || uint64_t(count) > left / MinStoredUPIDBytes)
        {
            failed(pz::Result_BadRead, __LINE__);
            return pz::Result_BadRead; // the count says nothing trustworthy about what follows
        }
    }
    for (int32_t i = 0; i < count; ++i)
    {
        UPID id = ddx.IsSaving() ? mappedParameters[std::size_t(i)] : UPID();
        if (failed(PersistUPID(id, ddx), __LINE__))
            return result;
        if (!ddx.IsSaving())
            mappedParameters.push_back(id);
    }

    if (failed(ddx.Xfer(&automation), __LINE__))
        return result;
    if (!ddx.IsSaving())
        AttachAutomation();

    bool instrument = description.isInstrument;
    if (failed(ddx.Xfer(instrument), __LINE__))
        return result;
    if (!ddx.IsSaving())
        description.isInstrument = instrument;
    return result;
}
} // namespace pryx
