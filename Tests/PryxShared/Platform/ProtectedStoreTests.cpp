#include "PryxShared/Platform/ProtectedStore.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace
{
TEST(ProtectedStore, WithoutASecretServiceTheSecretStaysInMemory)
{
    // Without a session bus; a developer's real keyring is never touched.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string savedBus = bus != nullptr ? bus : "";
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");

    EXPECT_FALSE(pz::Platform::ProtectedStore::Store("TestSecret", "s3cret"));
    EXPECT_EQ(pz::Platform::ProtectedStore::Load("TestSecret"), "s3cret");
    pz::Platform::ProtectedStore::Store("TestSecret", "");
    EXPECT_EQ(pz::Platform::ProtectedStore::Load("TestSecret"), "");

    if (bus != nullptr)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);
}
} // namespace
