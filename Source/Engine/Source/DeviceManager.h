#pragma once

// The process-wide owner of the audio and MIDI devices. It wraps one JUCE device manager, keeps
// the set-up the program wants, hands every device block to the engine controller and tells its
// listeners when the device starts or stops and when devices come and go.
#include "Engine/Source/IDeviceManager.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>

namespace pryx
{
class EngineController;

class DeviceManager final : public IDeviceManager,
                            public juce::AudioIODeviceCallback,
                            private juce::Timer,
                            private juce::AudioIODeviceType::Listener,
                            public juce::DeletedAtShutdown
{
public:
    using Listener = IDeviceManager::Listener;

    // Created on first use; JUCE deletes it when the application shuts down.
    static DeviceManager& GetInstance();
    // The instance when there is one; never creates it.
    static DeviceManager* GetExistingInstance();

    // Adds the "null" device type (a silent device driven by a thread of its own) to the types
    // the following Initialize offers, ahead of the others. Also on when the environment variable
    // PRYX_NULL_AUDIO_DEVICE is "1".
    static void SetNullDeviceTypeEnabled(bool enabled);
    static bool IsNullDeviceTypeEnabled();

    ~DeviceManager() override;

    // The engine that renders the device blocks; null to unbind. Waits for a block in progress.
    void SetEngineController(EngineController* engine);
    // Unbinds engine when it is the one bound.
    void ReleaseEngineController(EngineController* engine);

    // IDeviceManager
    pz::Result Initialize() override;
    pz::Result Shutdown() override;
    pz::Result GetDeviceTypeNames(std::vector<juce::String>& names) override;
    pz::Result SetDeviceType(const juce::String& typeName) override;
    pz::Result GetDefaultDeviceName(juce::String& name, bool isInput) override;
    pz::Result GetDeviceNames(std::vector<juce::String>& names, bool isInput, bool excludeUnavailable) override;
    std::vector<juce::String> GetAvailableDeviceNames(const std::vector<juce::String>& names) override;
    pz::Result SetDevice(const juce::String& name, bool isInput) override;
    juce::String GetDeviceName(bool isInput) const override;
    pz::Result GetChannelNames(bool forOutput, int32_t mode, std::map<int32_t, juce::String>& names) override;
    pz::Result GetMidiInputDevices(MidiInputMap& devices) override;
    pz::Result GetMidiInputIndex(const juce::String& identifier, int32_t& choice) override;
    pz::Result GetMidiInputIdentifier(int32_t choice, juce::String& identifier) override;
    pz::Result GetDefaultMidiInput(juce::String& identifier, int32_t& value) override;
    pz::Result AddMidiInputCallback(const juce::String& identifier, juce::MidiInputCallback* callback) override;
    pz::Result RemoveMidiInputCallback(const juce::String& identifier, juce::MidiInputCallback* callback) override;
    pz::Result ApplyDeviceSetup() override;
    void CloseDevice() override;
    pz::Result StartDevice() override { return ApplyDeviceSetup(); }
    void StopDevice() override { CloseDevice(); }
    bool IsDevicePlaying() const override;
    pz::Result SetChannelCounts(int32_t inputs, int32_t outputs) override;
    void SetSuspended(bool suspended) override;
    bool IsSuspended() const override { return suspended.load(); }
    juce::AudioDeviceManager* GetAudioDeviceManager() override { return juceManager.get(); }
    pz::Result SetSampleRate(double rate) override;
    double GetSampleRate() const override { return cachedSetup.sampleRate; }
    pz::Result SetBufferSize(int32_t samples) override;
    int32_t GetBufferSize() const override { return cachedSetup.bufferSize; }
    pz::Result SetActiveChannels(juce::BigInteger channels, bool isInput) override;
    AudioSetup GetAudioSetup() const override;
    pz::Result SetAudioSetup(const AudioSetup& setup) override;
    pz::Result GetDeviceBuffer(juce::AudioBuffer<float>& buffer, bool isInput) override;
    bool GetDeviceFlag() const override { return deviceFlag; }
    void SetDeviceFlag(bool flag) override;
    std::unique_ptr<juce::XmlElement> ReadDeviceConfig() override;
    pz::Result SaveDeviceConfig() override;
    void NotifyDeviceConfigurationChanged() override;
    pz::Result AddListener(Listener* listener) override;
    pz::Result RemoveListener(Listener* listener) override;

    // Between Initialize and Shutdown.
    bool IsInitialized() const { return juceManager != nullptr; }
    bool IsDeviceRunning() const { return deviceRunning; }
    // Current audio device's latencies; 0 without a device.
    int GetInputLatency() const;
    int GetOutputLatency() const;

    // Compares the device lists with the cached ones and tells the listeners what came and went.
    void RefreshAvailableAudioDevices(bool isInput);
    void RefreshAvailableMidiDevices();
    // The device list of the current type changed.
    void HandleDeviceListChanged();

    // Device blocks that found the device lock taken and went out silent.
    int64_t GetMissedBlockCount() const noexcept { return missedBlocks.load(); }

    // juce::AudioIODeviceCallback
    void audioDeviceIOCallbackWithContext(const float* const* inputChannelData, int numInputChannels,
                                          float* const* outputChannelData, int numOutputChannels, int numSamples,
                                          const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError(const juce::String&) override {}

private:
    DeviceManager();

    class JuceDeviceManager;
    // Re-applies the set-up when a step of a set-up change throws.
    struct SetupReopenGuard;

    void timerCallback() override;
    void audioDeviceListChanged() override { HandleDeviceListChanged(); }

    void CopyCurrentSetup();
    void EnsureDefaultChannels();
    void RebuildUnavailableDevices();
    bool IsInDeviceList(const juce::String& name, bool isInput) const;
    // Runs on the message thread: at once when already there, else posted.
    void OnMessageThread(std::function<void()> work);
    void HandleDeviceStarted(const juce::String& deviceName);
    void HandleDeviceStopped();
    template <typename Call>
    void CallListeners(Call&& call);
    bool IsMidiInputEnabled(const juce::String& identifier) const;
    void DisableMidiInputIfUnused(const juce::String& identifier);
    // On Linux the device types report no list changes: the timer compares the sound cards.
    void PollDeviceList();
    void ReplaceCurrentDeviceType();

    bool deviceRunning = false;
    bool setupChangePending = true;
    bool deviceFlag = false;
    std::atomic<bool> suspended { false };
    juce::AudioDeviceManager::AudioDeviceSetup cachedSetup;
    std::unique_ptr<juce::AudioDeviceManager> juceManager;
    juce::AudioBuffer<float> inputCopy;
    juce::AudioBuffer<float> outputBuffer;
    std::vector<juce::String> inputDeviceNames;
    std::vector<juce::String> outputDeviceNames;
    MidiInputMap midiInputs;
    juce::ListenerList<Listener> listeners;
    juce::ReadWriteLock deviceLock;
    std::set<juce::String> unavailableDevices;
    juce::String listenedTypeName;
    juce::String asioTypeName;

    EngineController* engine = nullptr;
    std::atomic<int64_t> missedBlocks { 0 };
    juce::String soundCardList;
    std::mutex midiRegistryMutex;
    std::multimap<juce::MidiInputCallback*, juce::String> midiRegistry;

    JUCE_DECLARE_WEAK_REFERENCEABLE(DeviceManager)
};
} // namespace pryx
