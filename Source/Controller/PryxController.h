#pragma once

// The top controller: creates, orders and destroys every other controller.
// Being filled in: the application object calls exactly these.
#include <juce_core/juce_core.h>

namespace pryx
{
class PryxController
{
public:
    PryxController();
    virtual ~PryxController();

    void StartupController();
    void OnApplicationInitialized();
    bool CanQuit();
    void Shutdown();
};
} // namespace pryx
