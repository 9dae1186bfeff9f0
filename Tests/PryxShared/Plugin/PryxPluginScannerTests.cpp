#include "ScanTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using pryx_test::ChildProcesses;
using pryx_test::RecordingScanner;

// The scripted stand-in plays the script named by the file it is asked to examine.
struct FakeScannerRun
{
    explicit FakeScannerRun(const juce::String& script, int timeoutSeconds = 20)
        : scanner(pryx_test::ProgramFolder().getChildFile("PryxFakePluginScan"), format,
                  "/plugins/" + script + ".vst3", &stop)
    {
        scanner.SetTimeoutSeconds(timeoutSeconds);
    }

    pz::plugin::PryxVST3PluginFormat format;
    std::atomic<bool> stop { false };
    RecordingScanner scanner;
};

class ScanCoordinator : public testing::Test
{
protected:
    void TearDown() override { EXPECT_TRUE(ChildProcesses().empty()) << "a scanner process was left behind"; }
};

TEST_F(ScanCoordinator, ScriptedScannersGiveTheirOutcome)
{
    struct Case
    {
        const char* script;
        std::vector<juce::String> log;
    };
    const Case cases[] = {
        { "end-only", { "failed:/plugins/end-only.vst3|VST3" } },
        { "two-xml",
          { "scanning:Fake Vendor\nFirst", "description:First", "scanning:Fake Vendor\nSecond", "description:Second" } },
        // The bad description fails the file although the good one was already handed on.
        { "bad-after-good", { "description:First", "failed:/plugins/bad-after-good.vst3|VST3" } },
        { "exit-mid-scan", { "scanning:Fake Vendor\nFirst", "failed:/plugins/exit-mid-scan.vst3|VST3" } },
    };
    for (const auto& c : cases)
    {
        FakeScannerRun run(c.script);
        run.scanner.RunOnOwnThread();
        EXPECT_EQ(run.scanner.log, juce::StringArray(c.log.data(), static_cast<int>(c.log.size()))) << c.script;
        EXPECT_FALSE(run.scanner.HasTimedOut()) << c.script;
        EXPECT_TRUE(ChildProcesses().empty()) << c.script;
    }
}

TEST_F(ScanCoordinator, PathAndFormatReachTheScannerUnchanged)
{
    const auto script = juce::String::fromUTF8("/plugins/Pl\xc3\xbcg \xe6\x8f\x92/echo.vst3");
    pz::plugin::PryxVST3PluginFormat format;
    RecordingScanner scanner(pryx_test::ProgramFolder().getChildFile("PryxFakePluginScan"), format, script, nullptr);
    scanner.RunOnOwnThread();
    ASSERT_EQ(scanner.debug.size(), 1);
    EXPECT_EQ(scanner.debug[0], script + "|VST3");
}

TEST_F(ScanCoordinator, DescriptionFromAScannerThatThenCrashedIsNeverLateDelivered)
{
    // Whether the description was taken before the crash was seen is a race; what must hold is
    // that the outcome agrees with what was delivered.
    FakeScannerRun run("exit-after-xml");
    run.scanner.RunOnOwnThread();
    if (run.scanner.descriptions.empty())
        EXPECT_EQ(run.scanner.log, juce::StringArray("failed:/plugins/exit-after-xml.vst3|VST3"));
    else
        EXPECT_EQ(run.scanner.log, juce::StringArray("description:First"));
}

TEST_F(ScanCoordinator, FloodIsDeliveredInOrderOrEndsTheScanner)
{
    FakeScannerRun run("flood");
    run.scanner.RunOnOwnThread();
    // However much got through, it is a gap-free prefix of what was sent.
    for (int i = 0; i < run.scanner.debug.size(); ++i)
        ASSERT_EQ(run.scanner.debug[i], juce::String(i));
    if (run.scanner.debug.size() == 5000 && ! run.scanner.descriptions.empty())
        EXPECT_EQ(run.scanner.log, juce::StringArray("description:First"));
    else
        EXPECT_EQ(run.scanner.log, juce::StringArray("failed:/plugins/flood.vst3|VST3"));
}

