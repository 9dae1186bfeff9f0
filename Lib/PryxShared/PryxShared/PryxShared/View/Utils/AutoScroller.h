#pragma once

// Edge-zone scrolling while something is dragged: a drag near or past an edge of the watched area
// tells the listener to step that way, at most once every 30 ms. Steps are driven by drag events
// (real ones and the desktop's 30 ms drag auto-repeat), so no timer runs per scroller. Message
// thread only.
#include "PryxShared/View/Utils/PryxDragAndDropContainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace pz::View::Utils
{
class AutoScroller
{
public:
    enum Direction : int32_t
    {
        None = 0,
        Left = 1,
        Up = 2,
        Right = 3,
        Down = 4,
    };

    class Listener
    {
    public:
        // Scrollers that still point here see nothing afterwards.
        virtual ~Listener() { masterReference.clear(); }
        virtual void OnAutoScroll(int direction) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE(Listener)
    };

    // Steady-clock nanoseconds; tests swap it to step time by hand.
    using Clock = std::function<int64_t()>;
    static constexpr int64_t StepIntervalNs = 30'000'000;
    static constexpr int DragRepeatIntervalMs = 30;

    AutoScroller();
    virtual ~AutoScroller();

    void SetListener(Listener* newListener) { listener = newListener; }
    void SetClock(Clock newClock);

    void StartAutoScroll();
    void StopAutoScroll();
    // bounds and position in the watched component's coordinates; dragStart is where the drag
    // began, when known. True when the listener was just told to take a step.
    bool UpdateAutoScroll(juce::Rectangle<int> bounds, juce::Point<int> position,
                          std::optional<juce::Point<int>> dragStart);

    // The zone of a position: 0 outside or in the middle, else the edge's direction. Left and right
    // win in the corners.
    static int GetZone(juce::Rectangle<int> bounds, juce::Point<int> position);

    bool IsRunning() const noexcept { return running; }
    int GetDirection() const noexcept { return direction; }

    // Held for one drag: while set, that axis never scrolls.
    bool lockHorizontal = false;
    bool lockVertical = false;

protected:
    virtual void OnAutoScrollStart() {}
    virtual void OnAutoScrollStop() {}
    virtual void OnAutoScrollReset() {}

private:
    void ClearMotion();
    int FindExitDirection(juce::Rectangle<int> bounds, juce::Point<int> position, juce::Point<int> start,
                          bool& giveUp) const;
    bool IsAxisLocked(int dir) const noexcept;

    juce::WeakReference<Listener> listener;
    bool running = false;
    int direction = None;
    juce::Point<int> lastPosition;
    bool hasLastPosition = false;
    int suppressedZone = None;
    juce::Point<int> lastDelta;
    Clock clock;
    int64_t lastStepTime = 0;
};

// Auto-scrolling for a framework viewport: starts with the first real drag inside it (never from
// its scroll bars), follows drag-and-drop operations of the nearest program container anywhere on
// the desktop, and stops on mouse up.
class ViewportAutoScroller : public AutoScroller,
                             public juce::MouseListener,
                             public PryxDragAndDropContainer::Listener
{
public:
    explicit ViewportAutoScroller(juce::Viewport& viewportToServe);
    ~ViewportAutoScroller() override;

    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    void DragOperationStarted(const juce::DragAndDropTarget::SourceDetails&) override;
    void DragOperationEnded(const juce::DragAndDropTarget::SourceDetails&) override;

    // Registers with the nearest ancestor drag-and-drop container when it is a program one; only
    // the nearest counts.
    void RegisterWithNearestContainer();

    bool IsActive() const noexcept { return active; }
    juce::Point<int> GetStartViewPosition() const noexcept { return startViewPosition; }

protected:
    void OnAutoScrollStart() override;

private:
    bool MayStart(const juce::MouseEvent& e) const;
    bool IsPressingScrollBar() const;
    void Unregister();

    bool active = false;
    juce::Viewport* viewport;
    juce::Point<int> startViewPosition;
    PryxDragAndDropContainer* container = nullptr;
    juce::Component::SafePointer<juce::Component> containerComponent;
    bool globalListener = false;
};
} // namespace pz::View::Utils
