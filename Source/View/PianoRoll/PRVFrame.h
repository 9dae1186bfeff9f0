#pragma once

// The piano roll editor, docked at the bottom of the project views.
#include "View/AppViewTypeIds.h"
#include "View/Inspector/InspectorFrame.h"

namespace pryx::View
{
class PRVFrame final : public InspectorFrame<PianoRollAppViewTypeId>
{
public:
    PRVFrame() : InspectorFrame("Piano Roll", BottomEditorAnswers("Piano Roll", 1)) {}
};
} // namespace pryx::View
