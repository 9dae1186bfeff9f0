#pragma once

#include <cstdint>

namespace pryx
{
// What the main component tells views about changes of the window's layout and project.
enum class EViewChangeHint : int32_t
{
    ProjectClosing = 0,   // sent blocking
    ProjectOpened = 1,    // sent blocking
    SidePanelShown = 2,   // shown or hidden, sent detached
    LyricsPrompterShown = 3,
    ProjectLayoutChanged = 4,
};
} // namespace pryx
