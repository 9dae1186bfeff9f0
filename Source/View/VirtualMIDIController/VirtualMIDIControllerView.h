#pragma once

// The on-screen MIDI keyboard above the status bar; every start shows it hidden.
#include "View/AppViewTypeIds.h"
#include "View/StandInView.h"

namespace pryx::View
{
class VirtualMIDIControllerView final : public StandInView<VirtualMIDIControllerAppViewTypeId>
{
public:
    VirtualMIDIControllerView()
        : StandInView("Virtual MIDI Controller",
                      { "Virtual MIDI Controller", false, false, pz::View::Docking::DockPosition::Bottom,
                        { pz::View::Docking::DockPosition::Bottom }, 1, false })
    {
        setSize(800, 120);
    }
};
} // namespace pryx::View
