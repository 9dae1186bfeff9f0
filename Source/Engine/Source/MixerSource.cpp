#include "Engine/Source/MixerSource.h"

#include "Engine/Source/CVUMeterServer.h"
#include "Engine/Source/IEngineController.h"
#include "Engine/Source/IProcessorGraph.h"
#include "Engine/Source/PersistStep.h"
#include "Engine/Source/ProcessorChain.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Engine/Source/ProcessorModelServices.h"
#include "Model/Automation.h"
#include "Model/AutomationCollection.h"
#include "Time/Transport.h"
#include "UlvoPersistLog.h"

#include <set>
#include <utility>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Engine/Source/MixerSource";
constexpr int NotifyAll = IProcessorParameter::NotifyAll;

bool IsOn(const std::shared_ptr<ProcessorParameterBool>& parameter)
{
    return parameter != nullptr && parameter->getValue() > 0.5;
}

Transport* TransportOf(IEngineController* engine)
{
    return engine != nullptr ? dynamic_cast<Transport*>(engine->GetTransport()) : nullptr;
}
} // namespace

// ---- MixerSend ------------------------------------------------------------------------------

bool MixerSend::IsEnabled() const
{
    return bypass == nullptr || bypass->getValue() < 0.5;
}

void MixerSend::SetEnabled(bool on) const
{
    if (output != nullptr)
        output->SetPinBypass(!on);
}

int32_t MixerSend::GetSourcePoint() const
{
    return output != nullptr ? output->GetCaptureKind() : 0;
}

void MixerSend::SetSourcePoint(int32_t kind) const
{
    if (output == nullptr)
        return;
    output->SetCaptureKind(kind);
    if (auto* processor = output->GetProcessor())
        processor->UpdateWantedCaptures();
}

// ---- construction ---------------------------------------------------------------------------

MixerSource::MixerSource(int inputs, int outputs, IEngineController& engineController)
    : Processor(inputs, outputs, engineController)
{
    CreateArmParameter();
    if (auto* transport = TransportOf(engine))
        transport->AddListener(this);
    ListenToStrip(true);
}

MixerSource::MixerSource(const Processor& source, bool shareChainMembers) : Processor(source, shareChainMembers)
{
    CreateArmParameter();
    if (auto* transport = TransportOf(engine))
        transport->AddListener(this);
    if (GetNumOutputPins() == 0)
        Processor::AddOutputPin(nullptr);
    RebuildSends();
    ListenToStrip(true);
}

MixerSource::MixerSource(IProcessorGraph& graph, int64_t processorId, const juce::Uuid& uniqueId)
    : MixerSource(1, 1, *graph.GetEngineController())
{
    modelGraph = &graph;
    SetId(processorId);
    SetUniqueId(uniqueId);
}

MixerSource::~MixerSource()
{
    ListenToStrip(false);
    if (auto* transport = TransportOf(engine))
        transport->RemoveListener(this);
}

void MixerSource::CreateArmParameter()
{
    armParameter = std::make_shared<ProcessorParameterBool>(
        UPID(1, 5, 0, 0, {}, juce::Uuid().toString()),
        ProcessorParameterInfo("Track Source Arm", 0.0, 1.0, 0.0, 1.0, "I/0", "lin", 1, 1));
    AddParameter(armParameter);
}

void MixerSource::ListenToStrip(bool listen)
{
    if (auto previous = listenedPin.lock())
        for (const auto& parameter : previous->GetMixerParameters().GetAll())
            parameter->removeAsyncListener(this);
    listenedPin.reset();
    if (!listen)
        return;
    if (auto main = GetOutputPin(0))
    {
        for (const auto& parameter : main->GetMixerParameters().GetAll())
            parameter->addAsyncListener(this);
        listenedPin = main;
    }
}

void MixerSource::MarkSoloDirty() const
{
    if (modelGraph != nullptr)
        modelGraph->SetSoloDirty(true);
    else if (auto graph = engine->GetProcessorGraph())
        graph->SetSoloDirty(true);
}

