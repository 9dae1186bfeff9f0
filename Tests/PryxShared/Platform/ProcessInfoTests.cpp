#include "PryxShared/Platform/ProcessInfo.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace
{
TEST(ProcessInfo, NativeBuildIsNotEmulated)
{
    EXPECT_EQ(pz::Platform::ProcessInfo::GetBuildArchitecture(), pz::Platform::ProcessInfo::GetMachineArchitecture());
    EXPECT_FALSE(pz::Platform::ProcessInfo::IsEmulated());
}
} // namespace
