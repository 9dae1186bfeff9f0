#include "PryxShared/Platform/SingleInstance.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstring>
#include <thread>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pz::Platform
{
namespace
{
using Outcome = SingleInstance::Outcome;

class SingleInstanceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile("inst");
        ASSERT_TRUE(folder.createDirectory());
        ::chmod(folder.getFullPathName().toRawUTF8(), 0700);
    }
    void TearDown() override { folder.deleteRecursively(); }

    // Pumps the message loop until count messages arrived or a second passed.
    static void WaitFor(const std::vector<juce::String>& received, size_t count)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 1000;
        while (received.size() < count && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }

    juce::File folder;
};

TEST_F(SingleInstanceTest, SecondStartHandsItsCommandLineToTheFirst)
{
    SingleInstance first("App", folder);
    ASSERT_EQ(first.Acquire("-first"), Outcome::Primary) << first.GetLastError();
    std::vector<juce::String> received;
    first.StartListening([&received](const juce::String& text) {
        EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
        received.push_back(text);
    });

    // Hand-overs are served on another thread while this (message) thread waits for the answer.
    const juce::String commandLine = juce::String::fromUTF8("-open \"/home/u/my song-\xc3\xa4.qop\"");
    Outcome secondOutcome = Outcome::Failed;
    std::thread secondStart([&] {
        SingleInstance second("App", folder);
        secondOutcome = second.Acquire(commandLine, 2000);
    });
    secondStart.join();
    EXPECT_EQ(secondOutcome, Outcome::HandedOver);

    WaitFor(received, 1);
    EXPECT_EQ(received, std::vector<juce::String> { commandLine });

    // After the first instance ends, the next start runs on its own.
    first.StopListening();
    {
        SingleInstance meanwhile("App", folder);
        EXPECT_EQ(meanwhile.Acquire("x", 200), Outcome::Failed); // lock still held, nobody answers
    }
}

TEST_F(SingleInstanceTest, LockIsFreedWhenTheInstanceEnds)
{
    {
        SingleInstance first("App", folder);
        ASSERT_EQ(first.Acquire({}), Outcome::Primary);
        first.StartListening([](const juce::String&) {});
    }
    SingleInstance next("App", folder);
    EXPECT_EQ(next.Acquire({}), Outcome::Primary);
    // Another application id is independent.
    SingleInstance other("Other", folder);
    EXPECT_EQ(other.Acquire({}), Outcome::Primary);
}

TEST_F(SingleInstanceTest, StartDuringShutdownRunsOnceTheLockIsFree)
{
    auto first = std::make_unique<SingleInstance>("App", folder);
    ASSERT_EQ(first->Acquire({}), Outcome::Primary);
    first->StartListening([](const juce::String&) {});
    first->StopListening(); // shutting down: no more hand-overs, lock still held

    Outcome secondOutcome = Outcome::Failed;
    std::thread secondStart([&] {
        SingleInstance second("App", folder);
        secondOutcome = second.Acquire("-x", 3000);
    });
    juce::Thread::sleep(150);
    first.reset();
    secondStart.join();
    EXPECT_EQ(secondOutcome, Outcome::Primary);
}