void MixerSource::OnAsyncParameterValueChanged(const UPID& upid, double value)
{
    if (auto* strip = MainStrip(); strip != nullptr && upid == strip->GetSolo()->getUPID())
        MarkSoloDirty();
    Processor::OnAsyncParameterValueChanged(upid, value);
}

// ---- strip ----------------------------------------------------------------------------------

MixerParameterSet* MixerSource::MainStrip() const
{
    auto main = GetOutputPin(0);
    return main != nullptr ? &main->GetMixerParameters() : nullptr;
}

std::shared_ptr<IRoutingInfo> MixerSource::GetOutputRoutingInfo() const
{
    auto main = GetOutputPin(0);
    return main != nullptr ? main->GetRoutingInfo() : nullptr;
}

void MixerSource::SetVolume(double value, bool normalised)
{
    if (auto* strip = MainStrip())
        normalised ? strip->GetVolume()->setNormalizedValue(value, NotifyAll) : strip->GetVolume()->setValue(value, NotifyAll);
}

double MixerSource::GetVolume(bool normalised) const
{
    auto* strip = MainStrip();
    if (strip == nullptr)
        return 0.0;
    return normalised ? strip->GetVolume()->getNormalizedValue() : strip->GetVolume()->getValue();
}

std::shared_ptr<IProcessorParameter> MixerSource::GetVolumeParameter() const
{
    auto* strip = MainStrip();
    return strip != nullptr ? strip->GetVolume() : nullptr;
}

void MixerSource::SetPan(double value, bool normalised)
{
    if (auto* strip = MainStrip())
        normalised ? strip->GetPan()->setNormalizedValue(value, NotifyAll) : strip->GetPan()->setValue(value, NotifyAll);
}

double MixerSource::GetPan(bool normalised) const
{
    auto* strip = MainStrip();
    if (strip == nullptr)
        return 0.0;
    return normalised ? strip->GetPan()->getNormalizedValue() : strip->GetPan()->getValue();
}

std::shared_ptr<IProcessorParameter> MixerSource::GetPanParameter() const
{
    auto* strip = MainStrip();
    return strip != nullptr ? strip->GetPan() : nullptr;
}

void MixerSource::SetMute(bool on)
{
    if (auto* strip = MainStrip())
        strip->GetMute()->setValue(on ? 1.0 : 0.0, NotifyAll);
}

bool MixerSource::IsMuted() const
{
    auto* strip = MainStrip();
    return strip != nullptr && !ProcessorModelServices::IsMuteOverridden() && IsOn(strip->GetMute());
}

bool MixerSource::IsMutedBySolo() const
{
    return !ProcessorModelServices::IsSoloOverridden() && Processor::IsMutedBySolo();
}

std::shared_ptr<IProcessorParameter> MixerSource::GetMuteParameter() const
{
    auto* strip = MainStrip();
    return strip != nullptr ? strip->GetMute() : nullptr;
}

void MixerSource::SetSolo(bool on)
{
    if (auto* strip = MainStrip())
    {
        strip->GetSolo()->setValue(on ? 1.0 : 0.0, NotifyAll);
        MarkSoloDirty();
    }
}

bool MixerSource::IsSoloed() const
{
    auto* strip = MainStrip();
    return strip != nullptr && !ProcessorModelServices::IsSoloOverridden() && IsOn(strip->GetSolo());
}

std::shared_ptr<IProcessorParameter> MixerSource::GetSoloParameter() const
{
    auto* strip = MainStrip();
    return strip != nullptr ? strip->GetSolo() : nullptr;
}

void MixerSource::SetPhaseInvert(bool on)
{
    if (auto* strip = MainStrip())
        strip->GetPhaseInvert()->setValue(on ? 1.0 : 0.0, NotifyAll);
}

bool MixerSource::IsPhaseInverted() const
{
    auto* strip = MainStrip();
    return strip != nullptr && IsOn(strip->GetPhaseInvert());
}

