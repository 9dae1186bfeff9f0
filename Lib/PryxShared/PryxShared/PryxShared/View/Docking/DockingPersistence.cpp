#include "PryxShared/View/Docking/DockingPersistence.h"

#include "PryxShared/View/Docking/AppViewRegistry.h"
#include "PryxShared/View/Docking/DockingContainer.h"

#include "UlvoPersistLog.h"

#include <limits>

namespace pz::View::Docking
{
namespace
{
constexpr const char* SourcePath = "View/Docking/DockingContainer";
constexpr const char* PersistName = "pz::View::Docking::DockingContainer::persistViewState";
} // namespace

pz::Result ExchangeDockingLayout(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx,
                                 DockingContainerViewState& layout)
{
    if (version != DockingLayoutVersion)
    {
        pz::Error::LogResult(pz::Result_Error, SourcePath, PersistName, __LINE__);
        return pz::Result_Error;
    }

    auto& list = layout.dockInfos;
    if (ddx.IsSaving() && list.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    {
        pz::Error::LogResult(pz::Result_Param, SourcePath, PersistName, __LINE__);
        return pz::Result_Param;
    }
    int32_t count = ddx.IsSaving() ? static_cast<int32_t>(list.size()) : 0;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(count), SourcePath, PersistName);

    if (!ddx.IsSaving())
    {
        if (!pz::UlvoPersist::CountFits(ddx.GetStream(), count, DockingContainerViewState::DockInfo::MinimumChunkSize))
        {
            pz::Error::LogResult(pz::Result_BadRead, SourcePath, PersistName, __LINE__);
            return pz::Result_BadRead;
        }
        list.clear();
        list.resize(static_cast<size_t>(count));
    }
    for (auto& info : list)
        ULVO_RETURN_IF_FAILED(ddx.Xfer(info), SourcePath, PersistName);
    return pz::Result_Success;
}

void DockingContainer::CaptureViewState(DockingContainerViewState& layout)
{
    layout.dockInfos.clear();
    for (const auto& entry : GetEntries())
    {
        if (entry.component == nullptr || !IsAppViewRegistered(entry.typeId))
            continue;
        const bool visible = entry.frame != nullptr && entry.frame->isVisible();
        layout.dockInfos.emplace_back(entry.typeId, static_cast<int32_t>(entry.position),
                                      static_cast<int32_t>(entry.state), visible, entry.component->getBounds());
    }
}

void DockingContainer::ApplyViewState(const DockingContainerViewState& layout)
{
    const auto& infos = layout.dockInfos.empty() ? defaultState : layout.dockInfos;
    if (infos.empty())
        return;
    ClearEntries();
    for (const auto& info : infos)
    {
        // A registered view that no shared pointer owns cannot share ownership with its entry.
        const auto registered = GetAppView(info.typeId);
        const auto owned = registered != nullptr ? registered->weak_from_this().lock() : nullptr;
        auto* view = dynamic_cast<juce::Component*>(owned.get());
        if (view == nullptr)
            continue;
        auto state = static_cast<DockState>(info.state);
        if (state != DockState::Expanded && state != DockState::Collapsed)
            state = DockState::Expanded;
        if (state == DockState::Collapsed && !owned->CanCollapse())
            state = DockState::Expanded;
        auto position = static_cast<DockPosition>(info.position);
        if (!owned->CanDockAt(position))
            position = owned->GetDefaultDockPosition();

        auto& entry = InsertEntry(MakeEntry(*view, position, state, info.width, info.height));
        // The saved size comes back; the view keeps its own place in its frame.
        if (info.width > 0 || info.height > 0)
            view->setBounds(view->getX(), view->getY(), info.width, info.height);
        if (state == DockState::Collapsed)
            entry.frame->Collapse();
        entry.frame->setVisible(info.visible);
        addChildComponent(*entry.frame);
    }
    RunLayout();
}

pz::Result DockingContainer::persistViewState(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx,
                                              DockingContainerViewState& layout)
{
    return ExchangeDockingLayout(version, ddx, layout);
}

pz::Result DockingContainer::PersistLayout(pz::UlvoPersist::UlvoPersistDDX& ddx, int32_t context)
{
    const int32_t previous = persistContext;
    persistContext = context;
    const pz::Result r = ddx.Xfer(layoutPersist);
    if (r == pz::Result_Success && !ddx.IsSaving())
        layoutPersist.ApplyPersistedViewState();
    layoutPersist.ReleasePersistedViewState();
    persistContext = previous;
    return r;
}
} // namespace pz::View::Docking
