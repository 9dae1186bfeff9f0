#pragma once

// The two docking containers of the main window: the global one holds the program's own views
// (title bar, toolbar, status bar, virtual MIDI controller) around the project view container,
// which holds the project views (side panel, tracks view, bottom editors). The global layout is
// kept in the settings as "GlobalViewLayout", so it survives a restart.
#include "PryxShared/View/Docking/AppView.h"
#include "PryxShared/View/Docking/DockingContainer.h"
#include "View/AppViewTypeIds.h"

#include <functional>

namespace pryx
{
class IAppConfig;
}

namespace pryx::View
{
using DockInfo = pz::View::Docking::DockingContainerViewState::DockInfo;

class GlobalViewDockingContainer final : public pz::View::Docking::DockingContainer
{
public:
    void SetDefaultLayout(std::vector<DockInfo> infos);
    const std::vector<DockInfo>& GetDefaultLayout() const noexcept { return defaults; }

    // A loaded layout is filtered against the default one before it is applied.
    void ApplyViewState(const pz::View::Docking::DockingContainerViewState& layout) override;

private:
    std::vector<DockInfo> defaults;
};

class ProjectViewDockingContainer final : public pz::View::Docking::DockingContainer,
                                          public pz::View::Docking::AppView<ProjectViewContainerAppViewTypeId>
{
public:
    static constexpr int kEdgeMargin = 4;

    juce::String GetTitle() const override { return {}; }
    bool HasTitleBar() const override { return false; }
    bool IsResizable() const override { return false; }
    pz::View::Docking::DockPosition GetDefaultDockPosition() const override
    {
        return pz::View::Docking::DockPosition::Fill;
    }
    bool CanDockAt(pz::View::Docking::DockPosition p) const override
    {
        return p == pz::View::Docking::DockPosition::Fill;
    }
    int32_t GetDockOrder(pz::View::Docking::DockPosition) const override { return 2; }
    bool CanCollapse() const override { return false; }
    bool CanClose() override { return false; }
};

// The layout the global container applies for a loaded one: the default entries in their order,
// each replaced by the loaded entry with its type id when there is one, kept only when hasView says
// the view exists. The virtual MIDI controller keeps its default visibility, so it starts hidden.
std::vector<DockInfo> FilterGlobalViewLayout(const std::vector<DockInfo>& loaded, const std::vector<DockInfo>& defaults,
                                             const std::function<bool(const juce::Uuid&)>& hasView);

// Reads "GlobalViewLayout" into the container. False, with the default layout kept and the setting
// untouched, when the text is empty, not Base64 or its stream does not read.
bool LoadGlobalViewLayout(IAppConfig& config, GlobalViewDockingContainer& container);
// Stores the container's layout as Base64 under "GlobalViewLayout"; a failed capture leaves the
// setting as it was.
bool SaveGlobalViewLayout(IAppConfig& config, GlobalViewDockingContainer& container);
} // namespace pryx::View
