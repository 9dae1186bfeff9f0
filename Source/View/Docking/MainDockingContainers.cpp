#include "View/Docking/MainDockingContainers.h"

#include "Config/IAppConfig.h"
#include "PryxShared/View/Docking/AppViewRegistry.h"

#include "UlvoBasicStream.h"

namespace pryx::View
{
namespace
{
// The persistence context of the global layout; the project layouts use the default of 1.
constexpr int32_t kGlobalLayoutContext = 2;

bool DecodeBase64(const juce::String& text, juce::MemoryBlock& bytes)
{
    // Only the standard padded form is written; anything else is not ours.
    if (text.length() % 4 != 0)
        return false;
    juce::MemoryOutputStream out(bytes, false);
    return juce::Base64::convertFromBase64(out, text);
}
} // namespace

void GlobalViewDockingContainer::SetDefaultLayout(std::vector<DockInfo> infos)
{
    defaults = std::move(infos);
    SetDefaultState(defaults);
}

void GlobalViewDockingContainer::ApplyViewState(const pz::View::Docking::DockingContainerViewState& layout)
{
    if (layout.dockInfos.empty() || defaults.empty())
    {
        DockingContainer::ApplyViewState(layout);
        return;
    }
    pz::View::Docking::DockingContainerViewState filtered;
    filtered.dockInfos = FilterGlobalViewLayout(layout.dockInfos, defaults, [](const juce::Uuid& id) {
        return pz::View::Docking::IsAppViewRegistered(id);
    });
    DockingContainer::ApplyViewState(filtered);
}

std::vector<DockInfo> FilterGlobalViewLayout(const std::vector<DockInfo>& loaded, const std::vector<DockInfo>& defaults,
                                             const std::function<bool(const juce::Uuid&)>& hasView)
{
    std::vector<DockInfo> result;
    result.reserve(defaults.size());
    for (const auto& fallback : defaults)
    {
        if (hasView != nullptr && !hasView(fallback.typeId))
            continue;
        const auto found = std::find_if(loaded.begin(), loaded.end(),
                                        [&](const DockInfo& info) { return info.typeId == fallback.typeId; });
        DockInfo entry = found != loaded.end() ? *found : fallback;
        if (entry.typeId == VirtualMIDIControllerAppViewTypeId::TypeId())
            entry.visible = fallback.visible;
        result.push_back(std::move(entry));
    }
    return result;
}

bool LoadGlobalViewLayout(IAppConfig& config, GlobalViewDockingContainer& container)
{
    const juce::String text(config.GetGlobalViewLayout());
    if (text.isEmpty())
        return false;
    juce::MemoryBlock bytes;
    if (!DecodeBase64(text, bytes) || bytes.isEmpty())
        return false;
    const auto* data = static_cast<const uint8_t*>(bytes.getData());
    pz::UlvoPersist::UlvoMemoryStream stream(std::vector<uint8_t>(data, data + bytes.getSize()));
    pz::UlvoPersist::UlvoPersistDDX ddx(&stream, false, true);
    return container.PersistLayout(ddx, kGlobalLayoutContext) == pz::Result_Success;
}

bool SaveGlobalViewLayout(IAppConfig& config, GlobalViewDockingContainer& container)
{
    pz::UlvoPersist::UlvoMemoryStream stream;
    pz::UlvoPersist::UlvoPersistDDX ddx(&stream, true, true);
    if (container.PersistLayout(ddx, kGlobalLayoutContext) != pz::Result_Success || stream.GetBuffer().empty())
        return false;
    const auto& bytes = stream.GetBuffer();
    config.SetGlobalViewLayout(juce::Base64::toBase64(bytes.data(), bytes.size()).toStdString());
    return true;
}
} // namespace pryx::View
