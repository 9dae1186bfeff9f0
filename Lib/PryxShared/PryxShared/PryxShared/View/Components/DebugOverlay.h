#pragma once

// The process-wide "Show UI Debug Overlay" flag: while it is set every program component draws its
// outline, diagonals and class name over its children. Message thread only.
namespace pz::View::DebugOverlay
{
bool IsShown();
// Repaints every window on the desktop when the flag changes.
void SetShown(bool shown);
} // namespace pz::View::DebugOverlay
