#pragma once

// The program's look and feel: the shared one, with the program's own additions as its views
// arrive.
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

namespace pryx::View::Presentation
{
class PryxLookAndFeel : public pz::View::Presentation::PryxSharedLookAndFeel
{
public:
    PryxLookAndFeel() = default;
};
} // namespace pryx::View::Presentation
