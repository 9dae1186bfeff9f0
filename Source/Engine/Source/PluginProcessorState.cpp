// The "plug" chunk of the hosted plug-in processor: the "dspp" chunk, the plug-in's identity and
// its own state bytes. A plug-in that cannot be loaded keeps identity and bytes, so a later save
// writes them back unchanged.
#include "Engine/Source/PluginProcessor.h"

#include "Engine/Source/PersistStep.h"
#include "PryxShared/Utils/Result.h"

#include <limits>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Engine/Source/PluginProcessorState.cpp";
constexpr const char* PersistName = "pryx::PluginProcessor::Persist";
} // namespace

pz::Result PluginProcessor::PluginPersist::OnPersistBegin(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (!ddx.IsSaving())
        owner.loadingFromProject = true;
    return pz::Result_Success;
}

pz::Result PluginProcessor::PluginPersist::OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    owner.loadingFromProject = false;
    if (!ddx.IsSaving() && owner.instance != nullptr)
        owner.RestoreParameterMappings();
    return pz::Result_Success;
}

pz::Result PluginProcessor::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    pz::Result result = pz::Result_Success;
    auto failed = [&result](pz::Result r, int line) { return StopAfter(r, SourcePath, PersistName, line, result); };
    if (version != 0)
        return pz::Result_NotImpl;

    if (failed(ddx.Xfer(GetDSPPersistObject()), __LINE__))
        return result;
    int32_t uniqueId = pluginUniqueId;
    if (failed(ddx.Xfer(uniqueId), __LINE__))
        return result;
    std::string format = formatName;
    if (failed(ddx.Xfer(format), __LINE__))
        return result;
    if (format == "Quarlon")
        format = "BuiltIn";
    std::string pluginName = ddx.IsSaving() && GetDescription().name.isNotEmpty() ? GetDescription().name.toStdString()
                                                                                   : GetName();
    if (failed(ddx.Xfer(pluginName), __LINE__))
        return result;

    if (ddx.IsSaving())
    {
        juce::MemoryBlock state;
        if (instance != nullptr)
            instance->getStateInformation(state);
        else
            state = savedState;
        int64_t size = int64_t(state.getSize());
        if (failed(ddx.Xfer(size), __LINE__))
            return result;
        if (size > 0 && failed(ddx.Xfer(uint64_t(size), state.getData()), __LINE__))
            return result;
        return result;
    }

    if (pluginName.empty())
        pluginName = GetName();
    pluginUniqueId = uniqueId;
    formatName = format;
    LoadSavedPlugin(uniqueId, pluginName, format);

    int64_t size = 0;
    if (failed(ddx.Xfer(size), __LINE__))
        return result;
    // A size the stream cannot hold is a damaged chunk: refuse it before allocating.
    if (size < 0 || size > int64_t(std::numeric_limits<int32_t>::max())
        || (size > 0 && !pz::UlvoPersist::CountFits(ddx.GetStream(), size, 1)))
    {
        failed(pz::Result_OutOfRange, __LINE__);
        return pz::Result_OutOfRange;
    }
    juce::MemoryBlock state(size_t(size), false);
    if (size > 0 && failed(ddx.Xfer(uint64_t(size), state.getData()), __LINE__))
        return result;
    if (instance != nullptr)
        instance->setStateInformation(state.getData(), int(size));
    else
        savedState = std::move(state);
    return result;
}

bool PluginProcessor::LoadSavedPlugin(int uniqueId, std::string pluginName, std::string format)
{
    juce::PluginDescription found = GetDescription();
    bool matched = false;
    if (const auto* known = GetKnownPlugins())
        for (const auto& description : known->getTypes())
        {
            const bool same = description.uniqueId == uniqueId
                && (format == "Unknown" || description.pluginFormatName.toStdString() == format);
            if (!same)
                continue;
            found = description;
            matched = true;
            if (description.name.toStdString() == pluginName)
                break;
        }
    const auto& observer = GetLoadObserver();
    if (matched && (!observer.shouldLoad || observer.shouldLoad(found)))
    {
        if (LoadPlugin(found, false))
            return true;
        if (observer.loadFailed)
            observer.loadFailed(found);
    }

    // Missing: the description keeps the saved identity, so saving writes it back.
    found.name = pluginName;
    found.uniqueId = uniqueId;
    found.pluginFormatName = format;
    SetDescription(found);
    pluginUniqueId = uniqueId;
    formatName = format;
    SetName(pluginName);
    return false;
}

void PluginProcessor::RestoreParameterMappings()
{
    std::vector<int> indices;
    const auto list = GetMappedParameters();
    for (const auto& entry : list)
    {
        const int index = FindPluginParameterIndex(entry.key);
        auto* parameter = index >= 0 ? FindPluginParameter(entry.key) : nullptr;
        if (parameter == nullptr || parameter->getName(64).isEmpty())
        {
            MapDefaultParameters(false);
            AttachAutomation();
            return;
        }
        indices.push_back(index);
    }
    for (size_t i = 0; i < list.size(); ++i)
        MapToInternalParameter(list[i], indices[i], false);
    AttachAutomation();
}

} // namespace pryx
