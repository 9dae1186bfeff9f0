#pragma once

// A device type named "null" whose one device plays nothing: a thread of its own calls the
// audio callback once per block at the opened rate, with silent inputs. It lets the program and
// its tests run the whole device path on machines without a sound card. The device manager adds
// it only when asked.
#include <juce_audio_devices/juce_audio_devices.h>

namespace pryx
{
class NullAudioIODeviceType final : public juce::AudioIODeviceType
{
public:
    static constexpr const char* TypeName = "null";
    static constexpr const char* DeviceName = "Null Device";

    NullAudioIODeviceType();

    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool wantInputNames) const override;
    int getDefaultDeviceIndex(bool forInput) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice(const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;
};

class NullAudioIODevice final : public juce::AudioIODevice
{
public:
    static constexpr int NumChannels = 2;

    NullAudioIODevice();
    ~NullAudioIODevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0, 88200.0, 96000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 32, 64, 128, 256, 441, 512, 1024, 2048 }; }
    int getDefaultBufferSize() override { return 512; }

    juce::String open(const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double sampleRate,
                      int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start(juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override;
    juce::String getLastError() override { return {}; }

    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    // Blocks delivered since the last start.
    int64_t GetBlockCount() const noexcept { return blockCount.load(); }

private:
    class Clock;

    void RunBlocks(juce::Thread& thread);

    bool opened = false;
    double sampleRate = 44100.0;
    int bufferSize = 512;
    juce::BigInteger activeInputs, activeOutputs;
    juce::AudioBuffer<float> inputs, outputs;

    juce::CriticalSection callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr;
    std::unique_ptr<Clock> clock;
    std::atomic<int64_t> blockCount { 0 };
};
} // namespace pryx
