// Synchronised viewports scroll together per axis; the program viewport reports position changes
// and presses on its horizontal scroll bar, and routes pinch gestures by their modifier keys.
#include "GuiTestSupport.h"

#include "PryxShared/Utils/Listener.h"
#include "PryxShared/View/Components/Viewport.h"

#include <array>
#include <vector>

namespace pryx::test::viewports
{
using Hint = pz::View::Components::EViewportNotificationHint;
using ProgramViewport = pz::View::Components::Viewport<juce::Component, 0>;
using Peer = pz::View::Components::SyncedViewportPeer;

class HintLog : public pz::Utils::Listener<Hint>
{
public:
    explicit HintLog(ProgramViewport& v) : viewport(v) { StartListening(&viewport); }
    ~HintLog() override { StopListening(&viewport); }
    std::vector<Hint> hints;

protected:
    void onNotification(const pz::Utils::Notification<Hint>& n) override { hints.push_back(n.hint); }

private:
    ProgramViewport& viewport;
};

// A viewport of 100 x 100 over 1000 x 1000 of content.
struct Scrolled
{
    ProgramViewport viewport;
    juce::Component content;
    Scrolled()
    {
        content.setSize(1000, 1000);
        viewport.setViewedComponent(&content, false);
        viewport.setSize(100, 100);
    }
    juce::Point<int> Position() const { return viewport.getViewPosition(); }
};

class SyncedViewports : public gui_test::SharedLookAndFeelTest
{
};

TEST_F(SyncedViewports, LinkedAxesFollowAndOthersStay)
{
    std::array<Scrolled, 3> v;
    auto& [ruler, strips, headers] = v;
    Peer::LinkHorizontally({ &ruler.viewport, &strips.viewport });
    Peer::LinkVertically({ &strips.viewport, &headers.viewport });

    strips.viewport.setViewPosition(50, 70);
    EXPECT_EQ(ruler.Position(), juce::Point<int>(50, 0));
    EXPECT_EQ(headers.Position(), juce::Point<int>(0, 70));

    headers.viewport.setViewPosition(30, 200);
    EXPECT_EQ(strips.Position(), juce::Point<int>(50, 200));
    EXPECT_EQ(ruler.Position(), juce::Point<int>(50, 0));

    // Clamped by the framework: the last position shows the content's right edge.
    ruler.viewport.setViewPosition(5000, 10);
    EXPECT_EQ(ruler.Position().x, 1000 - ruler.viewport.getViewWidth());
    EXPECT_EQ(strips.Position(), juce::Point<int>(1000 - strips.viewport.getViewWidth(), 200));
}

TEST_F(SyncedViewports, UnlinkedViewportScrollsAloneAndADestroyedPeerLeavesItsGroup)
{
    Scrolled alone;
    EXPECT_EQ(alone.viewport.GetHorizontalPeers(), Peer::PeerSet { &alone.viewport });
    EXPECT_EQ(alone.viewport.GetVerticalPeers(), Peer::PeerSet { &alone.viewport });

    Scrolled a;
    {
        Scrolled b;
        Peer::LinkHorizontally({ &a.viewport, &b.viewport });
        EXPECT_EQ(a.viewport.GetHorizontalPeers().size(), 2u);
    }
    EXPECT_EQ(a.viewport.GetHorizontalPeers(), Peer::PeerSet { &a.viewport });
    a.viewport.setViewPosition(40, 0);
    EXPECT_EQ(a.Position(), juce::Point<int>(40, 0));
    EXPECT_EQ(alone.Position(), juce::Point<int>(0, 0));
}

TEST_F(SyncedViewports, SettingAPositionWithoutContentDoesNothing)
{
    ProgramViewport empty;
    empty.setSize(100, 100);
    empty.SetViewedX(30);
    empty.SetViewedPosition(40);
    EXPECT_EQ(empty.getViewPosition(), juce::Point<int>(0, 0));
}

TEST_F(SyncedViewports, EveryMovedViewportTellsItsListeners)
{
    Scrolled a, b;
    Peer::LinkHorizontally({ &a.viewport, &b.viewport });
    HintLog logA(a.viewport), logB(b.viewport);
    a.viewport.setViewPosition(60, 0);
    EXPECT_EQ(logA.hints, std::vector<Hint> { Hint::ViewPositionChanged });
    EXPECT_EQ(logB.hints, std::vector<Hint> { Hint::ViewPositionChanged });
}

TEST_F(SyncedViewports, HorizontalScrollBarPressAndReleaseAreBroadcast)
{
    Scrolled s;
    s.viewport.setBounds(10, 10, 200, 150);
    gui_test::ShowOnDesktop(s.viewport);
    HintLog log(s.viewport);
    gui_test::Pointer pointer(s.viewport);

    pointer.Click({ 100, 145 }); // the horizontal bar along the bottom, 10 pixels thick
    pointer.Click({ 195, 60 });  // the vertical bar
    std::vector<Hint> bars;
    for (auto h : log.hints)
        if (h != Hint::ViewPositionChanged)
            bars.push_back(h);
    EXPECT_EQ(bars, (std::vector<Hint> { Hint::ScrollBarPressed, Hint::ScrollBarReleased }));
    s.viewport.removeFromDesktop();
}

struct MagnifyCase
{
    const char* name;
    int mods;
    bool shiftControlHandler;
};

class PinchRouting : public SyncedViewports, public testing::WithParamInterface<MagnifyCase>
{
};

TEST_P(PinchRouting, ExactlyShiftAndCtrlGoToTheSecondHandler)
{
    Scrolled s;
    s.viewport.setBounds(10, 10, 200, 150);
    gui_test::ShowOnDesktop(s.viewport);
    int plain = 0, shiftControl = 0;
    s.viewport.magnifyHandler = [&](const juce::MouseEvent&, float scale) {
        EXPECT_FLOAT_EQ(scale, 1.5f);
        ++plain;
    };
    s.viewport.magnifyWithShiftControlHandler = [&](const juce::MouseEvent&, float) { ++shiftControl; };

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(GetParam().mods);
    s.viewport.getPeer()->handleMagnifyGesture(juce::MouseInputSource::InputSourceType::mouse, { 50, 50 },
                                               juce::Time::currentTimeMillis(), 1.5f);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    EXPECT_EQ(shiftControl, GetParam().shiftControlHandler ? 1 : 0);
    EXPECT_EQ(plain, GetParam().shiftControlHandler ? 0 : 1);
    s.viewport.removeFromDesktop();
}

INSTANTIATE_TEST_SUITE_P(
    Viewport, PinchRouting,
    testing::Values(
        MagnifyCase { "None", 0, false },
        MagnifyCase { "ShiftCtrl", juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier, true },
        MagnifyCase { "ShiftCtrlAlt",
                      juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                          | juce::ModifierKeys::altModifier,
                      false },
        MagnifyCase { "Ctrl", juce::ModifierKeys::ctrlModifier, false }),
    [](const testing::TestParamInfo<MagnifyCase>& info) { return std::string(info.param.name); });
} // namespace pryx::test::viewports
