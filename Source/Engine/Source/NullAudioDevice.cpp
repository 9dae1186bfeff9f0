#include "Engine/Source/NullAudioDevice.h"

namespace pryx
{
namespace
{
juce::StringArray ChannelNames(const char* prefix)
{
    juce::StringArray names;
    for (int i = 1; i <= NullAudioIODevice::NumChannels; ++i)
        names.add(juce::String(prefix) + " " + juce::String(i));
    return names;
}

// Only the channels the device has.
juce::BigInteger Limited(const juce::BigInteger& wanted)
{
    juce::BigInteger active = wanted;
    active.setRange(NullAudioIODevice::NumChannels, juce::jmax(0, active.getHighestBit() + 1), false);
    return active;
}
} // namespace

NullAudioIODeviceType::NullAudioIODeviceType() : juce::AudioIODeviceType(TypeName) {}

juce::StringArray NullAudioIODeviceType::getDeviceNames(bool) const { return { DeviceName }; }

int NullAudioIODeviceType::getIndexOfDevice(juce::AudioIODevice* device, bool) const
{
    return dynamic_cast<NullAudioIODevice*>(device) != nullptr ? 0 : -1;
}

juce::AudioIODevice* NullAudioIODeviceType::createDevice(const juce::String& outputDeviceName,
                                                         const juce::String& inputDeviceName)
{
    if (outputDeviceName != DeviceName && inputDeviceName != DeviceName)
        return nullptr;
    return new NullAudioIODevice();
}

// Paces the blocks on a thread of its own.
class NullAudioIODevice::Clock final : public juce::Thread
{
public:
    explicit Clock(NullAudioIODevice& owner) : juce::Thread("Null audio device"), device(owner) {}
    ~Clock() override { stopThread(2000); }
    void run() override { device.RunBlocks(*this); }

private:
    NullAudioIODevice& device;
};

NullAudioIODevice::NullAudioIODevice() : juce::AudioIODevice(NullAudioIODeviceType::DeviceName, NullAudioIODeviceType::TypeName) {}

NullAudioIODevice::~NullAudioIODevice() { close(); }

juce::StringArray NullAudioIODevice::getOutputChannelNames() { return ChannelNames("Output"); }

juce::StringArray NullAudioIODevice::getInputChannelNames() { return ChannelNames("Input"); }

juce::String NullAudioIODevice::open(const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                     double newSampleRate, int bufferSizeSamples)
{
    close();
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    bufferSize = bufferSizeSamples > 0 ? bufferSizeSamples : getDefaultBufferSize();
    activeInputs = Limited(inputChannels);
    activeOutputs = Limited(outputChannels);
    inputs.setSize(activeInputs.countNumberOfSetBits(), bufferSize);
    outputs.setSize(activeOutputs.countNumberOfSetBits(), bufferSize);
    opened = true;
    return {};
}

void NullAudioIODevice::close()
{
    stop();
    opened = false;
}

void NullAudioIODevice::start(juce::AudioIODeviceCallback* newCallback)
{
    if (! opened || newCallback == nullptr)
        return;
    if (newCallback == callback)
        return;
    stop();

    newCallback->audioDeviceAboutToStart(this);
    {
        const juce::ScopedLock lock(callbackLock);
        callback = newCallback;
    }
    blockCount = 0;
    clock = std::make_unique<Clock>(*this);
    clock->startThread(juce::Thread::Priority::highest);
}

void NullAudioIODevice::stop()
{
    // The thread ends before the callback hears that it stopped, as with a real device.
    clock.reset();
    juce::AudioIODeviceCallback* old = nullptr;
    {
        const juce::ScopedLock lock(callbackLock);
        std::swap(old, callback);
    }
    if (old != nullptr)
        old->audioDeviceStopped();
}

bool NullAudioIODevice::isPlaying()
{
    const juce::ScopedLock lock(callbackLock);
    return callback != nullptr;
}

void NullAudioIODevice::RunBlocks(juce::Thread& thread)
{
    const double blockMs = 1000.0 * bufferSize / sampleRate;
    double due = juce::Time::getMillisecondCounterHiRes();

    while (! thread.threadShouldExit())
    {
        {
            const juce::ScopedLock lock(callbackLock);
            if (callback != nullptr)
            {
                inputs.clear();
                callback->audioDeviceIOCallbackWithContext(inputs.getArrayOfReadPointers(), inputs.getNumChannels(),
                                                           outputs.getArrayOfWritePointers(), outputs.getNumChannels(),
                                                           bufferSize, {});
            }
        }
        ++blockCount;

        due += blockMs;
        double now = juce::Time::getMillisecondCounterHiRes();
        // A stall longer than a few blocks is not caught up in a burst.
        if (now - due > 4.0 * blockMs)
            due = now;
        while (due > now && ! thread.threadShouldExit())
        {
            thread.wait(juce::jmax(1, (int) (due - now)));
            now = juce::Time::getMillisecondCounterHiRes();
        }
    }
}
} // namespace pryx
