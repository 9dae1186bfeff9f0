#include "PryxShared/View/Utils/AutoScroller.h"

#include <algorithm>
#include <chrono>

namespace pz::View::Utils
{
namespace
{
int64_t SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int Sign(int v) { return (v > 0) - (v < 0); }

// An edge crossed on the way from start to position along one axis.
struct Crossing
{
    int direction = AutoScroller::None;
    int overshoot = 0;
};

Crossing FindCrossing(int low, int high, int position, int start, int lowDirection, int highDirection)
{
    const auto from = std::min(position, start);
    const auto to = std::max(position, start);
    if (low >= from && low < to)
        return { lowDirection, low - position };
    if (high >= from && high < to)
        return { highDirection, position - high };
    return {};
}
} // namespace

AutoScroller::AutoScroller() : clock(&SteadyNow), lastStepTime(SteadyNow()) {}

AutoScroller::~AutoScroller() = default;

void AutoScroller::SetClock(Clock newClock)
{
    clock = newClock ? std::move(newClock) : Clock(&SteadyNow);
    lastStepTime = clock();
}

void AutoScroller::ClearMotion()
{
    direction = None;
    suppressedZone = None;
    hasLastPosition = false;
    lastPosition = {};
    lastDelta = {};
    lastStepTime = clock();
}

void AutoScroller::StartAutoScroll()
{
    OnAutoScrollReset();
    ClearMotion();
    OnAutoScrollStart();
    // The desktop restarts its repeat timer only when the interval changes.
    juce::Desktop::getInstance().beginDragAutoRepeat(DragRepeatIntervalMs);
    running = true;
}

void AutoScroller::StopAutoScroll()
{
    juce::Desktop::getInstance().beginDragAutoRepeat(0);
    OnAutoScrollStop();
    OnAutoScrollReset();
    running = false;
    ClearMotion();
}

int AutoScroller::GetZone(juce::Rectangle<int> bounds, juce::Point<int> position)
{
    if (!bounds.contains(position))
        return None;
    const int w = bounds.getWidth();
    const int h = bounds.getHeight();
    const int zoneW = std::min(30, static_cast<int>(w * 0.05));
    const int zoneH = std::min(30, static_cast<int>(h * 0.05));
    const int x = position.x - bounds.getX();
    const int y = position.y - bounds.getY();
    if (x < zoneW)
        return Left;
    if (x >= w - zoneW)
        return Right;
    if (y < zoneH)
        return Up;
    if (y >= h - zoneH)
        return Down;
    return None;
}

bool AutoScroller::IsAxisLocked(int dir) const noexcept
{
    return (dir == Left || dir == Right) ? lockHorizontal : lockVertical;
}

int AutoScroller::FindExitDirection(juce::Rectangle<int> bounds, juce::Point<int> position, juce::Point<int> start,
                                    bool& giveUp) const
{
    if (direction != None && !IsAxisLocked(direction))
        return direction;

    auto horizontal = FindCrossing(bounds.getX(), bounds.getRight(), position.x, start.x, Left, Right);
    auto vertical = FindCrossing(bounds.getY(), bounds.getBottom(), position.y, start.y, Up, Down);
    if (lockHorizontal)
        horizontal = {};
    if (lockVertical)
        vertical = {};

    if (horizontal.direction == None)
        return vertical.direction;
    if (vertical.direction == None)
        return horizontal.direction;
    if (horizontal.overshoot < 0 || vertical.overshoot < 0)
    {
        giveUp = true;
        return None;
    }
    if (vertical.overshoot > horizontal.overshoot)
        return vertical.direction;
    if (horizontal.overshoot > vertical.overshoot)
        return horizontal.direction;
    return direction;
}

bool AutoScroller::UpdateAutoScroll(juce::Rectangle<int> bounds, juce::Point<int> position,
                                    std::optional<juce::Point<int>> dragStart)
{
    int zone = GetZone(bounds, position);
    juce::Point<int> delta;
    bool released = false;

    if (hasLastPosition)
    {
        delta = { Sign(position.x - lastPosition.x), Sign(position.y - lastPosition.y) };
        // Moving away from an edge inside its zone holds the zone back; moving toward it again
        // releases it.
        const auto intent = [&](int which, int away, bool locked, int toward) {
            if (away == 1 || locked)
                suppressedZone = which;
            else if (suppressedZone == which && toward == -1)
            {
                suppressedZone = None;
                released = true;
            }
        };
        switch (zone)
        {
            case Left: intent(Left, delta.x, lockHorizontal, delta.x); break;
            case Right: intent(Right, -delta.x, lockHorizontal, -delta.x); break;
            case Up: intent(Up, delta.y, lockVertical, delta.y); break;
            case Down: intent(Down, -delta.y, lockVertical, -delta.y); break;
            default: break;
        }
        if (!released && zone != None && suppressedZone == zone)
            zone = None;
    }

    int result = zone;
    if (zone == None && dragStart.has_value() && bounds.contains(*dragStart) && !bounds.contains(position))
    {
        bool giveUp = false;
        result = FindExitDirection(bounds, position, *dragStart, giveUp);
        if (giveUp)
            return false;
    }

    bool stepped = false;
    const auto now = clock();
    if (result != None)
    {
        if (result != direction)
            lastStepTime = now; // a new direction waits one full period
        else if (now - lastStepTime >= StepIntervalNs)
        {
            lastStepTime = now;
            if (auto* target = listener.get())
            {
                target->OnAutoScroll(result);
                stepped = true;
            }
        }
    }

    direction = result;
    if (hasLastPosition)
        lastDelta = delta;
    hasLastPosition = true;
    lastPosition = position;
    return stepped;
}

//==============================================================================
ViewportAutoScroller::ViewportAutoScroller(juce::Viewport& viewportToServe) : viewport(&viewportToServe) {}

ViewportAutoScroller::~ViewportAutoScroller()
{
    if (active)
        StopAutoScroll();
    Unregister();
}

void ViewportAutoScroller::OnAutoScrollStart()
{
    startViewPosition = viewport->getViewPosition();
}

bool ViewportAutoScroller::IsPressingScrollBar() const
{
    auto& horizontal = viewport->getHorizontalScrollBar();
    auto& vertical = viewport->getVerticalScrollBar();
    const auto isBar = [&](juce::Component* c) {
        return c != nullptr
               && (c == &horizontal || c == &vertical || horizontal.isParentOf(c) || vertical.isParentOf(c));
    };
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.isDragging() && isBar(source.getComponentUnderMouse()))
            return true;
    return false;
}

