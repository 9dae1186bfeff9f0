#include "PryxShared/Utils/Result.h"
#include "TestApplication.h"
#include "../TestFolders.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
using pryx_test::TestRoot;

// A prompt helper that records each question it is asked and answers with the given exit code.
juce::File writePromptHelper(const juce::File& record, int exitCode)
{
    auto script = TestRoot().getChildFile("hang-prompt.sh");
    script.replaceWithText("#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$2\" >> '" + record.getFullPathName()
                           + "'\nexit " + juce::String(exitCode) + "\n", false, false, "\n");
    script.setExecutePermission(true);
    return script;
}

template <typename Pred>
bool blockMessageThreadUntil(Pred done, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (! done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}
} // namespace

// The watchdog thread is started once per process, so its whole life is one test.
TEST(HangWatchdog, AsksOnlyWhenTheMessageThreadIsStuckAndReportsAHangOnYes)
{
    const auto record = TestRoot().getChildFile("hang-prompts.txt");
    record.deleteFile();
    pz::Error::SetHangPromptProgram(writePromptHelper(record, 0).getFullPathName().toStdString());

    TestApplication app;
    juce::Component watched; // never on the desktop: a healthy message loop still answers
    pz::Error::StartHangWatchdog(&watched, 200, "");

    juce::MessageManager::getInstance()->runDispatchLoopUntil(1500);
    EXPECT_FALSE(record.exists()) << "asked while the message thread was answering";

    // A second start changes only the time-out; the running thread keeps its prompt.
    pz::Error::StartHangWatchdog(&watched, 200, "A different prompt");

    // Now the message thread stops answering.
    ASSERT_TRUE(blockMessageThreadUntil([&] { return ! app.reports().empty(); }, std::chrono::seconds(8)));
    blockMessageThreadUntil([] { return false; }, std::chrono::milliseconds(300));

    juce::StringArray asked;
    asked.addLines(record.loadFileAsString().trimEnd());
    ASSERT_EQ(asked.size(), 1) << "one watchdog thread asks once before it ends";
    EXPECT_EQ(asked[0], "Application Unresponsive|The application is not responding. Do you want to end this session?");

    const auto reports = app.reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].what, "Runtime Error: Application Hang  (Error Code = 0xcfffffff)");
    EXPECT_EQ(reports[0].code, 0xCFFFFFFFu);

    pz::Error::StartHangWatchdog(nullptr, 0, "");
    pz::Error::SetHangPromptProgram({});
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}