TEST_F(SingleInstanceTest, StaleSocketOfACrashedInstanceDoesNotBlock)
{
    // A bound socket file with nobody listening, as a crash leaves it.
    SingleInstance probe("App", folder);
    const auto path = probe.GetSocketFile().getFullPathName();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.toRawUTF8(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(probe.GetSocketFile().exists());

    ASSERT_EQ(probe.Acquire("-a"), Outcome::Primary) << probe.GetLastError();
    std::vector<juce::String> received;
    probe.StartListening([&received](const juce::String& text) { received.push_back(text); });

    juce::String error;
    bool accepted = false;
    std::thread sender([&] {
        accepted = SingleInstance::SendMessage(probe.GetSocketFile(), juce::MemoryBlock("hello", 5), 2000, error);
    });
    sender.join();
    EXPECT_TRUE(accepted) << error;
    WaitFor(received, 1);
    EXPECT_EQ(received, std::vector<juce::String> { "hello" });
}

TEST_F(SingleInstanceTest, OversizeOrBrokenMessagesAreRefused)
{
    SingleInstance first("App", folder);
    ASSERT_EQ(first.Acquire({}), Outcome::Primary);
    std::vector<juce::String> received;
    first.StartListening([&received](const juce::String& text) { received.push_back(text); });

    // The sender refuses to send an oversize message at all.
    juce::MemoryBlock huge(SingleInstance::MaxMessageBytes + 1, true);
    juce::String error;
    EXPECT_FALSE(SingleInstance::SendMessage(first.GetSocketFile(), huge, 500, error));

    // A raw peer that announces too much, or sends invalid UTF-8, gets no acknowledgement.
    const auto rawExchange = [&](uint32_t announced, const std::string& payload) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, first.GetSocketFile().getFullPathName().toRawUTF8(), sizeof(address.sun_path) - 1);
        timeval tv { 2, 0 };
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(::send(fd, &announced, sizeof(announced), MSG_NOSIGNAL), 4);
        if (! payload.empty())
            ::send(fd, payload.data(), payload.size(), MSG_NOSIGNAL);
        char ack = 0;
        const auto got = ::recv(fd, &ack, 1, 0);
        ::close(fd);
        return got == 1 && ack == 1;
    };
    EXPECT_FALSE(rawExchange(static_cast<uint32_t>(SingleInstance::MaxMessageBytes + 1), "x"));
    EXPECT_FALSE(rawExchange(0xffffffffu, {}));
    EXPECT_FALSE(rawExchange(2, "\xff\xfe"));

    // The instance still serves proper messages afterwards.
    EXPECT_TRUE(SingleInstance::SendMessage(first.GetSocketFile(), juce::MemoryBlock("ok", 2), 2000, error)) << error;
    WaitFor(received, 1);
    EXPECT_EQ(received, std::vector<juce::String> { "ok" });
}

TEST_F(SingleInstanceTest, NoDeliveryAfterStopListening)
{
    SingleInstance first("App", folder);
    ASSERT_EQ(first.Acquire({}), Outcome::Primary);
    std::vector<juce::String> received;
    first.StartListening([&received](const juce::String& text) { received.push_back(text); });

    juce::String error;
    ASSERT_TRUE(SingleInstance::SendMessage(first.GetSocketFile(), juce::MemoryBlock("late", 4), 2000, error));
    first.StopListening(); // the posted delivery is still queued
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(first.GetSocketFile().exists());
}

TEST(SingleInstanceFolder, DefaultFolderIsPrivateToTheUser)
{
    const auto folder = SingleInstance::DefaultRuntimeFolder();
    ASSERT_NE(folder, juce::File());
    struct stat info {};
    ASSERT_EQ(::lstat(folder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST(SingleInstanceFolder, SharedOrLongRuntimeFolderFallsBackToAPrivateOne)
{
    const juce::String saved = juce::SystemStats::getEnvironmentVariable("XDG_RUNTIME_DIR", {});
    const auto restore = [&saved] { ::setenv("XDG_RUNTIME_DIR", saved.toRawUTF8(), 1); };

    // World-writable: not ours alone.
    ::setenv("XDG_RUNTIME_DIR", "/tmp", 1);
    const auto fallback = SingleInstance::DefaultRuntimeFolder();
    EXPECT_EQ(fallback.getFullPathName(), "/tmp/pryx-" + juce::String(static_cast<juce::int64>(::getuid())));

    // Too long for a socket path.
    const auto longFolder = juce::File::createTempFile("").getChildFile(juce::String::repeatedString("x", 90));
    ASSERT_TRUE(longFolder.createDirectory());
    ::chmod(longFolder.getFullPathName().toRawUTF8(), 0700);
    ::setenv("XDG_RUNTIME_DIR", longFolder.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ(SingleInstance::DefaultRuntimeFolder(), fallback);
    longFolder.getParentDirectory().deleteRecursively();
    restore();
}
} // namespace
} // namespace pz::Platform
