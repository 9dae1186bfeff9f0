#include "Engine/Source/MixerSource.h"

#include "Includes/UlvoPersistTools.h"
#include "Model/AutomationCollection.h"
#include "UlvoPersistLog.h"

#include <set>
#include <utility>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Engine/Source/MixerSource";

// Kind 0 addresses a parameter of a mixer strip; the type tells which one.
std::shared_ptr<ProcessorParameter> MakeMixerParameter(int32_t type, const char* name, double value)
{
    return std::make_shared<ProcessorParameter>(UPID(0, type, 0, -1, name), name, value);
}

} // namespace

MixerSource::MixerSource(IProcessorGraph& owningGraph, int64_t processorId, const juce::Uuid& uniqueId)
    : Processor(processorId, uniqueId, 1, 1),
      graph(owningGraph),
      volume(MakeMixerParameter(0, "Volume", 1.0)),
      pan(MakeMixerParameter(1, "Pan", 0.0)),
      mute(MakeMixerParameter(2, "Mute", 0.0)),
      solo(MakeMixerParameter(3, "Solo", 0.0)),
      phase(MakeMixerParameter(4, "Phase Invert", 0.0))
{
    auto& strip = *pinAutomations.emplace_back(std::make_unique<AutomationCollection>());
    for (const auto& parameter : { volume, pan, mute, solo, phase })
        strip.RegisterParameter(parameter);
}

MixerSource::~MixerSource() = default;

std::vector<AutomationCollection*> MixerSource::GetOutputAutomationCollections()
{
    std::vector<AutomationCollection*> collections;
    collections.reserve(pinAutomations.size());
    for (const auto& collection : pinAutomations)
        collections.push_back(collection.get());
    return collections;
}

std::vector<std::shared_ptr<IProcessorParameter>> MixerSource::GetParameters() const
{
    std::vector<std::shared_ptr<IProcessorParameter>> parameters { volume, pan, mute, solo, phase };
    for (const auto& send : sends)
        parameters.insert(parameters.end(), { send.level, send.pan, send.enabled });
    return parameters;
}