TEST_F(ScanCoordinator, HangingScannerIsEndedAtTheTimeLimit)
{
    for (const char* script : { "hang", "hang-ignoring-term" })
    {
        FakeScannerRun run(script, 2);
        run.scanner.RunOnOwnThread();
        EXPECT_TRUE(run.scanner.HasTimedOut()) << script;
        EXPECT_EQ(run.scanner.log, juce::StringArray("failed:/plugins/" + juce::String(script) + ".vst3|VST3"));
        EXPECT_TRUE(ChildProcesses().empty()) << script;
    }
}

TEST_F(ScanCoordinator, StopRequestEndsAHangingScan)
{
    FakeScannerRun run("hang-ignoring-term", 0);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        run.stop = true;
    });
    run.scanner.RunOnOwnThread();
    stopper.join();
    EXPECT_FALSE(run.scanner.HasTimedOut());
    // The caller tells a stopped scan from a failed one by its own flag.
    EXPECT_EQ(run.scanner.log, juce::StringArray("failed:/plugins/hang-ignoring-term.vst3|VST3"));
}

TEST_F(ScanCoordinator, NothingHappensWhenStoppedOrOnTheMessageThread)
{
    FakeScannerRun stopped("two-xml");
    stopped.stop = true;
    stopped.scanner.RunOnOwnThread();
    EXPECT_TRUE(stopped.scanner.log.isEmpty());

    FakeScannerRun onMessageThread("two-xml");
    ASSERT_TRUE(juce::MessageManager::existsAndIsCurrentThread());
    onMessageThread.scanner.Run();
    EXPECT_TRUE(onMessageThread.scanner.log.isEmpty());
}

TEST_F(ScanCoordinator, ProgramsThatCannotStartGiveOneLaunchFailure)
{
    const auto folder = juce::File::createTempFile("scan");
    folder.createDirectory();
    const auto notExecutable = folder.getChildFile("PryxPluginScan");
    notExecutable.replaceWithText("not a program");
    for (const auto& program : { notExecutable, folder.getChildFile("missing") })
    {
        pz::plugin::PryxVST3PluginFormat format;
        RecordingScanner scanner(program, format, "/plugins/two-xml.vst3", nullptr);
        scanner.RunOnOwnThread();
        EXPECT_EQ(scanner.log, juce::StringArray("launch failed"));
    }
    folder.deleteRecursively();
}

TEST(ScanCoordinatorQueue, EventsWrapAroundTheRingInOrder)
{
    pz::plugin::PryxVST3PluginFormat format;
    RecordingScanner scanner(juce::File(), format, "/x.vst3", nullptr);
    // Several laps of the ring, so the counters wrap their slots many times.
    int expected = 0;
    for (int lap = 0; lap < 5; ++lap)
    {
        for (uint32_t i = 0; i < pz::plugin::PryxPluginScanner::queueSize; ++i)
            scanner.PushEvent(pz::plugin::PryxPluginScanner::ScanEventKind::debug, juce::String(lap * 10000 + (int) i));
        // Full: one more is dropped rather than overwriting the oldest.
        scanner.PushEvent(pz::plugin::PryxPluginScanner::ScanEventKind::debug, "dropped");
        EXPECT_TRUE(scanner.DrainEvents());
        ASSERT_EQ(scanner.debug.size(), (lap + 1) * (int) pz::plugin::PryxPluginScanner::queueSize);
        for (uint32_t i = 0; i < pz::plugin::PryxPluginScanner::queueSize; ++i, ++expected)
            ASSERT_EQ(scanner.debug[expected], juce::String(lap * 10000 + (int) i));
    }

    scanner.PushEvent(pz::plugin::PryxPluginScanner::ScanEventKind::end, {});
    scanner.PushEvent(pz::plugin::PryxPluginScanner::ScanEventKind::debug, "after end");
    EXPECT_FALSE(scanner.DrainEvents());
    EXPECT_FALSE(scanner.debug.contains("after end"));
}
} // namespace
