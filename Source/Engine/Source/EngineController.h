#pragma once

// Owner of the document's processing: the engine lock shared with the audio render, the
// transport, and the listeners told when the engine is ready. There is no processing graph
// yet, so the engine never becomes initialised and nothing renders.
#include "PryxShared/Utils/Result.h"
#include "Time/TimeManager.h"
#include "Time/Transport.h"

#include <mutex>
#include <string>
#include <vector>

namespace pryx
{
class PryxController;

// Told when the engine has its processing graph (and when it loses it).
class IEngineListener
{
public:
    virtual ~IEngineListener() = default;
    virtual void OnEngineInitialized(bool initialized) = 0;
};

class EngineController
{
public:
    explicit EngineController(PryxController& owner);
    ~EngineController();

    EngineController(const EngineController&) = delete;
    EngineController& operator=(const EngineController&) = delete;

    std::recursive_mutex& GetEngineMutex() { return engineMutex; }
    TimeManager& GetTimeManager() { return timeManager; }
    Transport& GetTransport() { return transport; }

    // The audio engine library's version; empty while the library reports none.
    std::string GetEngineVersion() const;

    bool IsInitialized() const { return initialized; }
    void SetInitialized(bool isInitialized) { initialized = isInitialized; }
    bool IsOfflineRendering() const { return offlineRendering; }
    // Stops the engine's processing.
    void Stop();

    // Call under the engine lock.
    void AddEngineListener(IEngineListener* listener);
    void RemoveEngineListener(IEngineListener* listener);

private:
    PryxController& owner;
    std::recursive_mutex engineMutex;
    TimeManager timeManager;
    Transport transport { timeManager };
    std::vector<IEngineListener*> engineListeners;
    bool initialized = false;
    bool offlineRendering = false;
};
} // namespace pryx
