// The main window with its own frame: the title bar's layout and hit areas, placement restore
// ("fs " and first start), the minimum size on its display, and a caption drag that moves it.
// Writes /tmp/pryx-main-window.png.
#include "View/MainWindow.h"

#include "PryxSharedViews/GuiTestSupport.h"
#include "View/MainComponent.h"
#include "View/TitleBar/PryxAppTitleBar.h"
#include "View/WindowFrame.h"

#include <gtest/gtest.h>

namespace pryx::test::main_window
{
using juce::Rectangle;
using View::LayoutTitleBar;
using namespace View::WindowFrame;

TEST(TitleBarLayout, WindowButtonsTakeWhatIsLeftFromTheRight)
{
    const auto narrow = LayoutTitleBar(100, 25, true, 200);
    EXPECT_EQ(narrow.close, Rectangle<int>(54, 0, 46, 25));
    EXPECT_EQ(narrow.maximise, Rectangle<int>(8, 0, 46, 25));
    EXPECT_EQ(narrow.minimise, Rectangle<int>(0, 0, 8, 25));
    EXPECT_EQ(narrow.menuBar.getWidth(), 0);

    const auto wide = LayoutTitleBar(1000, 25, true, 200);
    EXPECT_EQ(wide.logo, Rectangle<int>(4, 0, 23, 25));
    EXPECT_EQ(wide.menuBar, Rectangle<int>(27, 0, 200, 25));
    EXPECT_EQ(wide.minimise, Rectangle<int>(862, 0, 46, 25));
    // The bell ends 23 pixels left of the minimise button.
    EXPECT_EQ(wide.notifications, Rectangle<int>(816, 2, 23, 21));

    // A menu bar wider than the room left is cut at the window buttons.
    EXPECT_EQ(LayoutTitleBar(400, 25, true, 1000).menuBar, Rectangle<int>(27, 0, 235, 25));
}

TEST(TitleBarLayout, ClassicFrameHasNoLogoNorWindowButtons)
{
    const auto layout = LayoutTitleBar(1000, 25, false, 200);
    EXPECT_EQ(layout.menuBar, Rectangle<int>(0, 0, 200, 25));
    EXPECT_TRUE(layout.logo.isEmpty());
    EXPECT_TRUE(layout.close.isEmpty());
    EXPECT_EQ(layout.notifications, Rectangle<int>(967, 2, 23, 21));
}

class MainWindowTest : public gui_test::SharedLookAndFeelTest
{
protected:
    std::unique_ptr<View::MainWindow> MakeWindow(bool ownTitleBar)
    {
        auto window = std::make_unique<View::MainWindow>("Quarlon Ostra", ownTitleBar);
        window->setContentNonOwned(&content, false);
        window->setBounds(40, 30, 900, 600);
        window->setVisible(true);
        gui_test::Pump(100);
        return window;
    }

    juce::Rectangle<int> UsableArea(const juce::Component& c) const
    {
        return juce::Desktop::getInstance().getDisplays().getDisplayForRect(c.getScreenBounds())->userArea;
    }

