#pragma once

// The tracks view's controller. The tracks view is not built yet, so there is no strip area: the
// visible strip height is 0 until the view exists.
namespace pryx::View
{
class TracksViewController
{
public:
    TracksViewController() = default;

    // Height in pixels of the tracks view's visible strip area.
    int GetVisibleStripHeight() const noexcept { return 0; }
};
} // namespace pryx::View
