#pragma once

// The editing-tool mouse cursors: built-in 32 x 32 pictures with their hot spots. The shared look
// and feel caches the cursors it makes from them. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string_view>

namespace pz::View::Presentation
{
enum CursorKind : int32_t
{
    Pencil = 1,
    Brush = 2,
    Zoom = 3,
    LinePointer = 4,
    Scissors = 6,
    Eraser = 7,
    Hand = 8,
};

namespace Cursors
{
// The SVG text of a kind's picture; empty for kinds drawn as the normal arrow.
std::string_view GetPicture(int32_t kind);
// The hot spot of a kind's picture of the given size.
juce::Point<int> GetHotSpot(int32_t kind, int width, int height);
// A cursor made from the kind's picture (through the image cache), or the normal arrow.
juce::MouseCursor Make(int32_t kind);
} // namespace Cursors
} // namespace pz::View::Presentation
