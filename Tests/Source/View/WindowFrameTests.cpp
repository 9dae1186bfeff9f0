// The main window's own frame: what lies under a point, how a resize zone moves the bounds, the
// size limits on a display, the first-start bounds and the window title.
#include "View/WindowFrame.h"

#include <gtest/gtest.h>

namespace pryx::test::window_frame
{
using namespace View::WindowFrame;

struct HitCase
{
    const char* what;
    juce::Point<int> point;
    FrameState state;
    int titleBarArea;
    int expected;
};

TEST(WindowFrame, WindowControlAtAPointOfAn800By600Window)
{
    const FrameState normal;
    const FrameState fullScreen { true, true, false };
    const FrameState kiosk { true, false, true };
    const FrameState classic { false, false, false };
    const HitCase cases[] = {
        { "top-left corner", { 0, 0 }, normal, AreaLogo, SizeTopLeft },
        { "top-left, last pixel", { 5, 5 }, normal, AreaLogo, SizeTopLeft },
        { "just inside the zones", { 6, 6 }, normal, AreaLogo, Client },
        { "top edge", { 400, 5 }, normal, AreaCaption, SizeTop },
        { "top-right corner", { 794, 0 }, normal, AreaClose, SizeTopRight },
        { "left of the right zone", { 793, 10 }, normal, AreaClose, CloseButton },
        { "bottom-left corner", { 2, 594 }, normal, AreaNone, SizeBottomLeft },
        { "bottom-right corner", { 799, 599 }, normal, AreaNone, SizeBottomRight },
        { "bottom edge", { 400, 597 }, normal, AreaNone, SizeBottom },
        { "left edge", { 0, 300 }, normal, AreaNone, SizeLeft },
        { "right edge", { 796, 300 }, normal, AreaNone, SizeRight },
        { "caption", { 300, 12 }, normal, AreaCaption, Caption },
        { "minimise", { 680, 12 }, normal, AreaMinimise, MinimiseButton },
        { "maximise", { 720, 12 }, normal, AreaMaximise, MaximiseButton },
        { "close", { 770, 12 }, normal, AreaClose, CloseButton },
        { "logo is client", { 10, 12 }, normal, AreaLogo, Client },
        { "menu or bell is client", { 60, 12 }, normal, AreaNone, Client },
        { "full screen has no zones", { 0, 0 }, fullScreen, AreaCaption, Caption },
        { "full screen close", { 799, 0 }, fullScreen, AreaClose, CloseButton },
        { "kiosk has no zones", { 0, 300 }, kiosk, AreaNone, Client },
        { "classic frame leaves it all", { 0, 0 }, classic, AreaCaption, Client },
        { "classic frame close", { 770, 12 }, classic, AreaClose, Client },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowControlAt({ 800, 600 }, c.point, c.state, c.titleBarArea), c.expected) << c.what;
}

TEST(WindowFrame, ResizeZonesMoveOnlyTheirEdges)
{
    const juce::Rectangle<int> start(100, 50, 800, 600);
    const juce::Point<int> delta(-20, 30);
    const struct
    {
        int zone;
        juce::Rectangle<int> expected;
    } cases[] = {
        { SizeTop, { 100, 80, 800, 570 } },
        { SizeBottom, { 100, 50, 800, 630 } },
        { SizeLeft, { 80, 50, 820, 600 } },
        { SizeRight, { 100, 50, 780, 600 } },
        { SizeTopLeft, { 80, 80, 820, 570 } },
        { SizeBottomRight, { 100, 50, 780, 630 } },
        { Caption, start },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResizedBounds(start, c.zone, delta), c.expected) << c.zone;
}

TEST(WindowFrame, SizeLimitsFollowTheDisplayAndRaiseALowMaximum)
{
    const struct
    {
        juce::Rectangle<int> usable;
        int inset;
        double scale;
        int maxWidth, maxHeight;
        SizeLimits expected;
    } cases[] = {
        { { 0, 0, 1920, 1040 }, 0, 1.0, 5000, 5000, { 768, 520, 5000, 5000 } },
        { { 0, 0, 1920, 1040 }, 30, 1.0, 5000, 5000, { 768, 490, 5000, 5000 } },
        { { 1920, 0, 1280, 1000 }, 0, 1.0, 5000, 5000, { 512, 500, 5000, 5000 } },
        { { 0, 0, 1920, 1040 }, 0, 2.0, 5000, 5000, { 384, 260, 5000, 5000 } },
        { { 0, 0, 1920, 1040 }, 0, 1.0, 600, 400, { 768, 520, 768, 520 } },
        { { 0, 0, 1920, 1040 }, 0, 1.0, 700, 900, { 768, 520, 768, 900 } },
    };
    for (const auto& c : cases)
    {
        const auto limits = LimitsFor(c.usable, c.inset, c.scale, c.maxWidth, c.maxHeight);
        EXPECT_EQ(limits.minWidth, c.expected.minWidth) << c.usable.toString();
        EXPECT_EQ(limits.minHeight, c.expected.minHeight) << c.usable.toString();
        EXPECT_EQ(limits.maxWidth, c.expected.maxWidth) << c.usable.toString();
        EXPECT_EQ(limits.maxHeight, c.expected.maxHeight) << c.usable.toString();
    }
}

TEST(WindowFrame, FirstStartFillsTheUsableAreaBelowTheFrame)
{
    EXPECT_EQ(FirstStartBounds({ 0, 0, 1920, 1040 }, 0, 1.0), juce::Rectangle<int>(0, 0, 1920, 1040));
    EXPECT_EQ(FirstStartBounds({ 1920, 24, 1600, 876 }, 20, 1.0), juce::Rectangle<int>(1920, 44, 1600, 856));
}

TEST(WindowFrame, TitleNamesTheProjectAndMarksUnsavedEdits)
{
    const struct
    {
        const char* path;
        bool modified;
        const char* expected;
    } cases[] = {
        { "", false, "Quarlon Ostra" },
        { "", true, "*Quarlon Ostra" },
        { "/songs/My Song.qop", false, "My Song - Quarlon Ostra" },
        { "/songs/My Song.qop", true, "*My Song - Quarlon Ostra" },
        { "/songs/My.Song.qop", false, "My.Song - Quarlon Ostra" },
        { "/songs/NoDot", false, "NoDot - Quarlon Ostra" },
        { "/so.ngs/NoDot", false, "NoDot - Quarlon Ostra" },
        // Saved on Windows: not a path here, split on its own separator.
        { "C:\\Songs\\My.Song.qop", false, "My.Song - Quarlon Ostra" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeTitle("Quarlon Ostra", c.path, c.modified), juce::String(c.expected)) << c.path;
}
} // namespace pryx::test::window_frame
