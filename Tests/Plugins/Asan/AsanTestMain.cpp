// Entry of the sanitizer build of the hosting tests: a JUCE runtime without the web view
// (this program compiles its own JUCE without it) and a home folder of its own.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    char templ[] = "/tmp/pryx-asan-test-XXXXXX";
    if (const char* root = ::mkdtemp(templ))
    {
        const std::string home = std::string(root) + "/home";
        ::mkdir(home.c_str(), 0700);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", home.c_str(), 1);
    }
    testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    return RUN_ALL_TESTS();
}
