#pragma once

// Track queries and edits over the current project. The project model is not built yet, so the
// controller holds only its place and its owner.
namespace pryx
{
class PryxController;

class TrackController
{
public:
    explicit TrackController(PryxController& owner);
    ~TrackController();

    TrackController(const TrackController&) = delete;
    TrackController& operator=(const TrackController&) = delete;

private:
    PryxController& owner;
};
} // namespace pryx
