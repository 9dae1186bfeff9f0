#pragma once

// Dock positions and states as stored in dock entries and saved layouts.
#include <cstdint>

namespace pz::View::Docking
{
enum class DockPosition : int32_t
{
    None = 0, // rejected by every dock operation
    Left = 1,
    Top = 2,
    Right = 3,
    Bottom = 4,
    Fill = 5,
};

enum class DockState : int32_t
{
    Expanded = 1,
    Collapsed = 2, // only the title bar shows
};

// What a docking container broadcasts around a change of its entries.
enum class DockingNotificationHint : int32_t
{
    LayoutChanging = 0,
    LayoutChanged = 1,
};

// Thicknesses of the parts of a dockable frame.
inline constexpr int kTitleBarThickness = 40;
inline constexpr int kSplitterThickness = 4;
} // namespace pz::View::Docking
