// Long tasks with a progress dialog under Xvfb: the bar follows the worker, Cancel reaches the task
// through OnCancel, a worker that ignores the request is waited for and never killed.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/TaskWithProgressWindow.h"

#include <atomic>
#include <cmath>
#include <optional>

namespace pryx::test::task_window
{
using gui_test::Pump;
using gui_test::PumpUntil;
using pz::View::TaskWithProgressWindow;
using Bar = TaskWithProgressWindow::ProgressComponent::ProgressBar;

// A worker that reports `reach` with a message, then waits to be released or (unless stubborn)
// asked to stop.
class Task : public TaskWithProgressWindow
{
public:
    Task(bool indeterminate, double reachProgress, bool stubborn)
        : TaskWithProgressWindow("Bouncing", indeterminate, nullptr), reach(reachProgress), ignoresStop(stubborn)
    {
    }
    ~Task() override { release = true; }

    void run() override
    {
        SetProgress(reach, "Halfway");
        while (!release && (ignoresStop || !threadShouldExit()))
            juce::Thread::sleep(5);
    }
    void OnCancel() override { ++cancelled; }
    void OnFinished(bool wasRunning) override { finished = wasRunning; }

    const double reach;
    const bool ignoresStop;
    std::atomic<bool> release { false };
    int cancelled = 0;
    std::optional<bool> finished;
};

// Records how a dialog's modal state ended.
struct ResultCallback : juce::ModalComponentManager::Callback
{
    explicit ResultCallback(std::optional<int>& r) : result(r) {}
    void modalStateFinished(int value) override { result = value; }
    std::optional<int>& result;
};

class TaskWindows : public gui_test::InstalledLookAndFeelTest<pz::View::Presentation::PryxSharedLookAndFeel>
{
protected:
    void TearDown() override
    {
        Pump(50);
        InstalledLookAndFeelTest::TearDown();
    }

    juce::DialogWindow* Launch(Task& task)
    {
        task.Launch();
        auto* dialog = task.GetProgressComponent()->findParentComponentOfClass<juce::DialogWindow>();
        if (dialog != nullptr)
            juce::ModalComponentManager::getInstance()->attachCallback(dialog, new ResultCallback(result));
        return dialog;
    }

    void ClickCancel(Task& task)
    {
        auto component = task.GetProgressComponent();
        auto* dialog = component->findParentComponentOfClass<juce::DialogWindow>();
        ASSERT_NE(dialog, nullptr);
        auto& button = component->GetCancelButton();
        gui_test::Pointer pointer(*dialog);
        const auto at = dialog->getLocalPoint(&button, button.getLocalBounds().getCentre()).toFloat();
        pointer.Move(at);
        pointer.Click(at);
    }

