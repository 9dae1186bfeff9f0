#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace pryx_test
{
// The folder the test main made for this run, or the system's temporary folder when run without it.
inline juce::File TestRoot()
{
    const char* root = std::getenv("PRYX_TEST_ROOT");
    return root != nullptr ? juce::File(root) : juce::File::getSpecialLocation(juce::File::tempDirectory);
}

// An empty folder of that name under the test root; what an earlier run left there is removed first.
inline juce::File FreshFolder(const char* name)
{
    auto folder = TestRoot().getChildFile(name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}
} // namespace pryx_test