std::shared_ptr<IProcessorParameter> MixerSource::GetPhaseInvertParameter() const
{
    auto* strip = MainStrip();
    return strip != nullptr ? strip->GetPhaseInvert() : nullptr;
}

pz::Result MixerSource::SetAudioSetup(const AudioSetup& setup)
{
    if (setup == Processor::GetAudioSetup())
        return pz::Result_Success;
    return Processor::SetAudioSetup(setup);
}

bool MixerSource::IsSoloedByOthers() const
{
    std::set<const Processor*> visited { this };
    std::vector<const Processor*> pending;
    const auto pushDestinations = [&pending, this](const Processor& from)
    {
        // The model's graph knows the connections it made; pins know the engine's.
        if (modelGraph != nullptr)
        {
            for (int64_t id : modelGraph->GetDestinations(from.GetId()))
                if (auto destination = modelGraph->GetProcessor(id))
                    pending.push_back(destination.get());
            return;
        }
        for (const auto& pin : from.GetOutputPins())
            for (const auto& weak : pin->GetConnections())
                if (auto input = weak.lock(); input != nullptr && input->GetProcessor() != nullptr)
                    pending.push_back(input->GetProcessor());
    };
    pushDestinations(*this);
    while (!pending.empty())
    {
        const Processor* next = pending.back();
        pending.pop_back();
        if (!visited.insert(next).second)
            continue;
        if (next->IsSoloed())
            return true;
        pushDestinations(*next);
    }
    return false;
}

// ---- automation -----------------------------------------------------------------------------

std::vector<AutomationCollection*> MixerSource::GetOutputAutomationCollections()
{
    std::vector<AutomationCollection*> collections;
    collections.reserve(GetOutputPins().size());
    for (const auto& pin : GetOutputPins())
        collections.push_back(&pin->GetAutomationCollection());
    return collections;
}

pz::Result MixerSource::AddAutomation(const Automation& automation)
{
    for (const auto& pin : GetOutputPins())
        if (pin->GetAutomationCollection().AddAutomation(automation) == 0)
            return pz::Result_Success;
    return pz::Result_NotFound;
}

pz::Result MixerSource::RemoveAutomation(const UPID& upid)
{
    for (const auto& pin : GetOutputPins())
        if (pin->GetAutomationCollection().RemoveAutomation(upid) == 0)
            return pz::Result_Success;
    return pz::Result_NotFound;
}

std::shared_ptr<Automation> MixerSource::FindAutomation(const UPID& upid) const
{
    for (const auto& pin : GetOutputPins())
        if (auto automation = pin->GetAutomationCollection().FindAutomation(upid))
            return automation;
    return nullptr;
}

pz::Result MixerSource::UpdateAutomation(const Automation& automation)
{
    for (const auto& pin : GetOutputPins())
        if (pin->GetAutomationCollection().UpdateAutomation(automation) == 0)
            return pz::Result_Success;
    return pz::Result_NotFound;
}

// ---- pins and sends -------------------------------------------------------------------------

int MixerSource::FindOrCreateInputPin(const juce::Uuid& sourceId, bool create, const juce::Uuid& secondaryId)
{
    const auto matches = [](const ProcessorInputPin& pin, const juce::Uuid& source, const juce::Uuid& secondary)
    {
        auto routing = pin.GetRoutingInfo();
        if (source.isNull() && secondary.isNull())
            return pin.IsTap() && !pin.HasSecondaryRoute();
        if (!source.isNull())
        {
            if (routing->GetSecondaryId() != secondary)
                return false;
            for (const auto& weak : const_cast<ProcessorInputPin&>(pin).GetConnections())
                if (auto output = weak.lock(); output != nullptr && output->GetProcessor() != nullptr
                                               && output->GetProcessor()->GetUuid() == source)
                    return true;
            return false;
        }
        return routing->GetSecondaryId() == secondary;
    };
    const auto find = [&](const juce::Uuid& source, const juce::Uuid& secondary)
    {
        const auto& pins = GetInputPins();
        for (size_t i = 0; i < pins.size(); ++i)
            if (pins[i] != nullptr && matches(*pins[i], source, secondary))
                return static_cast<int>(i);
        return -1;
    };

    if (const int found = find(sourceId, secondaryId); found >= 0 || !create)
        return found;
    int index = find(juce::Uuid::null(), secondaryId);
    if (index < 0)
        index = AddInputPin(nullptr);
    auto pin = GetInputPin(index);
    if (pin == nullptr)
        return -1;
    pin->GetRoutingInfo()->SetDestinationId(sourceId);
    pin->GetRoutingInfo()->SetSecondaryId(secondaryId);
    pin->SetTap(true);
    return index;
}

