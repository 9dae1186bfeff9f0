#include "PryxShared/Platform/ProcessSignals.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <csignal>

namespace pz::Platform
{
namespace
{
TEST(ProcessSignals, TermAndIntReachTheMessageThread)
{
    struct sigaction before {};
    ::sigaction(SIGTERM, nullptr, &before);
    int calls = 0;
    bool onMessageThread = true;
    ASSERT_TRUE(ProcessSignals::Install([&] {
        ++calls;
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }));

    std::raise(SIGTERM);
    std::raise(SIGINT);
    const auto deadline = juce::Time::getMillisecondCounter() + 1000;
    while (calls < 2 && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(onMessageThread);

    // A signal whose call is still queued when the handlers go does nothing.
    std::raise(SIGTERM);
    juce::Thread::sleep(20);
    ProcessSignals::Uninstall();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    EXPECT_EQ(calls, 2);

    // The previous disposition is back.
    struct sigaction current {};
    ::sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, before.sa_handler);
}
} // namespace
} // namespace pz::Platform
