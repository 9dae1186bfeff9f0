#include "Engine/Source/RoutingInfo.h"

#include "Engine/Source/PersistStep.h"
#include "Includes/UlvoPersistTools.h"
#include "UlvoPersistLog.h"

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Engine/Source/RoutingInfo";
constexpr const char* PersistFunction = "pryx::RoutingInfo::Persist";

// A Uuid in the persisted text form; a text that is no Uuid is replaced by a fresh random one.
pz::Result XferUuid(juce::Uuid& uuid, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (ddx.IsSaving())
        return PersistUuid(uuid, ddx);
    std::string text;
    const pz::Result r = ddx.Xfer(text);
    if (r != pz::Result_Success)
        return r;
    if (!ParseUuidText(text, uuid))
        uuid = juce::Uuid();
    return pz::Result_Success;
}
} // namespace

// Listeners are called through member pointers: JUCE's callback form keeps a local iterator in
// the list, which GCC 12 reports as a dangling pointer.

RoutingInfo::RoutingInfo(const RoutingInfo& other)
    : pz::UlvoPersist::UlvoPersistObject<RoutingInfo>(other),
      runtimeKey(other.runtimeKey),
      secondaryIndex(other.secondaryIndex),
      outputChannel(other.outputChannel),
      mono(other.mono),
      secondaryId(other.secondaryId)
{
    switch (other.kind)
    {
        case IndexDestination: SetDestinationIndex(other.destinationIndex); break;
        case NameDestination: SetDestinationName(other.destinationName); break;
        default: SetDestinationId(other.destinationId); break;
    }
}

RoutingInfo& RoutingInfo::operator=(const RoutingInfo& other)
{
    if (this == &other)
        return *this;
    switch (other.kind)
    {
        case IndexDestination: SetDestinationIndex(other.destinationIndex); break;
        case NameDestination: SetDestinationName(other.destinationName); break;
        default: SetDestinationId(other.destinationId); break;
    }
    runtimeKey = other.runtimeKey;
    secondaryIndex = other.secondaryIndex;
    secondaryId = other.secondaryId;
    SetOutputChannel(other.outputChannel);
    SetMono(other.mono);
    return *this;
}

const juce::Uuid& RoutingInfo::GetDestinationId() const
{
    static const juce::Uuid none = juce::Uuid::null();
    return kind == IdDestination ? destinationId : none;
}

void RoutingInfo::SetDestinationId(const juce::Uuid& id)
{
    if (id == GetDestinationId())
        return;
    kind = IdDestination;
    destinationId = id;
    destinationName.clear();
    NotifyRoutingChanged();
}

void RoutingInfo::SetDestinationName(const std::string& name)
{
    if (name == GetDestinationName())
        return;
    kind = NameDestination;
    destinationName = name;
    NotifyRoutingChanged();
}

void RoutingInfo::SetDestinationIndex(int index)
{
    if (index == GetDestinationIndex())
        return;
    kind = IndexDestination;
    destinationIndex = index;
    destinationName.clear();
    NotifyRoutingChanged();
}

void RoutingInfo::SetOutputChannel(int channel)
{
    if (channel == outputChannel)
        return;
    outputChannel = channel;
    listeners.call(&Listener::onRoutingOptionChanged, this);
}

void RoutingInfo::SetMono(bool isMono)
{
    if (isMono == mono)
        return;
    mono = isMono;
    listeners.call(&Listener::onRoutingOptionChanged, this);
}

void RoutingInfo::NotifyRoutingChanged()
{
    listeners.call(&Listener::onRoutingChanged, this);
}

pz::Result RoutingInfo::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    pz::Result first = pz::Result_Success;
    const auto step = [&first](pz::Result r, int line) { return StopAfter(r, SourcePath, PersistFunction, line, first); };

    if (version == 1)
    {
        step(XferUuid(secondaryId, ddx), __LINE__);
        return first;
    }
    if (version != 0)
        return pz::Result_Error;

    int32_t storedKind = kind;
    if (step(ddx.Xfer(storedKind), __LINE__))
        return first;
    if (storedKind == IdDestination)
    {
        juce::Uuid id = destinationId;
        if (step(XferUuid(id, ddx), __LINE__))
            return first;
        if (!ddx.IsSaving())
            SetDestinationId(id);
    }
    else if (storedKind == IndexDestination)
    {
        int32_t index = destinationIndex;
        if (step(ddx.Xfer(index), __LINE__))
            return first;
        if (!ddx.IsSaving())
            SetDestinationIndex(index);
    }
    else if (storedKind == NameDestination)
    {
        std::string name = destinationName;
        if (step(ddx.Xfer(name), __LINE__))
            return first;
        if (!ddx.IsSaving())
            SetDestinationName(name);
    }
    if (step(ddx.Xfer(secondaryIndex), __LINE__))
        return first;
    if (step(ddx.Xfer(outputChannel), __LINE__))
        return first;
    step(ddx.Xfer(mono), __LINE__);
    return first;
}
} // namespace pryx
