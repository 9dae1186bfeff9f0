#include "CommandLine/CommandLineOptions.h"
#include "PryxApplication.h"
#include "PryxShared/Platform/SingleInstance.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace juce { extern int juce_gtkWebkitMain(int argc, const char* argv[]); }

int main(int argc, char* argv[])
{
    // The web view runs in a child process started from this executable: it is no new start of
    // the program and must not hand anything over.
    if (argc >= 2 && std::strcmp(argv[1], "--juce-gtkwebkitfork-child") == 0)
        return juce::juce_gtkWebkitMain(argc, const_cast<const char**>(argv));

    // Without a display JUCE cannot open a window; say so instead of failing deep inside the toolkit.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0'))
    {
        std::fprintf(stderr, "Pryx needs a graphical display (DISPLAY is not set).\n");
        return 1;
    }

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add(juce::String::fromUTF8(argv[i]));
    arguments = pryx::CommandLineOptions::MakePathsAbsolute(arguments, juce::File::getCurrentWorkingDirectory());

    // A later start hands its command line to the running instance and ends.
    pz::Platform::SingleInstance instance("Ostra");
    switch (instance.Acquire(pryx::CommandLineOptions::BuildCommandLine(arguments)))
    {
        case pz::Platform::SingleInstance::Outcome::HandedOver:
            return 0;
        case pz::Platform::SingleInstance::Outcome::Failed:
            std::fprintf(stderr, "Pryx cannot start: %s\n", instance.GetLastError().toRawUTF8());
            return 1;
        case pz::Platform::SingleInstance::Outcome::Primary:
            break;
    }

    pryx::PryxApplication::SetSingleInstance(&instance);
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new pryx::PryxApplication(); };
    const int exitCode = juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
    pryx::PryxApplication::SetSingleInstance(nullptr);
    return exitCode;
}
