#pragma once

// The arrangement of tracks and clips; fills the middle of the project views.
#include "View/AppViewTypeIds.h"
#include "View/StandInView.h"

namespace pryx::View
{
class TracksView final : public StandInView<TracksViewAppViewTypeId>
{
public:
    TracksView()
        : StandInView("Tracks View", { "Tracks", false, false, pz::View::Docking::DockPosition::Fill,
                                       { pz::View::Docking::DockPosition::Fill }, 4, false })
    {
    }
};
} // namespace pryx::View