int MixerSource::FindSendPin(const juce::Uuid& destinationId, bool create, const juce::Uuid& secondaryId)
{
    const auto& pins = GetOutputPins();
    for (size_t i = 0; i < pins.size(); ++i)
    {
        auto routing = pins[i]->GetRoutingInfo();
        if (routing->GetDestinationId() == destinationId && routing->GetSecondaryId() == secondaryId)
            return static_cast<int>(i);
    }
    if (!create)
        return -1;
    const int index = AddOutputPin(nullptr);
    auto pin = GetOutputPin(index);
    if (pin == nullptr)
        return -1;
    auto routing = pin->GetRoutingInfo();
    routing->SetDestinationId(destinationId);
    routing->SetSecondaryId(secondaryId);
    pin->SetTap(true);
    // Sends tap the strip after its fader.
    pin->SetCaptureKind(3);
    UpdateWantedCaptures();
    return index;
}

std::shared_ptr<ProcessorOutputPin> MixerSource::FindSendOutput(const juce::Uuid& destinationId,
                                                                const juce::Uuid& secondaryId) const
{
    return GetOutputPin(const_cast<MixerSource*>(this)->FindSendPin(destinationId, false, secondaryId));
}

pz::Result MixerSource::GetSendVolume(const juce::Uuid& destinationId, double& value, const juce::Uuid& secondaryId)
{
    auto pin = FindSendOutput(destinationId, secondaryId);
    if (pin == nullptr)
        return pz::Result_NotFound;
    value = pin->GetMixerParameters().GetVolume()->getValue();
    return pz::Result_Success;
}

pz::Result MixerSource::SetSendVolume(const juce::Uuid& destinationId, double value, const juce::Uuid& secondaryId)
{
    auto pin = FindSendOutput(destinationId, secondaryId);
    if (pin == nullptr)
        return pz::Result_NotFound;
    pin->GetMixerParameters().GetVolume()->setValue(value, NotifyAll);
    return pz::Result_Success;
}

std::shared_ptr<IProcessorParameter> MixerSource::GetSendVolumeParameter(const juce::Uuid& destinationId,
                                                                         const juce::Uuid& secondaryId)
{
    auto pin = FindSendOutput(destinationId, secondaryId);
    return pin != nullptr ? pin->GetMixerParameters().GetVolume() : nullptr;
}

pz::Result MixerSource::GetSendPan(const juce::Uuid& destinationId, double& value, const juce::Uuid& secondaryId)
{
    auto pin = FindSendOutput(destinationId, secondaryId);
    if (pin == nullptr)
        return pz::Result_NotFound;
    value = pin->GetMixerParameters().GetPan()->getValue();
    return pz::Result_Success;
}

pz::Result MixerSource::SetSendPan(const juce::Uuid& destinationId, double value, const juce::Uuid& secondaryId)
{
    auto pin = FindSendOutput(destinationId, secondaryId);
    if (pin == nullptr)
        return pz::Result_NotFound;
    pin->GetMixerParameters().GetPan()->setValue(value, NotifyAll);
    return pz::Result_Success;
}

std::shared_ptr<IProcessorParameter> MixerSource::GetSendPanParameter(const juce::Uuid& destinationId,
                                                                      const juce::Uuid& secondaryId)
{
    auto pin = FindSendOutput(destinationId, secondaryId);
    return pin != nullptr ? pin->GetMixerParameters().GetPan() : nullptr;
}

