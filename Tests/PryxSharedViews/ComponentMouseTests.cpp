// Mouse routing of program components (hooks, nearest ancestor, a taken right-button press) and the
// two hover helpers, driven through the window's peer as the X11 layer drives it.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/PryxComponent.h"
#include "PryxShared/View/Components/PryxHoverable.h"
#include "PryxShared/View/Utils/MouseListener.h"

#include <set>
#include <string>
#include <vector>

namespace pryx::test::component_mouse
{
using gui_test::Pointer;
using gui_test::Pump;

struct Seen
{
    std::string who;
    std::string kind;
    juce::Point<int> at;
    bool operator==(const Seen& o) const { return who == o.who && kind == o.kind && at == o.at; }
};

std::ostream& operator<<(std::ostream& os, const Seen& s)
{
    return os << s.who << " " << s.kind << " " << s.at.toString();
}

// Records every hook call into a shared log and takes the kinds it is told to.
class Recorder : public pz::View::PryxComponentT<juce::Component>
{
public:
    Recorder(std::string n, std::vector<Seen>& l) : who(std::move(n)), log(l) {}

    std::set<std::string> takes;

    bool OnMouseDown(const juce::MouseEvent& e) override { return Note("down", e); }
    bool OnMouseDrag(const juce::MouseEvent& e) override { return Note("drag", e); }
    bool OnMouseUp(const juce::MouseEvent& e) override { return Note("up", e); }
    bool OnMouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails&) override
    {
        return Note("wheel", e);
    }

private:
    bool Note(const std::string& kind, const juce::MouseEvent& e)
    {
        log.push_back({ who, kind, e.getPosition() });
        return takes.count(kind) > 0;
    }

    std::string who;
    std::vector<Seen>& log;
};

// outer (the window, 200 x 150) > middle at (20, 20) > inner at (10, 10) of middle.
class MouseRouting : public testing::Test
{
protected:
    void SetUp() override
    {
        outer.setBounds(10, 10, 200, 150);
        middle.setBounds(20, 20, 160, 110);
        inner.setBounds(10, 10, 100, 60);
        middle.addAndMakeVisible(inner);
        outer.addAndMakeVisible(middle);
        gui_test::ShowOnDesktop(outer);
    }

    std::vector<Seen> log;
    Recorder outer { "outer", log };
    Recorder middle { "middle", log };
    Recorder inner { "inner", log };
    Pointer pointer { outer };
};

TEST_F(MouseRouting, UntakenEventsClimbToTheNearestAncestorInItsCoordinates)
{
    middle.takes = { "down" };
    pointer.Click({ 50, 50 });

    const std::vector<Seen> expected { { "inner", "down", { 20, 20 } },
                                       { "middle", "down", { 30, 30 } },
                                       { "inner", "up", { 20, 20 } },
                                       { "middle", "up", { 30, 30 } },
                                       { "outer", "up", { 50, 50 } } };
    EXPECT_EQ(log, expected);
}

TEST_F(MouseRouting, WheelNobodyTakesReachesTheWindow)
{
    juce::MouseWheelDetails wheel { 0.0f, 0.5f, false, false, false };
    outer.getPeer()->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, { 50, 50 },
                                      juce::Time::currentTimeMillis(), wheel);
    const std::vector<Seen> expected { { "inner", "wheel", { 20, 20 } },
                                       { "middle", "wheel", { 30, 30 } },
                                       { "outer", "wheel", { 50, 50 } } };
    EXPECT_EQ(log, expected);
}

