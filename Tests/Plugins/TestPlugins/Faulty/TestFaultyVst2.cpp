// A VST2 plug-in that never hands out its effect: built with PRYX_FAULTY_CRASH it crashes with
// SIGSEGV in its entry point, otherwise it sleeps there for ever.
#include <pluginterfaces/fst/fst.h>

#include <csignal>
#include <unistd.h>

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback)
{
#if PRYX_FAULTY_CRASH
    ::raise(SIGSEGV);
#else
    for (;;)
        ::sleep(1000);
#endif
    return nullptr;
}
