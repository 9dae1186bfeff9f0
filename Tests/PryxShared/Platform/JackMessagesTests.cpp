#include "PryxShared/Platform/JackMessages.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{
std::mutex receivedMutex;
std::vector<std::string> received;

void Receive(const char* text)
{
    const std::lock_guard lock(receivedMutex);
    received.emplace_back(text);
}

std::vector<std::string> TakeReceived()
{
    const std::lock_guard lock(receivedMutex);
    return std::exchange(received, {});
}

// Asks the JACK library for a client without starting a server, as the audio device scan does; answers
// false when a server is running after all (the library then has nothing to complain about).
bool FailToConnect()
{
    using Open = void* (*)(const char*, int, int*, ...);
    using Close = int (*)(void*);
    void* library = ::dlopen("libjack.so.0", RTLD_LAZY | RTLD_NOLOAD);
    const auto open = reinterpret_cast<Open>(::dlsym(library, "jack_client_open"));
    const auto close = reinterpret_cast<Close>(::dlsym(library, "jack_client_close"));
    ::dlclose(library);
    int status = 0;
    constexpr int noStartServer = 0x01;
    if (void* client = open("PryxJackMessagesTest", noStartServer, &status))
    {
        close(client);
        return false;
    }
    return true;
}

TEST(JackMessages, TheLibrarysComplaintsReachTheReceiverInsteadOfStandardError)
{
    if (! pz::Platform::JackMessages::Redirect(&Receive))
        GTEST_SKIP() << "the JACK client library is not installed";
    TakeReceived();

    testing::internal::CaptureStderr();
    const bool failed = FailToConnect();
    const std::string redirectedErr = testing::internal::GetCapturedStderr();
    const auto messages = TakeReceived();

    pz::Platform::JackMessages::Redirect(nullptr);
    if (! failed)
        GTEST_SKIP() << "a JACK server is running";
    EXPECT_EQ(redirectedErr, "");
    ASSERT_FALSE(messages.empty());
    for (const auto& m : messages)
        EXPECT_FALSE(m.empty());

    // Given back, the library writes to standard error again and the receiver hears nothing.
    testing::internal::CaptureStderr();
    FailToConnect();
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(TakeReceived().empty());
}
} // namespace