pz::Result MixerSource::GetSendBypass(const juce::Uuid& destinationId, uint8_t& value, const juce::Uuid& secondaryId)
{
    auto pin = FindSendOutput(destinationId, secondaryId);
    if (pin == nullptr)
        return pz::Result_NotFound;
    value = IsOn(pin->GetPinBypass()) ? 1 : 0;
    return pz::Result_Success;
}

pz::Result MixerSource::SetSendBypass(const juce::Uuid& destinationId, int value, const juce::Uuid& secondaryId)
{
    auto pin = FindSendOutput(destinationId, secondaryId);
    if (pin == nullptr)
        return pz::Result_NotFound;
    pin->SetPinBypass(value != 0);
    return pz::Result_Success;
}

std::shared_ptr<IProcessorParameter> MixerSource::GetSendBypassParameter(const juce::Uuid& destinationId,
                                                                         const juce::Uuid& secondaryId)
{
    auto pin = FindSendOutput(destinationId, secondaryId);
    return pin != nullptr ? pin->GetPinBypass() : nullptr;
}

pz::Result MixerSource::GetSendCaptureKind(const juce::Uuid& destinationId, int& kind, const juce::Uuid& secondaryId)
{
    auto pin = FindSendOutput(destinationId, secondaryId);
    if (pin == nullptr)
        return pz::Result_NotFound;
    kind = pin->GetCaptureKind();
    return pz::Result_Success;
}

pz::Result MixerSource::SetSendCaptureKind(const juce::Uuid& destinationId, int kind, const juce::Uuid& secondaryId)
{
    auto pin = FindSendOutput(destinationId, secondaryId);
    if (pin == nullptr)
        return pz::Result_NotFound;
    pin->SetCaptureKind(kind);
    UpdateWantedCaptures();
    return pz::Result_Success;
}

const MixerSend* MixerSource::FindSend(int64_t destinationProcessorId, const juce::Uuid& targetId) const
{
    // Processor ids live only at run time: a loaded send knows its destination by Uuid until it
    // is asked for by id.
    juce::Uuid destination = juce::Uuid::null();
    if (modelGraph != nullptr)
        if (auto processor = modelGraph->GetProcessor(destinationProcessorId))
            destination = processor->GetUuid();
    for (const auto& send : sends)
    {
        auto routing = send.output->GetRoutingInfo();
        if (routing->GetSecondaryId() != targetId)
            continue;
        if (routing->GetRuntimeKey() == destinationProcessorId)
            return &send;
        if (routing->GetRuntimeKey() < 0 && !destination.isNull() && routing->GetDestinationId() == destination)
        {
            routing->SetRuntimeKey(destinationProcessorId);
            return &send;
        }
    }
    return nullptr;
}

MixerSend* MixerSource::FindSend(int64_t destinationProcessorId, const juce::Uuid& targetId)
{
    return const_cast<MixerSend*>(std::as_const(*this).FindSend(destinationProcessorId, targetId));
}

MixerSend& MixerSource::AddSend(int64_t destinationProcessorId, const juce::Uuid& targetId)
{
    if (auto* existing = FindSend(destinationProcessorId, targetId))
        return *existing;
    juce::Uuid destination = juce::Uuid::null();
    if (modelGraph != nullptr)
        if (auto processor = modelGraph->GetProcessor(destinationProcessorId))
            destination = processor->GetUuid();
    const int index = AddOutputPin(nullptr);
    auto pin = GetOutputPin(index);
    pin->GetRoutingInfo()->SetDestinationId(destination);
    pin->GetRoutingInfo()->SetSecondaryId(targetId);
    pin->GetRoutingInfo()->SetRuntimeKey(destinationProcessorId);
    pin->SetTap(true);
    // Sends tap the strip after its fader.
    pin->SetCaptureKind(3);
    UpdateWantedCaptures();
    RebuildSends();
    return *FindSend(destinationProcessorId, targetId);
}

