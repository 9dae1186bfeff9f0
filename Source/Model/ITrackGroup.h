#pragma once

// A track container: the project (the root) or a folder.
#include <juce_core/juce_core.h>

namespace pryx
{
class IPryxTrack;

class ITrackGroup
{
public:
    virtual ~ITrackGroup() = default;
    // A folder answers its own track id; the project answers the null id.
    virtual juce::Uuid GetContainerId() const = 0;
    // The folder itself; the project answers none.
    virtual IPryxTrack* GetContainerTrack() = 0;
};
} // namespace pryx
