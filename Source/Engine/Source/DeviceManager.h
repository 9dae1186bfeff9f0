#pragma once

// The process-wide audio and MIDI device manager. No audio or MIDI device support exists yet:
// it opens nothing and says so (Result_Device) whenever a device is asked for.
#include "PryxShared/Utils/Result.h"

#include <atomic>

namespace pryx
{
class DeviceManager
{
public:
    // Created on first use; safe to call from any thread.
    static DeviceManager& GetInstance();

    // Prepares the device types and the stored set-up; with none available there is nothing to open.
    pz::Result Initialize();
    // Answers Result_Device: no device is open afterwards.
    pz::Result OpenAudioDevice();
    void CloseAudioDevice();
    // Remembers whether the program is in the background; there is no device to close or reopen.
    void SetSuspended(bool suspended);
    bool IsSuspended() const { return suspended; }
    bool IsAudioDeviceOpen() const { return false; }
    void Shutdown();

    bool IsInitialized() const { return initialized; }

private:
    DeviceManager() = default;

    std::atomic<bool> initialized { false };
    std::atomic<bool> suspended { false };
};
} // namespace pryx
