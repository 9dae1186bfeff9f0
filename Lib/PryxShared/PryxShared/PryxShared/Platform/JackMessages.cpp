#include "PryxShared/Platform/JackMessages.h"

#include <dlfcn.h>

namespace pz::Platform::JackMessages
{
namespace
{
using SetFunction = void (*)(Receiver);

// Loaded once and never unloaded: the audio device layer keeps using the same library.
void* Library()
{
    static void* const handle = [] {
        void* library = ::dlopen("libjack.so.0", RTLD_LAZY);
        return library != nullptr ? library : ::dlopen("libjack.so", RTLD_LAZY);
    }();
    return handle;
}
} // namespace

bool Redirect(Receiver receiver)
{
    void* library = Library();
    if (library == nullptr)
        return false;
    const auto setError = reinterpret_cast<SetFunction>(::dlsym(library, "jack_set_error_function"));
    const auto setInfo = reinterpret_cast<SetFunction>(::dlsym(library, "jack_set_info_function"));
    if (setError != nullptr)
        setError(receiver);
    if (setInfo != nullptr)
        setInfo(receiver);
    return setError != nullptr;
}
} // namespace pz::Platform::JackMessages
