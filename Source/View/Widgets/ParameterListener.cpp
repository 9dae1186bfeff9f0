#include "View/Widgets/ParameterListener.h"

#include "Controller/PryxAccessors.h"
#include "Controller/TrackController.h"

#include <cstdint>

namespace pryx::View
{
size_t UPIDHash::operator()(const UPID& upid) const noexcept
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char* c = upid.displayText.toRawUTF8(); *c != 0; ++c)
    {
        hash ^= static_cast<uint8_t>(*c);
        hash *= 0x100000001b3ull;
    }
    return static_cast<size_t>(hash);
}

ParameterListener::ParameterListener() : parameters(16)
{
    parameters.max_load_factor(1.0f);
}

ParameterListener::ParameterListener(const juce::Uuid& ownerId, const UPID& upid) : ParameterListener()
{
    StartListening(ownerId, upid);
}

ParameterListener::~ParameterListener()
{
    StopListeningToAll();
}

void ParameterListener::StartListening(const std::shared_ptr<IProcessorParameter>& parameter)
{
    if (parameter == nullptr || IsListeningTo(parameter->getUPID()))
        return;
    parameter->addAsyncListener(this);
    parameters.emplace(parameter->getUPID(), parameter);
}

void ParameterListener::StopListening(const std::shared_ptr<IProcessorParameter>& parameter)
{
    if (parameter == nullptr)
        return;
    const auto entry = parameters.find(parameter->getUPID());
    if (entry == parameters.end())
        return;
    // The registered one: a different object under the same id never had this listener.
    entry->second->removeAsyncListener(this);
    parameters.erase(entry);
}

void ParameterListener::StartListening(const juce::Uuid& ownerId, const UPID& upid)
{
    if (!IsListeningTo(upid))
        StartListening(FindParameter(ownerId, upid));
}

void ParameterListener::StopListening(const juce::Uuid&, const UPID& upid)
{
    // The entry is enough: the parameter may have left its owner already.
    const auto entry = parameters.find(upid);
    if (entry == parameters.end())
        return;
    entry->second->removeAsyncListener(this);
    parameters.erase(entry);
}

void ParameterListener::StopListeningToAll()
{
    for (auto& [upid, parameter] : parameters)
        parameter->removeAsyncListener(this);
    parameters.clear();
}

std::shared_ptr<IProcessorParameter> ParameterListener::FindParameter(const juce::Uuid& ownerId, const UPID& upid)
{
    auto* tracks = GetTrackController();
    if (tracks == nullptr)
        return nullptr;
    return ownerId.isNull() ? tracks->GetParameter(upid) : tracks->GetParameter(ownerId, upid);
}
} // namespace pryx::View
