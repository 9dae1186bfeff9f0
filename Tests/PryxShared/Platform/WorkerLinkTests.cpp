#include "PryxShared/Platform/WorkerLink.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
using pz::Platform::WorkerLink;

// Collects what one end of a link receives.
struct LinkInbox
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<juce::MemoryBlock> messages;
    bool lost = false;

    WorkerLink::Callbacks Callbacks()
    {
        WorkerLink::Callbacks callbacks;
        callbacks.onMessage = [this](const juce::MemoryBlock& block) {
            std::lock_guard<std::mutex> guard(lock);
            messages.push_back(block);
            changed.notify_all();
        };
        callbacks.onConnectionLost = [this] {
            std::lock_guard<std::mutex> guard(lock);
            lost = true;
            changed.notify_all();
        };
        return callbacks;
    }

    template <typename Condition> bool WaitUntil(Condition condition)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(20), condition);
    }
};

TEST(WorkerLink, MessagesArriveWholeAndInOrderBothWays)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    LinkInbox inboxA, inboxB;
    auto a = WorkerLink::Adopt(fds[0], 10000, inboxA.Callbacks());
    auto b = WorkerLink::Adopt(fds[1], 10000, inboxB.Callbacks());

    juce::MemoryBlock largest(WorkerLink::maxFrameBytes);
    for (size_t i = 0; i < largest.getSize(); ++i)
        largest[i] = static_cast<char>(i * 7);
    const std::vector<juce::MemoryBlock> sent = { juce::MemoryBlock("first", 6), juce::MemoryBlock(), largest,
                                                  juce::MemoryBlock("\0\1\2", 3) };
    for (const auto& m : sent)
        ASSERT_TRUE(a->Send(m));
    ASSERT_TRUE(b->Send(juce::MemoryBlock("back", 4)));

    ASSERT_TRUE(inboxB.WaitUntil([&] { return inboxB.messages.size() == sent.size(); }));
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_TRUE(inboxB.messages[i] == sent[i]) << "message " << i;
    ASSERT_TRUE(inboxA.WaitUntil([&] { return ! inboxA.messages.empty(); }));
    EXPECT_TRUE(inboxA.messages[0] == juce::MemoryBlock("back", 4));

    // Over the limit is refused at the sender, and the link stays usable.
    EXPECT_FALSE(a->Send(juce::MemoryBlock(WorkerLink::maxFrameBytes + 1)));
    EXPECT_TRUE(a->Send(juce::MemoryBlock("after", 5)));
    ASSERT_TRUE(inboxB.WaitUntil([&] { return inboxB.messages.size() == sent.size() + 1; }));
    EXPECT_FALSE(inboxB.lost);
}

TEST(WorkerLink, LinkEndsOnBadFramesClosedPeersAndSilence)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> raw; // written by the raw peer, then closed unless keepOpen
        bool keepOpen;
    };
    const Case cases[] = {
        { "length over the limit", { 0x01, 0x00, 0x10, 0x00, 0x00 }, true },
        { "peer closes", {}, false },
        { "peer closes mid-frame", { 0x10, 0x00, 0x00, 0x00, 0x00, 'a' }, false },
        { "peer says nothing", {}, true },
    };
    for (const auto& c : cases)
    {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        LinkInbox inbox;
        auto link = WorkerLink::Adopt(fds[0], 500, inbox.Callbacks());
        if (! c.raw.empty())
        {
            ASSERT_EQ(::write(fds[1], c.raw.data(), c.raw.size()), static_cast<ssize_t>(c.raw.size()));
        }
        if (! c.keepOpen)
            ::close(fds[1]);
        EXPECT_TRUE(inbox.WaitUntil([&] { return inbox.lost; })) << c.name;
        EXPECT_TRUE(inbox.messages.empty()) << c.name;
        EXPECT_FALSE(link->IsConnected()) << c.name;
        EXPECT_FALSE(link->Send(juce::MemoryBlock("x", 1))) << c.name;
        link.reset();
        if (c.keepOpen)
            ::close(fds[1]);
    }
}

TEST(WorkerLink, JoinAcceptsOnlyAnOpenSocket)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    LinkInbox inbox;
    const juce::StringArray refused[] = {
        { "--OTHER:" + juce::String(fds[1]) },
        { "--PRYXPLUGINSCAN:" },
        { "--PRYXPLUGINSCAN:-1" },
        { "--PRYXPLUGINSCAN:3x" },
        { "--PRYXPLUGINSCAN:0" }, // standard input is no socket
        {},
    };
    for (const auto& arguments : refused)
        EXPECT_EQ(WorkerLink::Join(arguments, "PRYXPLUGINSCAN", 1000, inbox.Callbacks()), nullptr)
            << arguments.joinIntoString(" ");

    auto joined = WorkerLink::Join({ "x", "--PRYXPLUGINSCAN:" + juce::String(fds[1]) }, "PRYXPLUGINSCAN", 10000,
                                   inbox.Callbacks());
    ASSERT_NE(joined, nullptr);
    auto other = WorkerLink::Adopt(fds[0], 10000, {});
    ASSERT_TRUE(other->Send(juce::MemoryBlock("hi", 2)));
    ASSERT_TRUE(inbox.WaitUntil([&] { return ! inbox.messages.empty(); }));
}

TEST(WorkerLink, LaunchFailsForProgramsThatCannotRun)
{
    const auto folder = juce::File::createTempFile("link");
    folder.createDirectory();
    const auto notExecutable = folder.getChildFile("plain.txt");
    notExecutable.replaceWithText("#!/bin/sh\n");
    for (const auto& program : { notExecutable, folder.getChildFile("missing"), folder })
        EXPECT_EQ(WorkerLink::Launch(program, "PRYXPLUGINSCAN", 1000, {}), nullptr) << program.getFullPathName();
    folder.deleteRecursively();
}
} // namespace
