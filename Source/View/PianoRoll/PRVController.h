#pragma once

// The piano-roll controller. The piano roll is not built yet: the controller keeps only its own
// persisted view state and the close step the view controller calls.
#include "View/ViewStates.h"

namespace pryx::View
{
class PRVController
{
public:
    PRVController() = default;

    // Lets go of its track and of the controllers it listens to; it listens to none yet.
    void Close() { closed = true; }
    bool IsClosed() const noexcept { return closed; }

    // The piano roll's edit state; -1 while it edits nothing (always, until the piano roll exists).
    int GetStateValue() const noexcept { return -1; }

    // The pending state when it passes its test, otherwise the default.
    void ApplyViewState() { viewState.ApplyPendingOrDefault(); }
    PianoRollViewControllerState& GetViewState() noexcept { return viewState; }

private:
    PianoRollViewControllerState viewState;
    bool closed = false;
};
} // namespace pryx::View
