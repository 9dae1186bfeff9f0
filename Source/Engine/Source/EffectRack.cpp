#include "Engine/Source/EffectRack.h"

#include "UlvoPersistDDX.h"

namespace pryx
{
EffectRack::EffectRack(IEngineController& engine, const juce::PluginDescription& description)
    : ProcessorChainRack(engine, description)
{
    SetName(RackName);
}

EffectRack::EffectRack(const EffectRack& source) : ProcessorChainRack(source) {}

int EffectRack::GetIdentity()
{
    static const int identity = juce::String("Trelmar Effect Rack").hashCode();
    return identity;
}

bool EffectRack::IsEffectRackDescription(const juce::PluginDescription& description)
{
    return description.uniqueId == GetIdentity() && description.name == RackName;
}

pz::Result EffectRack::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
        return pz::Result_NotImpl;
    const pz::Result r = ddx.Xfer(GetChainListPersistObject());
    if (r == pz::Result_Success)
        return r;
    pz::Error::LogResult(r, "EffectRack", "pryx::EffectRack::Persist", __LINE__);
    return pz::UlvoPersist::KeepGoingOnError ? pz::Result_Success : r;
}
} // namespace pryx