TEST_F(MouseRouting, ATakenRightButtonPressSwallowsItsDragAndUp)
{
    inner.takes = { "down" };
    pointer.Down({ 50, 50 }, juce::ModifierKeys::rightButtonModifier);
    pointer.Drag({ 60, 55 }, juce::ModifierKeys::rightButtonModifier);
    pointer.Up({ 60, 55 });
    EXPECT_EQ(log, (std::vector<Seen> { { "inner", "down", { 20, 20 } } }));

    // The next press is routed again; a taken left press swallows nothing.
    log.clear();
    pointer.Down({ 50, 50 });
    pointer.Drag({ 60, 55 });
    pointer.Up({ 60, 55 });
    const std::vector<Seen> expected { { "inner", "down", { 20, 20 } },   { "inner", "drag", { 30, 25 } },
                                       { "middle", "drag", { 40, 35 } },  { "outer", "drag", { 60, 55 } },
                                       { "inner", "up", { 30, 25 } },     { "middle", "up", { 40, 35 } },
                                       { "outer", "up", { 60, 55 } } };
    EXPECT_EQ(log, expected);
}

TEST_F(MouseRouting, AnUntakenRightButtonPressStillDeliversItsUp)
{
    pointer.Click({ 50, 50 }, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[3], (Seen { "inner", "up", { 20, 20 } }));
    EXPECT_EQ(log[5], (Seen { "outer", "up", { 50, 50 } }));
}

class Hover : public pz::View::Utils::MouseListener
{
public:
    using MouseListener::MouseListener;
    int entered = 0;
    int exited = 0;
    int moved = 0;

protected:
    void MouseEntered() override { ++entered; }
    void MouseExited() override { ++exited; }
    void MouseMoved(const juce::MouseEvent&) override { ++moved; }
};

// The window with a watched area at (20, 20, 100, 80) that has a child at (10, 10, 40, 40).
class HoverTracking : public testing::Test
{
protected:
    void SetUp() override
    {
        window->setBounds(10, 10, 200, 150);
        watched->setBounds(20, 20, 100, 80);
        child.setBounds(10, 10, 40, 40);
        watched->addAndMakeVisible(child);
        window->addAndMakeVisible(*watched);
        gui_test::ShowOnDesktop(*window);
    }

    std::unique_ptr<juce::Component> window = std::make_unique<juce::Component>();
    std::unique_ptr<juce::Component> watched = std::make_unique<juce::Component>();
    juce::Component child;
    Pointer pointer { *window };
};

TEST_F(HoverTracking, StaysHoveredWhileMovingOntoChildrenAndLeavesOnce)
{
    Hover hover(*watched, true);
    pointer.Move({ 5, 5 });
    pointer.Move({ 25, 25 });
    EXPECT_TRUE(hover.IsHovered());
    pointer.Move({ 40, 40 }); // onto the child
    pointer.Move({ 45, 45 });
    pointer.Move({ 25, 25 }); // back onto the watched component
    EXPECT_TRUE(hover.IsHovered());
    EXPECT_EQ(hover.entered, 1);
    EXPECT_EQ(hover.exited, 0);
    EXPECT_GE(hover.moved, 1);

    pointer.Move({ 180, 130 });
    EXPECT_FALSE(hover.IsHovered());
    EXPECT_EQ(hover.exited, 1);
}

TEST_F(HoverTracking, ADeletedComponentReportsNotHoveredOnTheNextTick)
{
    Hover hover(*watched, false);
    pointer.Move({ 25, 25 });
    ASSERT_TRUE(hover.IsHovered());
    watched->removeChildComponent(&child);
    watched.reset();
    EXPECT_TRUE(gui_test::PumpUntil([&] { return !hover.IsHovered(); }, 1000));
    EXPECT_EQ(hover.exited, 1);
}

TEST_F(HoverTracking, HoverableCallsEachCallbackOncePerCrossing)
{
    pz::View::Components::PryxHoverable hoverable(*watched);
    int enters = 0, exits = 0;
    hoverable.onEnter = [&] { ++enters; };
    hoverable.onExit = [&] { ++exits; };

    pointer.Move({ 25, 25 });
    // A second enter without an exit in between changes nothing.
    hoverable.mouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                          0.0f, 0.0f, watched.get(), watched.get(), juce::Time(), {}, juce::Time(), 1,
                                          false));
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(hoverable.IsHovered());
    pointer.Move({ 180, 130 });
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(hoverable.IsHovered());
    watched->removeMouseListener(&hoverable);
}
} // namespace pryx::test::component_mouse
