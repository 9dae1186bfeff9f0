#include "View/WindowFrame.h"

namespace pryx::View::WindowFrame
{
namespace
{
int ResizeZoneAt(juce::Point<int> size, juce::Point<int> p)
{
    const bool left = p.x < resizeZone;
    const bool right = p.x >= size.x - resizeZone;
    if (p.y < resizeZone)
        return left ? SizeTopLeft : right ? SizeTopRight : SizeTop;
    if (p.y >= size.y - resizeZone)
        return left ? SizeBottomLeft : right ? SizeBottomRight : SizeBottom;
    if (left)
        return SizeLeft;
    if (right)
        return SizeRight;
    return Client;
}
} // namespace

int WindowControlAt(juce::Point<int> windowSize, juce::Point<int> point, FrameState state, int titleBarArea)
{
    if (! state.ownTitleBar)
        return Client;
    if (! state.fullScreen && ! state.kiosk)
        if (const int zone = ResizeZoneAt(windowSize, point); zone != Client)
            return zone;
    switch (titleBarArea)
    {
        case AreaCaption: return Caption;
        case AreaMinimise: return MinimiseButton;
        case AreaMaximise: return MaximiseButton;
        case AreaClose: return CloseButton;
        default: return Client;
    }
}

juce::Rectangle<int> ResizedBounds(juce::Rectangle<int> b, int sizeControl, juce::Point<int> delta)
{
    const bool top = sizeControl == SizeTop || sizeControl == SizeTopLeft || sizeControl == SizeTopRight;
    const bool bottom = sizeControl == SizeBottom || sizeControl == SizeBottomLeft || sizeControl == SizeBottomRight;
    const bool left = sizeControl == SizeLeft || sizeControl == SizeTopLeft || sizeControl == SizeBottomLeft;
    const bool right = sizeControl == SizeRight || sizeControl == SizeTopRight || sizeControl == SizeBottomRight;
    if (top)
        b.setTop(b.getY() + delta.y);
    if (bottom)
        b.setBottom(b.getBottom() + delta.y);
    if (left)
        b.setLeft(b.getX() + delta.x);
    if (right)
        b.setRight(b.getRight() + delta.x);
    return b;
}

SizeLimits LimitsFor(juce::Rectangle<int> usableArea, int frameTopInset, double scale, int maxWidth, int maxHeight)
{
    const double s = scale > 0.0 ? scale : 1.0;
    SizeLimits limits;
    limits.minWidth = juce::roundToInt(usableArea.getWidth() * 0.4 / s);
    limits.minHeight = juce::roundToInt((usableArea.getHeight() * 0.5 - frameTopInset) / s);
    limits.maxWidth = juce::jmax(maxWidth, limits.minWidth);
    limits.maxHeight = juce::jmax(maxHeight, limits.minHeight);
    return limits;
}

juce::Rectangle<int> FirstStartBounds(juce::Rectangle<int> usableArea, int frameTopInset, double scale)
{
    const double s = scale > 0.0 ? scale : 1.0;
    // The usable area's own x, so a second display is filled too.
    return { juce::roundToInt(usableArea.getX() / s), juce::roundToInt((usableArea.getY() + frameTopInset) / s),
             juce::roundToInt(usableArea.getWidth() / s), juce::roundToInt((usableArea.getHeight() - frameTopInset) / s) };
}

juce::String MakeTitle(const juce::String& appTitle, const juce::String& projectPath, bool modified)
{
    juce::String title = appTitle;
    // Paths written on Windows (older projects, other machines) are not absolute here: they are
    // split on their own separator.
    const auto fileName = juce::File::isAbsolutePath(projectPath)
                            ? juce::File(projectPath).getFileName()
                            : projectPath.fromLastOccurrenceOf("\\", false, false);
    const auto name = fileName.containsChar('.') ? fileName.upToLastOccurrenceOf(".", false, false) : fileName;
    if (name.isNotEmpty())
        title = name + " - " + appTitle;
    return modified ? "*" + title : title;
}
} // namespace pryx::View::WindowFrame
