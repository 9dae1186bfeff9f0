#include "effects/reverb/ImpulseResponseLoader.h"

#include "core/ErrorReport.h"
#include "dsp/Convolver.h"
#include "resources/BundledAudio.h"

#include <algorithm>
#include <chrono>
#include <vector>

ImpulseResponseLoader::ImpulseResponseLoader (std::shared_ptr<Convolver> c, bool useWorker) : convolver (std::move (c))
{
    if (useWorker)
        worker = std::thread ([this] { run(); });
}

ImpulseResponseLoader::~ImpulseResponseLoader()
{
    stopping.store (true);
    {
        std::lock_guard<std::mutex> lock (mutex);
    }
    wake.notify_all();
    if (worker.joinable())
        worker.join();
}

void ImpulseResponseLoader::request (std::string_view name)
{
    post (name, false);
}

void ImpulseResponseLoader::requestClear()
{
    post ({}, true);
}

void ImpulseResponseLoader::post (std::string_view name, bool clear)
{
    if (! worker.joinable())
    {
        serve (std::string (name), clear);
        return;
    }
    // Longer names than any resource has cannot name one: cut, they fail the look-up as they would anyway.
    const size_t length = std::min (name.size(), kMaxNameLength);
    {
        SpinLockGuard guard (pendingLock);
        std::copy_n (name.data(), length, pendingName.data());
        pendingLength = length;
        pendingClear = clear;
    }
    requested.fetch_add (1, std::memory_order_release);
    // No lock here: the worker also wakes on its own every few milliseconds, so a missed wake only delays.
    wake.notify_one();
}

void ImpulseResponseLoader::waitUntilIdle()
{
    if (! worker.joinable())
        return;
    std::unique_lock<std::mutex> lock (mutex);
    idle.wait (lock, [this] { return served.load() >= requested.load() || stopping.load(); });
}

void ImpulseResponseLoader::run()
{
    uint64_t handled = 0;
    std::string name;
    name.reserve (kMaxNameLength);
    while (! stopping.load())
    {
        {
            std::unique_lock<std::mutex> lock (mutex);
            wake.wait_for (lock, std::chrono::milliseconds (20),
                           [&] { return stopping.load() || requested.load (std::memory_order_acquire) != handled; });
        }
        if (stopping.load())
            break;
        const uint64_t latest = requested.load (std::memory_order_acquire);
        if (latest == handled)
            continue;
        bool clear = false;
        {
            SpinLockGuard guard (pendingLock);
            name.assign (pendingName.data(), pendingLength);
            clear = pendingClear;
        }
        // Only the newest request matters: earlier ones would be replaced at once.
        serve (name, clear);
        handled = latest;
        {
            std::lock_guard<std::mutex> lock (mutex);
            served.store (handled);
        }
        idle.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock (mutex);
        served.store (requested.load());
    }
    idle.notify_all();
}

void ImpulseResponseLoader::serve (const std::string& name, bool clear)
{
    if (convolver == nullptr)
        return;
    if (clear || ! loadNow (name, *convolver))
        convolver->clear();
}

bool ImpulseResponseLoader::loadNow (const std::string& name, Convolver& target)
{
    std::vector<float> samples;
    int32_t sampleRate = 0;
    int32_t numChannels = 0;
    const bool ok = getBundledAudio (name, samples, sampleRate, numChannels);
    // Reported under the name of the loading step it stands for.
    if (! ZB_ASSERT_AS (ok, "ok", "fx::setConvolverIRType", "?? "))
        return false;
    target.loadImpulseResponseData (samples, sampleRate, numChannels);
    target.waitForLoader();
    return target.isReady();
}
