#include "PryxShared/View/Docking/DockingPersistence.h"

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
} // namespace pz::View::Docking
