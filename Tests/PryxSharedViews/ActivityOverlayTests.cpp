// The activity overlay under Xvfb: shown and hidden from the message thread and from workers, its
// spinner runs exactly while it is shown.
#include "GuiTestSupport.h"

#include "PryxShared/Features/Views/ActivityOverlay.h"

#include <atomic>

namespace pryx::test::activity_overlay
{
using gui_test::Pump;
using gui_test::PumpUntil;
using pz::Features::ActivityOverlay;

class ActivityOverlays : public gui_test::InstalledLookAndFeelTest<pz::View::Presentation::PryxSharedLookAndFeel>
{
protected:
    void SetUp() override
    {
        InstalledLookAndFeelTest::SetUp();
        window->addChildComponent(overlay);
        overlay.setBounds(window->getLocalBounds());
        gui_test::ShowOnDesktop(*window);
    }
    void TearDown() override
    {
        Pump(50);
        InstalledLookAndFeelTest::TearDown();
    }

    bool Spinning() { return overlay.isVisible() && overlay.GetSpinner().isVisible() && overlay.GetSpinner().IsSpinning(); }

    std::unique_ptr<juce::Component> window = gui_test::MakeTopLevel({ 10, 10, 300, 200 });
    ActivityOverlay overlay { "Loading sounds", juce::Colour(0xcc101010u) };
};

// A worker that calls one overlay operation when started.
class Worker : public juce::Thread
{
public:
    Worker(std::function<void()> job) : juce::Thread("overlay worker"), work(std::move(job)) {}
    ~Worker() override { stopThread(-1); }
    void run() override
    {
        work();
        done = true;
    }
    std::function<void()> work;
    std::atomic<bool> done { false };
};

TEST_F(ActivityOverlays, ShowFromAWorkerSpinsAndShowsTheMessage)
{
    Worker worker([this] { overlay.Show(); });
    worker.startThread();
    ASSERT_TRUE(PumpUntil([&] { return worker.done.load(); }));
    EXPECT_TRUE(Spinning());
    EXPECT_EQ(overlay.GetMessageLabel().getText(), "Loading sounds");
    EXPECT_EQ(overlay.GetSpinner().getBounds(), juce::Rectangle<int>(135, 85, 30, 30));
    EXPECT_EQ(overlay.GetMessageLabel().getBounds(), juce::Rectangle<int>(0, 120, 300, 20));

    Worker hider([this] { overlay.Hide(); });
    hider.startThread();
    ASSERT_TRUE(PumpUntil([&] { return hider.done.load(); }));
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_FALSE(overlay.GetSpinner().IsSpinning());
}

TEST_F(ActivityOverlays, AWorkerTheMessageThreadWaitsForPostsTheChangeInsteadOfDeadlocking)
{
    // The message thread does not dispatch while it waits for the worker: a plain lock would never
    // be granted. Asked to exit, the worker gives up the lock and the change arrives by message.
    Worker worker([&] { overlay.Show(); });
    worker.startThread();
    juce::Thread::sleep(50);
    worker.signalThreadShouldExit();
    ASSERT_TRUE(worker.waitForThreadToExit(5000));
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_TRUE(PumpUntil([&] { return Spinning(); }));
}

TEST_F(ActivityOverlays, HideRightAfterShowLeavesNoTimerRunning)
{
    overlay.Show();
    EXPECT_TRUE(Spinning());
    overlay.Hide();
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_FALSE(overlay.GetSpinner().IsSpinning());
    EXPECT_FALSE(overlay.GetSpinner().isVisible());
}

TEST_F(ActivityOverlays, PostedShowAndHideArriveInOrder)
{
    overlay.ShowAsync();
    EXPECT_FALSE(overlay.isVisible());
    ASSERT_TRUE(PumpUntil([&] { return Spinning(); }));
    overlay.HideAsync();
    EXPECT_TRUE(PumpUntil([&] { return !overlay.isVisible() && !overlay.GetSpinner().IsSpinning(); }));
}

TEST_F(ActivityOverlays, ASpinnerWithoutParentDrawsWithTheDefaultLookAndFeel)
{
    ActivityOverlay::Spinner spinner;
    spinner.setSize(40, 40);
    const auto image = gui_test::Paint(40, 40, [&](juce::Graphics& g) { spinner.paint(g); });
    bool drewSomething = false;
    for (int y = 0; y < 40 && !drewSomething; ++y)
        for (int x = 0; x < 40 && !drewSomething; ++x)
            drewSomething = image.getPixelAt(x, y).getAlpha() != 0;
    EXPECT_TRUE(drewSomething);
}

TEST_F(ActivityOverlays, Screenshot)
{
    window->setOpaque(true);
    overlay.SetMessage("Signing in...");
    overlay.Show();
    Pump(250);
    EXPECT_TRUE(gui_test::WritePng(window->createComponentSnapshot(window->getLocalBounds()),
                                   juce::File("/tmp/activity-overlay.png")));
    overlay.Hide();
}
} // namespace pryx::test::activity_overlay
