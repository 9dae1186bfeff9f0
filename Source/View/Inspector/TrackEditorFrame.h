#pragma once

// The track's plug-in rack, docked at the bottom of the project views.
#include "View/AppViewTypeIds.h"
#include "View/Inspector/InspectorFrame.h"

namespace pryx::View
{
class TrackEditorFrame final : public InspectorFrame<TrackEditorAppViewTypeId>
{
public:
    TrackEditorFrame() : InspectorFrame("Track Editor", BottomEditorAnswers("Track Plugins", 1)) {}
};
} // namespace pryx::View
