#pragma once

// The lyrics prompter, docked at the bottom of the project views.
#include "View/AppViewTypeIds.h"
#include "View/Inspector/InspectorFrame.h"

namespace pryx::View
{
class LyricsPrompterFrame final : public InspectorFrame<LyricsPrompterAppViewTypeId>
{
public:
    LyricsPrompterFrame() : InspectorFrame("Lyrics Prompter", BottomEditorAnswers("Lyrics", 1)) {}
};
} // namespace pryx::View
