#include "PryxApplication.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    // Without a display JUCE cannot open a window; say so instead of failing deep inside the toolkit.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0'))
    {
        std::fprintf(stderr, "Pryx needs a graphical display (DISPLAY is not set).\n");
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new pryx::PryxApplication(); };
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
