#pragma once

// The strip along the bottom of the main window.
#include "View/AppViewTypeIds.h"
#include "View/StandInView.h"

namespace pryx::View
{
class StatusBar final : public StandInView<StatusBarAppViewTypeId>
{
public:
    static constexpr int kHeight = 24;
    StatusBar()
        : StandInView("Status Bar", { "Status Bar", false, false, pz::View::Docking::DockPosition::Bottom,
                                      { pz::View::Docking::DockPosition::Bottom }, 2, false })
    {
        setSize(800, kHeight);
    }
};
} // namespace pryx::View
