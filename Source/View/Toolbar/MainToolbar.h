#pragma once

// The transport toolbar under the title bar.
#include "View/AppViewTypeIds.h"
#include "View/StandInView.h"

namespace pryx::View
{
class MainToolbar final : public StandInView<MainToolbarAppViewTypeId>
{
public:
    static constexpr int kHeight = 56;
    MainToolbar()
        : StandInView("Main Toolbar", { "Toolbar", false, false, pz::View::Docking::DockPosition::Top,
                                        { pz::View::Docking::DockPosition::Top }, 1, false })
    {
        setSize(800, kHeight);
    }
};
} // namespace pryx::View
