#pragma once

// The audio clip editor, docked at the bottom of the project views.
#include "View/AppViewTypeIds.h"
#include "View/Inspector/InspectorFrame.h"

namespace pryx::View
{
class AudioClipEditorFrame final : public InspectorFrame<AudioClipEditorAppViewTypeId>
{
public:
    AudioClipEditorFrame() : InspectorFrame("Audio Clip Editor", BottomEditorAnswers("Audio Clip", 1)) {}
};
} // namespace pryx::View
