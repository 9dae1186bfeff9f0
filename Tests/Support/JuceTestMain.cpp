// Test entry for everything that links JUCE.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace juce { extern int juce_gtkWebkitMain(int argc, const char* argv[]); }

namespace
{
// JUCE only installs its X error handler when an application factory exists; without one Xlib
// ends the process on the first harmless error under a bare X server.
juce::JUCEApplicationBase* noApplication() { return nullptr; }

// Tests never touch the real home: every folder the program derives from the environment is a fresh
// one, the temporary folder included, so test processes run side by side never pick the same names.
void isolateHome()
{
    char templ[] = "/tmp/pryx-test-XXXXXX";
    const char* root = ::mkdtemp(templ);
    if (root == nullptr)
        return;
    const std::string base = root;
    for (const char* sub : { "/home", "/config", "/data", "/cache", "/runtime", "/tmp" })
        ::mkdir((base + sub).c_str(), 0700);
    ::setenv("HOME", (base + "/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
    ::setenv("TMPDIR", (base + "/tmp").c_str(), 1);
    ::setenv("PRYX_TEST_ROOT", base.c_str(), 1);
}
} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--juce-gtkwebkitfork-child")
            return juce::juce_gtkWebkitMain(argc, const_cast<const char**>(argv));

    juce::JUCEApplicationBase::createInstance = &noApplication;
    isolateHome();
    testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    return RUN_ALL_TESTS();
}