    std::optional<int> result;
};

TEST_F(TaskWindows, TheBarFollowsTheWorkerAndTheDialogClosesWithOneWhenItEnds)
{
    Task task(false, 0.5, false);
    ASSERT_NE(Launch(task), nullptr);
    auto component = task.GetProgressComponent();
    ASSERT_TRUE(PumpUntil([&] { return component->GetBar().GetPercent() == 50; }));
    EXPECT_EQ(component->GetMessageLabel().getText(), "Halfway");
    EXPECT_FALSE(result.has_value());

    // Ended at 50 %: the bar runs up to 100 % before the dialog closes.
    task.release = true;
    ASSERT_TRUE(PumpUntil([&] { return task.finished.has_value(); }));
    EXPECT_EQ(component->GetBar().GetPercent(), 100);
    EXPECT_FALSE(*task.finished);
    EXPECT_EQ(task.cancelled, 0);
    EXPECT_TRUE(PumpUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result, 1);
}

TEST_F(TaskWindows, CancelEndsTheTaskThroughOnCancel)
{
    Task task(true, 0.0, false);
    ASSERT_NE(Launch(task), nullptr);
    Pump(100);
    ClickCancel(task);
    ASSERT_TRUE(PumpUntil([&] { return task.finished.has_value(); }));
    EXPECT_EQ(task.cancelled, 1);
    EXPECT_TRUE(*task.finished);
    EXPECT_FALSE(task.isThreadRunning());
    EXPECT_EQ(task.GetProgressComponent()->findParentComponentOfClass<juce::DialogWindow>(), nullptr);
}

TEST_F(TaskWindows, AWorkerIgnoringCancelIsWaitedForWithTheDialogShowingCancelling)
{
    Task task(true, 0.0, true);
    task.SetStopWaitMs(200);
    ASSERT_NE(Launch(task), nullptr);
    Pump(100);
    ClickCancel(task);

    auto component = task.GetProgressComponent();
    const auto cancelling = juce::String::fromUTF8("Cancelling\xe2\x80\xa6");
    ASSERT_TRUE(PumpUntil([&] {
        auto* dialog = component->findParentComponentOfClass<juce::DialogWindow>();
        return dialog != nullptr && dialog->isShowing() && component->GetMessageLabel().getText() == cancelling;
    }));
    Pump(300);
    EXPECT_TRUE(task.isThreadRunning()) << "the worker must never be killed";
    EXPECT_EQ(task.cancelled, 1);
    EXPECT_FALSE(task.finished.has_value());
    EXPECT_FALSE(component->GetCancelButton().isEnabled());

    task.release = true;
    ASSERT_TRUE(PumpUntil([&] { return task.finished.has_value(); }));
    EXPECT_TRUE(*task.finished);
    EXPECT_EQ(task.cancelled, 1);
    EXPECT_TRUE(PumpUntil([&] { return component->findParentComponentOfClass<juce::DialogWindow>() == nullptr; }));
}

TEST_F(TaskWindows, Screenshot)
{
    Task task(false, 0.5, false);
    auto* dialog = Launch(task);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return task.GetProgressComponent()->GetBar().GetPercent() == 50; }));
    EXPECT_TRUE(gui_test::WritePng(dialog->createComponentSnapshot(dialog->getLocalBounds()),
                                   juce::File("/tmp/task-progress-dialog.png")));
    task.release = true;
    PumpUntil([&] { return task.finished.has_value(); });
}

struct AdvanceCase
{
    const char* name;
    bool indeterminate;
    double progress;
    int advances;
    int percent;
    const char* caption;
};

class ProgressBarAdvance : public testing::TestWithParam<AdvanceCase>
{
};

TEST_P(ProgressBarAdvance, MovesTowardsTheProgressOrAroundTheBar)
{
    Bar bar(GetParam().indeterminate);
    bar.SetProgress(GetParam().progress);
    bar.SetText("Scanning");
    for (int i = 0; i < GetParam().advances; ++i)
        bar.Advance();
    EXPECT_EQ(bar.GetPercent(), GetParam().percent);
    EXPECT_EQ(bar.GetCaption(), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ProgressBarAdvance,
    testing::Values(AdvanceCase { "DeterminateRisesFivePerTick", false, 0.3, 3, 15, "15%" },
                    AdvanceCase { "DeterminateStopsAtTheProgress", false, 0.3, 10, 30, "30%" },
                    AdvanceCase { "DeterminateTruncates", false, 0.299, 10, 29, "29%" },
                    AdvanceCase { "IndeterminateMovesThree", true, 0.0, 2, 6, "Scanning" },
                    AdvanceCase { "IndeterminateWrapsAfterHundred", true, 0.0, 34, 1, "Scanning" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressBar, ReportsChangesAndCountsNotANumberAsOne)
{
    Bar bar(true);
    EXPECT_FALSE(bar.SetProgress(0.0));
    EXPECT_TRUE(bar.SetProgress(0.25));
    EXPECT_TRUE(bar.SetProgress(std::nan("")));
    EXPECT_TRUE(bar.SetProgress(std::nan("")));
    EXPECT_FALSE(bar.SetText({}));
    EXPECT_EQ(bar.GetCaption(), "Running...");
}

TEST(ProgressBar, TheIndeterminateSegmentWrapsToTheLeftEdge)
{
    Bar bar(true);
    bar.setSize(100, 20);
    for (int i = 0; i < 32; ++i) // 96 %
        bar.Advance();
    const auto image = gui_test::Paint(100, 20, [&](juce::Graphics& g) { bar.paint(g); });
    const juce::Colour fill(0xffa1e3ffu), track(0xff555555u);
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(97, 15), fill));
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(2, 15), fill));
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(50, 15), track));
}
} // namespace pryx::test::task_window