const MixerSend* MixerSource::FindSend(int64_t destinationProcessorId, const juce::Uuid& targetId) const
{
    for (const auto& send : sends)
    {
        auto routing = GetOutputPin(send.pin)->GetRoutingInfo();
        if (routing->GetTargetProcessorId() == destinationProcessorId && routing->GetTargetId() == targetId)
            return &send;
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
    const int pin = AddOutputPin();
    auto routing = GetOutputPin(pin)->GetRoutingInfo();
    routing->SetTargetProcessorId(destinationProcessorId);
    routing->SetTargetId(targetId);
    // Send parameters are mixer parameters (kind 0) numbered by their pin.
    const auto make = [pin](int32_t type, const char* name, double value)
    { return std::make_shared<ProcessorParameter>(UPID(0, type, pin, -1, name), name, value); };
    sends.push_back({ pin, make(5, "Send Level", 0.0), make(6, "Send Pan", 0.0), make(7, "Send Enabled", 1.0), 0 });
    auto& send = sends.back();
    // Pins are only added here, so the new pin's collection goes at its index.
    while (pinAutomations.size() <= static_cast<size_t>(pin))
        pinAutomations.push_back(std::make_unique<AutomationCollection>());
    for (const auto& parameter : { send.level, send.pan, send.enabled })
        pinAutomations[static_cast<size_t>(pin)]->RegisterParameter(parameter);
    return send;
}

bool MixerSource::IsSoloedByOthers() const
{
    std::set<int64_t> visited { GetProcessorId() };
    std::vector<int64_t> pending = graph.GetDestinations(GetProcessorId());
    while (!pending.empty())
    {
        const int64_t id = pending.back();
        pending.pop_back();
        if (!visited.insert(id).second)
            continue;
        if (auto* mixer = dynamic_cast<MixerSource*>(graph.GetProcessor(id).get()); mixer != nullptr && mixer->IsSoloed())
            return true;
        for (int64_t next : graph.GetDestinations(id))
            pending.push_back(next);
    }
    return false;
}

pz::Result MixerSource::ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    constexpr const char* fn = "pryx::MixerSource::ObjectPersist";
    if (version != 0)
        return pz::Result_Error;

    const auto xferParameter = [&ddx](ProcessorParameter& parameter)
    {
        double value = parameter.GetValue();
        const auto r = ddx.Xfer(value);
        if (r == pz::Result_Success && !ddx.IsSaving())
            parameter.SetValue(value, false);
        return r;
    };
    ULVO_RETURN_IF_FAILED(xferParameter(*volume), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(xferParameter(*pan), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(xferParameter(*mute), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(xferParameter(*solo), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(xferParameter(*phase), SourcePath, fn);

    // The output route of pin 0.
    auto routing = GetOutputPin(0)->GetRoutingInfo();
    juce::Uuid targetId = routing->GetTargetId();
    int64_t targetProcessor = routing->GetTargetProcessorId();
    int32_t channel = routing->GetChannel();
    bool mono = routing->IsMono();
    int32_t targetPin = routing->GetTargetInputPin();
    ULVO_RETURN_IF_FAILED(PersistUuid(targetId, ddx), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(targetProcessor), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(channel), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(mono), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(targetPin), SourcePath, fn);
    if (!ddx.IsSaving())
    {
        routing->SetTargetId(targetId);
        routing->SetTargetProcessorId(targetProcessor);
        routing->SetChannel(channel);
        routing->SetMono(mono);
        routing->SetTargetInputPin(targetPin);
    }
    return PersistSends(ddx);
}

pz::Result MixerSource::PersistSends(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    constexpr const char* fn = "pryx::MixerSource::ObjectPersist";
    int32_t count = static_cast<int32_t>(sends.size());
    ULVO_RETURN_IF_FAILED(ddx.Xfer(count), SourcePath, fn);

    if (ddx.IsSaving())
    {
        for (auto& send : sends)
        {
            auto routing = GetOutputPin(send.pin)->GetRoutingInfo();
            int64_t destination = routing->GetTargetProcessorId();
            juce::Uuid target = routing->GetTargetId();
            double level = send.level->GetValue(), sendPan = send.pan->GetValue(), enabled = send.enabled->GetValue();
            ULVO_RETURN_IF_FAILED(ddx.Xfer(destination), SourcePath, fn);
            ULVO_RETURN_IF_FAILED(PersistUuid(target, ddx), SourcePath, fn);
            ULVO_RETURN_IF_FAILED(ddx.Xfer(level), SourcePath, fn);
            ULVO_RETURN_IF_FAILED(ddx.Xfer(sendPan), SourcePath, fn);
            ULVO_RETURN_IF_FAILED(ddx.Xfer(enabled), SourcePath, fn);
            ULVO_RETURN_IF_FAILED(ddx.Xfer(send.sourcePoint), SourcePath, fn);
        }
        return pz::Result_Success;
    }

    // Every send takes at least 8 + 37 + 3 * 8 + 4 bytes.
    if (!pz::UlvoPersist::CountFits(ddx.GetStream(), count, 73))
        ULVO_RETURN_IF_FAILED(pz::Result_BadRead, SourcePath, fn);
    for (int32_t i = 0; i < count; ++i)
    {
        int64_t destination = -1;
        juce::Uuid target = juce::Uuid::null();
        double level = 0.0, sendPan = 0.0, enabled = 1.0;
        int32_t sourcePoint = 0;
        ULVO_RETURN_IF_FAILED(ddx.Xfer(destination), SourcePath, fn);
        ULVO_RETURN_IF_FAILED(PersistUuid(target, ddx), SourcePath, fn);
        ULVO_RETURN_IF_FAILED(ddx.Xfer(level), SourcePath, fn);
        ULVO_RETURN_IF_FAILED(ddx.Xfer(sendPan), SourcePath, fn);
        ULVO_RETURN_IF_FAILED(ddx.Xfer(enabled), SourcePath, fn);
        ULVO_RETURN_IF_FAILED(ddx.Xfer(sourcePoint), SourcePath, fn);
        auto& send = AddSend(destination, target);
        send.level->SetValue(level, false);
        send.pan->SetValue(sendPan, false);
        send.enabled->SetValue(enabled, false);
        send.sourcePoint = sourcePoint;
    }
    return pz::Result_Success;
}

pz::Result AudioTrackSource::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
        return pz::Result_Error;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(MixerSource::GetPersistObject()), "Source/Engine/Source/MixerSource",
                          "pryx::AudioTrackSource::Persist");
    return pz::Result_Success;
}
} // namespace pryx
