#pragma once

#include "dsp/SpinLock.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

class Convolver;

// Puts built-in impulse responses (resource name + ".flac") into a convolver. Requests come from the
// audio thread, so decoding, preparing and freeing a replaced response happen on a worker of our own;
// the convolver plays without a response until the new one is installed. Without a worker (offline use)
// a request is served at once on the calling thread.
class ImpulseResponseLoader
{
public:
    static constexpr size_t kMaxNameLength = 127;

    ImpulseResponseLoader (std::shared_ptr<Convolver> convolver, bool useWorker);
    ~ImpulseResponseLoader();
    ImpulseResponseLoader (const ImpulseResponseLoader&) = delete;
    ImpulseResponseLoader& operator= (const ImpulseResponseLoader&) = delete;

    // Loads the named response; a name that has no resource leaves the convolver without one (reported).
    // Does not allocate or block when there is a worker.
    void request (std::string_view name);
    // Drops the convolver's response.
    void requestClear();
    // Blocks until every request made so far is served (tests and offline rendering).
    void waitUntilIdle();

    // Decodes and installs a response on the calling thread; false when the resource is missing.
    static bool loadNow (const std::string& name, Convolver& convolver);

private:
    void post (std::string_view name, bool clear);
    void serve (const std::string& name, bool clear);
    void run();

    std::shared_ptr<Convolver> convolver;
    SpinLock pendingLock;
    std::array<char, kMaxNameLength + 1> pendingName {};
    size_t pendingLength = 0;
    bool pendingClear = false;
    std::atomic<uint64_t> requested { 0 };
    std::atomic<uint64_t> served { 0 };
    std::atomic<bool> stopping { false };
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::thread worker;
};
