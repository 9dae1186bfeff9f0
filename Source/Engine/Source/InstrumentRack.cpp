#include "Engine/Source/InstrumentRack.h"

#include "UlvoPersistDDX.h"

#include <ctime>

namespace pryx
{
namespace
{
// The time the rack's description carries: 16 December 2022, 16:14 local time.
juce::Time IdentityTime()
{
    static const juce::Time time = [] {
        std::tm local {};
        local.tm_year = 2022 - 1900;
        local.tm_mon = 11;
        local.tm_mday = 16;
        local.tm_hour = 16;
        local.tm_min = 14;
        local.tm_isdst = -1;
        return juce::Time(juce::int64(std::mktime(&local)) * 1000);
    }();
    return time;
}

juce::PluginDescription BuiltInDescription()
{
    juce::PluginDescription description;
    InstrumentRack::GetPluginDescription(description);
    return description;
}
} // namespace

InstrumentRack::InstrumentRack(IEngineController& engine, const juce::PluginDescription& description)
    : ProcessorChainRack(engine, description)
{
    SetName(RackName);
}

InstrumentRack::InstrumentRack(IEngineController& engine) : InstrumentRack(engine, BuiltInDescription()) {}

InstrumentRack::InstrumentRack(const InstrumentRack& source) : ProcessorChainRack(source) {}

int InstrumentRack::GetIdentity()
{
    static const int identity = juce::String("Trelmar Instrument Rack").hashCode();
    return identity;
}

bool InstrumentRack::IsInstrumentRackDescription(const juce::PluginDescription& description)
{
    return description.uniqueId == GetIdentity() && description.name == RackName;
}

void InstrumentRack::GetPluginDescription(juce::PluginDescription& description)
{
    description.name = RackName;
    description.descriptiveName = RackName;
    description.pluginFormatName = "BuiltIn";
    description.category = "Rack";
    description.manufacturerName = "Quarlon";
    description.version = "1.0";
    description.fileOrIdentifier = {};
    description.lastFileModTime = IdentityTime();
    description.lastInfoUpdateTime = IdentityTime();
    description.deprecatedUid = GetIdentity();
    description.uniqueId = GetIdentity();
    description.isInstrument = true;
    description.numInputChannels = 0;
    description.numOutputChannels = 2;
    description.hasSharedContainer = false;
    description.hasARAExtension = false;
}

pz::Result InstrumentRack::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
        return pz::Result_NotImpl;
    const pz::Result r = ddx.Xfer(GetChainListPersistObject());
    if (r == pz::Result_Success)
        return r;
    pz::Error::LogResult(r, "InstrumentRack", "pryx::InstrumentRack::Persist", __LINE__);
    return pz::UlvoPersist::KeepGoingOnError ? pz::Result_Success : r;
}
} // namespace pryx