    View::MainComponent content;
};

TEST_F(MainWindowTest, TitleBarPartsAnswerAsWindowControls)
{
    auto window = MakeWindow(true);
    ASSERT_NE(content.GetTitleBar(), nullptr);
    auto& bar = *content.GetTitleBar();
    ASSERT_TRUE(bar.IsInitialised());
    EXPECT_EQ(bar.getHeight(), 25);
    ASSERT_TRUE(bar.GetCloseButton().isVisible());
    auto centreOf = [&](juce::Component& c) { return window->getLocalPoint(&c, c.getLocalBounds().getCentre()); };

    EXPECT_EQ(window->GetWindowControlAt(centreOf(bar.GetCloseButton())), CloseButton);
    EXPECT_EQ(window->GetWindowControlAt(centreOf(bar.GetMaximiseButton())), MaximiseButton);
    EXPECT_EQ(window->GetWindowControlAt(centreOf(bar.GetMinimiseButton())), MinimiseButton);
    ASSERT_NE(bar.GetMenuBar(), nullptr);
    EXPECT_EQ(window->GetWindowControlAt(centreOf(*bar.GetMenuBar())), Client);
    ASSERT_NE(bar.GetNotificationsButton(), nullptr);
    EXPECT_EQ(window->GetWindowControlAt(centreOf(*bar.GetNotificationsButton())), Client);
    // Logo and bell: a press there never drags the window.
    EXPECT_EQ(window->GetWindowControlAt({ 15, 12 }), Client);
    EXPECT_EQ(window->GetWindowControlAt({ 600, 12 }), Caption);
    EXPECT_EQ(window->GetWindowControlAt({ 0, 0 }), SizeTopLeft);
    EXPECT_EQ(window->GetWindowControlAt({ 450, 300 }), Client);
    EXPECT_EQ(window->getBorderThickness(), juce::BorderSize<int>(2));

    gui_test::WritePng(window->createComponentSnapshot(window->getLocalBounds()), juce::File("/tmp/pryx-main-window.png"));
}

TEST_F(MainWindowTest, ClassicFrameLeavesCaptionAndBorderToTheWindowManager)
{
    auto window = MakeWindow(false);
    ASSERT_NE(content.GetTitleBar(), nullptr);
    auto& bar = *content.GetTitleBar();
    EXPECT_FALSE(bar.GetCloseButton().isVisible());
    ASSERT_NE(bar.GetMenuBar(), nullptr);
    EXPECT_EQ(bar.GetMenuBar()->getX(), 0);
    EXPECT_EQ(window->getBorderThickness(), juce::BorderSize<int>(0));
    EXPECT_EQ(window->GetWindowControlAt({ 0, 0 }), Client);
    EXPECT_EQ(window->GetWindowControlAt({ 600, 12 }), Client);
}

TEST_F(MainWindowTest, PlacementRestoresFullScreenAndFirstStartFillsTheDisplay)
{
    auto window = MakeWindow(true);
    window->RestorePlacement("fs 10 20 800 600");
    gui_test::Pump(100);
    EXPECT_TRUE(window->isFullScreen());
    EXPECT_EQ(window->GetPlacement(), "fs 10 20 800 600");
    // Leaving full screen goes back to the stored bounds.
    window->ToggleMaximised();
    gui_test::Pump(100);
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_EQ(window->getBounds(), Rectangle<int>(10, 20, 800, 600));
    EXPECT_EQ(window->GetPlacement(), "10 20 800 600");

    for (const char* state : { "", "garbage", "-5000 -5000 800 600", "fs 0 0 0 0" })
    {
        auto fresh = MakeWindow(true);
        fresh->RestorePlacement(state);
        gui_test::Pump(100);
        EXPECT_FALSE(fresh->isFullScreen()) << state;
        EXPECT_EQ(fresh->getBounds(), FirstStartBounds(UsableArea(*fresh), 0, 1.0)) << state;
    }
}

TEST_F(MainWindowTest, MinimumSizeFollowsTheDisplay)
{
    auto window = MakeWindow(true);
    window->setResizeLimits(100, 100, 200, 200);
    window->UpdateMinimumSize();
    const auto usable = UsableArea(*window);
    auto* constrainer = window->getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    EXPECT_EQ(constrainer->getMinimumWidth(), juce::roundToInt(usable.getWidth() * 0.4));
    EXPECT_EQ(constrainer->getMinimumHeight(), juce::roundToInt(usable.getHeight() * 0.5));
    EXPECT_GE(constrainer->getMaximumWidth(), constrainer->getMinimumWidth());
    EXPECT_GE(window->getWidth(), constrainer->getMinimumWidth());
}

TEST_F(MainWindowTest, DraggingTheCaptionMovesTheWindowButTheLogoDoesNot)
{
    auto window = MakeWindow(true);
    gui_test::Pointer pointer(*window);
    // The dragger follows the live pointer, so the display's pointer goes along with the events.
    auto drag = [&](juce::Point<float> from, juce::Point<float> to) {
        auto mouse = juce::Desktop::getInstance().getMainMouseSource();
        mouse.setScreenPosition(window->localPointToGlobal(from));
        pointer.Down(from);
        mouse.setScreenPosition(window->localPointToGlobal(to));
        pointer.Drag(to);
        pointer.Up(to);
        gui_test::Pump(100);
    };
    const auto start = window->getPosition();

    drag({ 15.0f, 12.0f }, { 45.0f, 32.0f });
    EXPECT_EQ(window->getPosition(), start);

    drag({ 600.0f, 12.0f }, { 630.0f, 32.0f });
    EXPECT_EQ(window->getPosition(), start + juce::Point<int>(30, 20));
    EXPECT_EQ(window->GetRestoreBounds().getPosition(), start + juce::Point<int>(30, 20));
}
} // namespace pryx::test::main_window
