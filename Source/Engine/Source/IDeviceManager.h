#pragma once

// The process-wide owner of the audio and MIDI devices, as the rest of the program sees it.
// Every operation runs on the message thread unless it says otherwise.
#include "Engine/Source/RenderTypes.h"
#include "PryxShared/Utils/Result.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <map>
#include <memory>
#include <vector>

namespace pryx
{
class IDeviceManager
{
public:
    // Told while the device manager holds its device lock for reading, on the message thread.
    class Listener
    {
    public:
        virtual void OnDeviceFlagChanged(bool) {}
        // Also called at once for a listener added while the device runs.
        virtual void OnAudioDeviceAboutToStart(IDeviceManager*) {}
        virtual void OnAudioDeviceStopped(IDeviceManager*) {}
        virtual void OnAudioDeviceAdded(juce::String, bool) {}
        virtual void OnAudioDeviceRemoved(juce::String, bool) {}
        virtual void OnMidiInputAdded(juce::MidiDeviceInfo) {}
        virtual void OnMidiInputRemoved(juce::MidiDeviceInfo) {}
        virtual void OnDeviceConfigurationChanged() {}
        virtual ~Listener() = default;
    };

    using MidiInputMap = std::map<int32_t, juce::MidiDeviceInfo>;

    virtual ~IDeviceManager() = default;

    virtual pz::Result Initialize() = 0;
    virtual pz::Result Shutdown() = 0;
    // 9 when there is none.
    virtual pz::Result GetDeviceTypeNames(std::vector<juce::String>& names) = 0;
    virtual pz::Result SetDeviceType(const juce::String& typeName) = 0;
    virtual pz::Result GetDefaultDeviceName(juce::String& name, bool isInput) = 0;
    virtual pz::Result GetDeviceNames(std::vector<juce::String>& names, bool isInput, bool excludeUnavailable) = 0;
    virtual std::vector<juce::String> GetAvailableDeviceNames(const std::vector<juce::String>& names) = 0;
    // An empty name closes that side.
    virtual pz::Result SetDevice(const juce::String& name, bool isInput) = 0;
    virtual juce::String GetDeviceName(bool isInput) const = 0;
    // Mode 0: every channel by index; mode 1: the active channels, numbered from 0.
    virtual pz::Result GetChannelNames(bool forOutput, int32_t mode, std::map<int32_t, juce::String>& names) = 0;

    // MIDI inputs. A choice number is 0 for none, 1 for all ("@"), n + 2 for input n.
    virtual pz::Result GetMidiInputDevices(MidiInputMap& devices) = 0;
    virtual pz::Result GetMidiInputIndex(const juce::String& identifier, int32_t& choice) = 0;
    virtual pz::Result GetMidiInputIdentifier(int32_t choice, juce::String& identifier) = 0;
    virtual pz::Result GetDefaultMidiInput(juce::String& identifier, int32_t& value) = 0;
    // Any thread. The callback is called on JUCE's MIDI input thread.
    virtual pz::Result AddMidiInputCallback(const juce::String& identifier, juce::MidiInputCallback* callback) = 0;
    virtual pz::Result RemoveMidiInputCallback(const juce::String& identifier, juce::MidiInputCallback* callback) = 0;

    // 6 (Result_Device) when no device is open afterwards.
    virtual pz::Result ApplyDeviceSetup() = 0;
    virtual void CloseDevice() = 0;
    virtual pz::Result StartDevice() = 0;
    virtual void StopDevice() = 0;
    virtual bool IsDevicePlaying() const = 0;
    virtual pz::Result SetChannelCounts(int32_t inputs, int32_t outputs) = 0;
    // Closes the audio device while the program is in the background; the set-up is kept.
    virtual void SetSuspended(bool suspended) = 0;
    // Any thread.
    virtual bool IsSuspended() const = 0;
    virtual juce::AudioDeviceManager* GetAudioDeviceManager() = 0;
    virtual pz::Result SetSampleRate(double rate) = 0;
    virtual double GetSampleRate() const = 0;
    virtual pz::Result SetBufferSize(int32_t samples) = 0;
    virtual int32_t GetBufferSize() const = 0;
    virtual pz::Result SetActiveChannels(juce::BigInteger channels, bool isInput) = 0;
    virtual AudioSetup GetAudioSetup() const = 0;
    virtual pz::Result SetAudioSetup(const AudioSetup& setup) = 0;
    // Audio thread: refers buffer to the inputs or outputs of the block in progress.
    virtual pz::Result GetDeviceBuffer(juce::AudioBuffer<float>& buffer, bool isInput) = 0;
    virtual bool GetDeviceFlag() const = 0;
    virtual void SetDeviceFlag(bool flag) = 0;
    virtual std::unique_ptr<juce::XmlElement> ReadDeviceConfig() = 0;
    virtual pz::Result SaveDeviceConfig() = 0;
    virtual void NotifyDeviceConfigurationChanged() = 0;
    virtual pz::Result AddListener(Listener* listener) = 0;
    virtual pz::Result RemoveListener(Listener* listener) = 0;
};
} // namespace pryx