bool ViewportAutoScroller::MayStart(const juce::MouseEvent& e) const
{
    if (!e.mouseWasDraggedSinceMouseDown())
        return false;
    if (e.eventComponent != nullptr && e.eventComponent->getViewportIgnoreDragFlag())
        return false;
    const auto isBar = [&](juce::Component* c) {
        auto& h = viewport->getHorizontalScrollBar();
        auto& v = viewport->getVerticalScrollBar();
        return c == &h || c == &v || h.isParentOf(c) || v.isParentOf(c);
    };
    return !isBar(e.eventComponent) && !IsPressingScrollBar();
}

void ViewportAutoScroller::mouseDrag(const juce::MouseEvent& e)
{
    if (!active)
    {
        if (MayStart(e))
        {
            active = true;
            StartAutoScroll();
        }
        return;
    }
    const auto local = e.getEventRelativeTo(viewport);
    UpdateAutoScroll(viewport->getLocalBounds(), local.getPosition(), local.getMouseDownPosition());
}

void ViewportAutoScroller::mouseUp(const juce::MouseEvent&)
{
    if (active)
    {
        StopAutoScroll();
        active = false;
    }
    lockHorizontal = false;
    lockVertical = false;
}

void ViewportAutoScroller::DragOperationStarted(const juce::DragAndDropTarget::SourceDetails&)
{
    if (!globalListener)
    {
        juce::Desktop::getInstance().addGlobalMouseListener(this);
        globalListener = true;
    }
}

void ViewportAutoScroller::DragOperationEnded(const juce::DragAndDropTarget::SourceDetails&)
{
    if (globalListener)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
        globalListener = false;
    }
}

void ViewportAutoScroller::RegisterWithNearestContainer()
{
    auto* nearest = juce::DragAndDropContainer::findParentDragContainerFor(viewport);
    auto* programContainer = dynamic_cast<PryxDragAndDropContainer*>(nearest);
    if (programContainer == container && containerComponent != nullptr)
        return;
    Unregister();
    if (programContainer == nullptr)
        return;
    container = programContainer;
    containerComponent = dynamic_cast<juce::Component*>(programContainer);
    container->AddDragAndDropListener(this);
}

void ViewportAutoScroller::Unregister()
{
    if (globalListener)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
        globalListener = false;
    }
    if (container != nullptr && containerComponent != nullptr)
        container->RemoveDragAndDropListener(this);
    container = nullptr;
    containerComponent = nullptr;
}
} // namespace pz::View::Utils
