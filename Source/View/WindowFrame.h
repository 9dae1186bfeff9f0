#pragma once

// Geometry of the main window's own frame: which window control lies under a point, the minimum
// size on a display, the first-start bounds and the window title. Pure functions, so the rules are
// checked without a window manager.
#include <juce_gui_basics/juce_gui_basics.h>

namespace pryx::View::WindowFrame
{
// Window controls in the numbering the title bar's hit test and the window share.
enum WindowControl
{
    Client = 0,
    Caption = 1,
    MinimiseButton = 2,
    MaximiseButton = 3,
    CloseButton = 4,
    SizeTop = 5,
    SizeLeft = 6,
    SizeRight = 7,
    SizeBottom = 8,
    SizeTopLeft = 9,
    SizeTopRight = 10,
    SizeBottomLeft = 11,
    SizeBottomRight = 12,
};

// Areas the title bar reports for a point in its own coordinates.
enum TitleBarArea
{
    AreaNone = 0,
    AreaCaption = 1,
    AreaLogo = 2,
    AreaMinimise = 3,
    AreaMaximise = 4,
    AreaClose = 5,
};

inline constexpr int resizeZone = 6;

struct FrameState
{
    bool ownTitleBar = true;
    bool fullScreen = false;
    bool kiosk = false;
};

// point is in window coordinates; titleBarArea is what the title bar reports for that point (AreaNone
// when the point is outside it).
int WindowControlAt(juce::Point<int> windowSize, juce::Point<int> point, FrameState state, int titleBarArea);

// The window bounds after dragging a resize zone by delta from startBounds.
juce::Rectangle<int> ResizedBounds(juce::Rectangle<int> startBounds, int sizeControl, juce::Point<int> delta);

struct SizeLimits
{
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

// Minimum 40 % of the usable width and 50 % of the usable height less the frame's top inset; a
// current maximum below that minimum is raised to it.
SizeLimits LimitsFor(juce::Rectangle<int> usableArea, int frameTopInset, double scale, int maxWidth, int maxHeight);

// The whole usable area of a display, below the frame's top inset.
juce::Rectangle<int> FirstStartBounds(juce::Rectangle<int> usableArea, int frameTopInset, double scale);

// "Quarlon Ostra", "My Song - Quarlon Ostra", "*My Song - Quarlon Ostra" after an unsaved edit.
// projectPath is empty for a project never saved.
juce::String MakeTitle(const juce::String& appTitle, const juce::String& projectPath, bool modified);
} // namespace pryx::View::WindowFrame
