#pragma once

// The program's one selection controller, owned by the application controller. The selection
// containers come with the selection model; so far it is the place the rest of the program reaches.
#include "PryxShared/Utils/Broadcaster.h"

#include <cstdint>

namespace pryx
{
// One hint per selection kind; a change-scope's end sends 1.
enum ESelectionHint : int32_t
{
    ESelectionHint_Tracks = 1,
    ESelectionHint_Focus = 2,
    ESelectionHint_Clips = 3,
    ESelectionHint_Notes = 4,
    ESelectionHint_InspectorModules = 5,
    ESelectionHint_TimeRanges = 6,
    ESelectionHint_ArrangerSections = 7,
    ESelectionHint_LyricSections = 8,
    ESelectionHint_Kind128 = 9,
};

class SelectionController : public pz::Utils::Broadcaster<ESelectionHint>
{
public:
    SelectionController();
    ~SelectionController() override;

    SelectionController(const SelectionController&) = delete;
    SelectionController& operator=(const SelectionController&) = delete;
};
} // namespace pryx
