#pragma once

// The tempo track's inspector; known to the app-view factory, never created by the main window.
#include "View/AppViewTypeIds.h"
#include "View/StandInView.h"

namespace pryx::View::Inspector
{
class TempoTrackInspectorComponent final : public StandInView<TempoInspectorAppViewTypeId>
{
public:
    TempoTrackInspectorComponent()
        : StandInView("Tempo Inspector",
                      { "Tempo", true, true, pz::View::Docking::DockPosition::Right,
                        { pz::View::Docking::DockPosition::Left, pz::View::Docking::DockPosition::Right },
                        1, true })
    {
    }
};
} // namespace pryx::View::Inspector