void MixerSource::RebuildSends()
{
    sends.clear();
    const auto& pins = GetOutputPins();
    for (size_t i = 1; i < pins.size(); ++i)
    {
        auto& strip = pins[i]->GetMixerParameters();
        sends.push_back({ static_cast<int>(i), strip.GetVolume(), strip.GetPan(), pins[i]->GetPinBypass(), pins[i] });
    }
}

int MixerSource::AddOutputPin(std::shared_ptr<ProcessorOutputPin> pin)
{
    const int index = Processor::AddOutputPin(std::move(pin));
    RebuildSends();
    if (index == 0)
        ListenToStrip(true);
    return index;
}

int MixerSource::RemoveOutputPin(int index)
{
    const bool main = index == 0 || (index == -1 && GetNumOutputPins() == 1);
    if (main)
        ListenToStrip(false);
    const int left = Processor::RemoveOutputPin(index);
    RebuildSends();
    if (main)
        ListenToStrip(true);
    return left;
}

// ---- block step -----------------------------------------------------------------------------

void MixerSource::FoldToMono(juce::AudioBuffer<float>& buffer, int outputChannel)
{
    if (buffer.getNumChannels() < 2 || buffer.hasBeenCleared())
        return;
    const int n = buffer.getNumSamples();
    const int keep = (outputChannel % 2) != 0 ? 1 : 0;
    const int drop = 1 - keep;
    float* kept = buffer.getWritePointer(keep);
    juce::FloatVectorOperations::add(kept, buffer.getReadPointer(drop), n);
    juce::FloatVectorOperations::multiply(kept, 0.5f, n);
    juce::FloatVectorOperations::clear(buffer.getWritePointer(drop), n);
}

pz::Result MixerSource::Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer)
{
    if (buffer.getNumChannels() == 0)
        return pz::Result_Success;
    const std::scoped_lock blockLock(blockMutex);
    const pz::Result result = Processor::Process(times, flags, buffer);
    auto main = GetOutputPin(0);
    if (result != pz::Result_Success || main == nullptr || (flags & RenderFlag::Render) == 0
        || ((flags & RenderFlag::Offline) != 0 && !IsIncludedInOfflineRender()))
        return result;

    main->ApplyMixerParameters(times, flags, buffer, GetLatency());
    if (auto routing = main->GetRoutingInfo(); routing != nullptr && routing->IsMono())
        FoldToMono(buffer, routing->GetOutputChannel());

    CaptureBuffer(3, buffer);
    {
        const std::scoped_lock captureLock(lock);
        captured3 = true;
    }

    if (auto* meter = GetOutputMeter(); meter != nullptr && meter->IsInUse())
    {
        // Muted by another strip's solo: the meter shows silence.
        if ((flags & RenderFlag::Solo) != 0 && !IsSoloed() && main->IsMutedBySolo())
        {
            if (meterSilence.getNumChannels() != buffer.getNumChannels()
                || meterSilence.getNumSamples() != buffer.getNumSamples())
                meterSilence.setSize(buffer.getNumChannels(), buffer.getNumSamples(), false, true, true);
            meter->AddSamples(meterSilence);
        }
        else
        {
            meter->AddSamples(buffer);
        }
    }
    return result;
}

// ---- persistence ----------------------------------------------------------------------------

pz::Result MixerSource::ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    constexpr const char* fn = "pryx::MixerSource::ObjectPersist";
    if (version != 0)
        return pz::Result_Error;
    pz::Result first = pz::Result_Success;
    const bool loading = !ddx.IsSaving();
    if (loading)
        ListenToStrip(false);
    if (!StopAfter(ddx.Xfer(GetProcessorPersistObject()), SourcePath, fn, __LINE__, first))
        StopAfter(PersistParameters(ddx, 1, GetParameters()), SourcePath, fn, __LINE__, first);
    if (loading)
    {
        // Loading may have added output pins: every pin after the main one is a send.
        RebuildSends();
        ListenToStrip(true);
    }
    return first;
}
} // namespace pryx
