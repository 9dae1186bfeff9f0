#include "Engine/Source/DeviceManager.h"

#include "Engine/Source/DeviceConfig.h"
#include "Engine/Source/EngineController.h"
#include "Engine/Source/NullAudioDevice.h"
#include "PryxShared/Platform/SoundCards.h"

#include <algorithm>
#include <cstdlib>

namespace pryx
{
namespace
{
constexpr int ChannelsNeeded = 32;
constexpr int DeviceListPollMs = 2000;

std::mutex instanceMutex;
DeviceManager* instance = nullptr;
std::atomic<bool> nullTypeEnabled { false };

bool IsMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

// Runs work on the message thread and waits for it; at once when already there.
void RunOnMessageThreadAndWait(const std::function<void()>& work)
{
    if (IsMessageThread() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        work();
        return;
    }
    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void* context) -> void* {
            (*static_cast<const std::function<void()>*>(context))();
            return nullptr;
        },
        const_cast<std::function<void()>*>(&work));
}

bool Contains(const std::vector<juce::String>& names, const juce::String& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

juce::BigInteger FirstChannels(int count)
{
    juce::BigInteger channels;
    if (count > 0)
        channels.setRange(0, count, true);
    return channels;
}
} // namespace

// JUCE's device manager with the silent "null" type in front when it is asked for.
class DeviceManager::JuceDeviceManager final : public juce::AudioDeviceManager
{
public:
    void createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types) override
    {
        if (DeviceManager::IsNullDeviceTypeEnabled())
            types.add(new NullAudioIODeviceType());
        juce::AudioDeviceManager::createAudioDeviceTypes(types);
    }

    // A new, unscanned object of the named type; none when no such type exists.
    std::unique_ptr<juce::AudioIODeviceType> CreateType(const juce::String& typeName)
    {
        juce::OwnedArray<juce::AudioIODeviceType> types;
        createAudioDeviceTypes(types);
        for (int i = 0; i < types.size(); ++i)
            if (types[i]->getTypeName() == typeName)
                return std::unique_ptr<juce::AudioIODeviceType>(types.removeAndReturn(i));
        return nullptr;
    }
};

struct DeviceManager::SetupReopenGuard
{
    DeviceManager& owner;
    ~SetupReopenGuard()
    {
        if (std::uncaught_exceptions() > 0)
        {
            owner.setupChangePending = true;
            owner.ApplyDeviceSetup();
        }
    }
};

DeviceManager& DeviceManager::GetInstance()
{
    const std::lock_guard<std::mutex> lock(instanceMutex);
    if (instance == nullptr)
        instance = new DeviceManager();
    return *instance;
}

DeviceManager* DeviceManager::GetExistingInstance()
{
    const std::lock_guard<std::mutex> lock(instanceMutex);
    return instance;
}

void DeviceManager::SetNullDeviceTypeEnabled(bool enabled) { nullTypeEnabled = enabled; }

bool DeviceManager::IsNullDeviceTypeEnabled()
{
    if (nullTypeEnabled.load())
        return true;
    const char* text = std::getenv("PRYX_NULL_AUDIO_DEVICE");
    return text != nullptr && juce::String(text) == "1";
}

DeviceManager::DeviceManager()
{
    cachedSetup.sampleRate = 0.0;
    cachedSetup.bufferSize = 0;
    cachedSetup.useDefaultInputChannels = true;
    cachedSetup.useDefaultOutputChannels = true;
}

DeviceManager::~DeviceManager()
{
    stopTimer();
    if (juceManager != nullptr)
    {
        juceManager->removeAudioCallback(this);
        juceManager.reset();
    }
    masterReference.clear();
    const std::lock_guard<std::mutex> lock(instanceMutex);
    if (instance == this)
        instance = nullptr;
}

void DeviceManager::SetEngineController(EngineController* newEngine)
{
    const juce::ScopedWriteLock lock(deviceLock);
    engine = newEngine;
}

void DeviceManager::ReleaseEngineController(EngineController* oldEngine)
{
    const juce::ScopedWriteLock lock(deviceLock);
    if (engine == oldEngine)
        engine = nullptr;
}

pz::Result DeviceManager::Initialize()
{
    stopTimer();
    if (juceManager != nullptr)
    {
        juceManager->removeAudioCallback(this);
        juceManager.reset();
    }
    juceManager = std::make_unique<JuceDeviceManager>();

    bool inputWanted = true;
    if (auto element = ReadDeviceConfig())
    {
        inputWanted = element->getStringAttribute("audioInputDeviceName").isNotEmpty();
        const juce::String error = juceManager->initialise(ChannelsNeeded, ChannelsNeeded, element.get(), true, {}, nullptr);
        if (error.isNotEmpty())
            juceManager->initialiseWithDefaultDevices(ChannelsNeeded, ChannelsNeeded);
    }
    else
    {
        juceManager->initialiseWithDefaultDevices(ChannelsNeeded, ChannelsNeeded);
    }

    // No device type of this system has drivers that may fail to load, so none is ever unavailable.
    asioTypeName.clear();

    RebuildUnavailableDevices();
    GetDeviceNames(inputDeviceNames, true, true);
    GetDeviceNames(outputDeviceNames, false, true);
    GetMidiInputDevices(midiInputs);

    CopyCurrentSetup();
    EnsureDefaultChannels();

    juce::String name;
    if (inputWanted && cachedSetup.inputDeviceName.isEmpty() && GetDefaultDeviceName(name, true) == pz::Result_Success)
        cachedSetup.inputDeviceName = name;
    if (cachedSetup.outputDeviceName.isEmpty() && GetDefaultDeviceName(name, false) == pz::Result_Success)
        cachedSetup.outputDeviceName = name;

    juceManager->setAudioDeviceSetup(cachedSetup, true);
    juceManager->addAudioCallback(this);

    if (auto* type = juceManager->getCurrentDeviceTypeObject())
    {
        listenedTypeName = type->getTypeName();
        type->addListener(this);
    }

    soundCardList = pz::Platform::SoundCards::ReadCardList();
    startTimer(DeviceListPollMs);
    return pz::Result_Success;
}

pz::Result DeviceManager::Shutdown()
{
    stopTimer();
    if (juceManager == nullptr)
        return pz::Result_Success;

    for (auto* type : juceManager->getAvailableDeviceTypes())
        if (type->getTypeName() == listenedTypeName)
            type->removeListener(this);

    SaveDeviceConfig();
    CloseDevice();
    juceManager->removeAudioCallback(this);
    juceManager.reset();
    return pz::Result_Success;
}

pz::Result DeviceManager::GetDeviceTypeNames(std::vector<juce::String>& names)
{
    if (juceManager != nullptr)
        for (auto* type : juceManager->getAvailableDeviceTypes())
            names.push_back(type->getTypeName());
    return names.empty() ? pz::Result_NotFound : pz::Result_Success;
}

pz::Result DeviceManager::SetDeviceType(const juce::String& typeName)
{
    if (juceManager == nullptr || typeName == juceManager->getCurrentAudioDeviceType())
        return pz::Result_Success;

    SetupReopenGuard guard { *this };
    CloseDevice();
    juceManager->setCurrentAudioDeviceType(typeName, true);
    RebuildUnavailableDevices();
    GetDeviceNames(inputDeviceNames, true, true);
    GetDeviceNames(outputDeviceNames, false, true);
    // The names kept for the old type mean nothing to the new one: start from what it chose.
    CopyCurrentSetup();
    EnsureDefaultChannels();
    setupChangePending = true;
    ApplyDeviceSetup();
    return pz::Result_Success;
}

pz::Result DeviceManager::GetDefaultDeviceName(juce::String& name, bool isInput)
{
    name.clear();
    auto* type = juceManager != nullptr ? juceManager->getCurrentDeviceTypeObject() : nullptr;
    if (type == nullptr)
        return pz::Result_NotFound;
    const juce::StringArray names = type->getDeviceNames(isInput);
    if (names.isEmpty())
        return pz::Result_NotFound;

    name = names[type->getDefaultDeviceIndex(isInput)];
    if (! IsInDeviceList(name, isInput))
    {
        name.clear();
        for (const auto& candidate : names)
            if (IsInDeviceList(candidate, isInput))
            {
                name = candidate;
                break;
            }
    }
    return name.isNotEmpty() ? pz::Result_Success : pz::Result_NotFound;
}

pz::Result DeviceManager::GetDeviceNames(std::vector<juce::String>& names, bool isInput, bool excludeUnavailable)
{
    names.clear();
    auto* type = juceManager != nullptr ? juceManager->getCurrentDeviceTypeObject() : nullptr;
    if (type == nullptr)
        return pz::Result_NotFound;
    const bool filter = excludeUnavailable && asioTypeName.isNotEmpty() && asioTypeName == juceManager->getCurrentAudioDeviceType();
    for (const auto& name : type->getDeviceNames(isInput))
        if (! filter || unavailableDevices.count(name) == 0)
            names.push_back(name);
    return names.empty() ? pz::Result_NotFound : pz::Result_Success;
}

std::vector<juce::String> DeviceManager::GetAvailableDeviceNames(const std::vector<juce::String>& names)
{
    std::vector<juce::String> available;
    if (juceManager == nullptr || juceManager->getCurrentDeviceTypeObject() == nullptr)
        return available;
    for (const auto& name : names)
        if (unavailableDevices.count(name) == 0)
            available.push_back(name);
    return available;
}

pz::Result DeviceManager::SetDevice(const juce::String& name, bool isInput)
{
    SetupReopenGuard guard { *this };
    CloseDevice();
    auto* type = juceManager != nullptr ? juceManager->getCurrentDeviceTypeObject() : nullptr;
    const bool separate = type == nullptr || type->hasSeparateInputsAndOutputs();
    if (isInput || ! separate)
        cachedSetup.inputDeviceName = name;
    if (! isInput || ! separate)
        cachedSetup.outputDeviceName = name;
    cachedSetup.inputChannels.clear();
    cachedSetup.outputChannels.clear();
    EnsureDefaultChannels();
    setupChangePending = true;
    ApplyDeviceSetup();
    return pz::Result_Success;
}

juce::String DeviceManager::GetDeviceName(bool isInput) const
{
    return isInput ? cachedSetup.inputDeviceName : cachedSetup.outputDeviceName;
}

pz::Result DeviceManager::GetChannelNames(bool forOutput, int32_t mode, std::map<int32_t, juce::String>& names)
{
    names.clear();
    auto* device = juceManager != nullptr ? juceManager->getCurrentAudioDevice() : nullptr;
    if (device == nullptr)
        return pz::Result_Success;
    const juce::StringArray channelNames = forOutput ? device->getOutputChannelNames() : device->getInputChannelNames();
    const auto nameOf = [&channelNames](int index) {
        const juce::String name = channelNames[index];
        return name.isNotEmpty() ? name : juce::String(index);
    };

    if (mode == 0)
    {
        for (int i = 0; i < channelNames.size(); ++i)
            names[i] = nameOf(i);
    }
    else if (mode == 1)
    {
        const juce::BigInteger active = forOutput ? device->getActiveOutputChannels() : device->getActiveInputChannels();
        int32_t position = 0;
        for (int bit = active.findNextSetBit(0); bit >= 0; bit = active.findNextSetBit(bit + 1))
            names[position++] = nameOf(bit);
    }
    return pz::Result_Success;
}

pz::Result DeviceManager::GetMidiInputDevices(MidiInputMap& devices)
{
    devices.clear();
    juce::Array<juce::MidiDeviceInfo> available;
    RunOnMessageThreadAndWait([&available] { available = juce::MidiInput::getAvailableDevices(); });
    for (int i = 0; i < available.size(); ++i)
        devices[i] = available[i];
    return pz::Result_Success;
}

pz::Result DeviceManager::GetMidiInputIndex(const juce::String& identifier, int32_t& choice)
{
    MidiInputMap devices;
    GetMidiInputDevices(devices);
    for (const auto& [index, info] : devices)
        if (info.identifier == identifier)
        {
            choice = index + 2;
            return pz::Result_Success;
        }
    if (identifier == "@")
        choice = 1;
    else if (identifier.isEmpty() || identifier == "-")
        choice = 0;
    else
        return pz::Result_NotFound;
    return pz::Result_Success;
}

pz::Result DeviceManager::GetMidiInputIdentifier(int32_t choice, juce::String& identifier)
{
    if (choice == 0)
    {
        identifier.clear();
        return pz::Result_Success;
    }
    MidiInputMap devices;
    GetMidiInputDevices(devices);
    for (const auto& [index, info] : devices)
        if (index + 2 == choice)
        {
            identifier = info.identifier;
            return pz::Result_Success;
        }
    if (choice == 1)
    {
        identifier = "@";
        return pz::Result_Success;
    }
    return pz::Result_NotFound;
}

pz::Result DeviceManager::GetDefaultMidiInput(juce::String& identifier, int32_t& value)
{
    identifier = "@";
    value = 0;
    return pz::Result_Success;
}

bool DeviceManager::IsMidiInputEnabled(const juce::String& identifier) const
{
    // Virtual inputs are never opened, yet count as open.
    return identifier.startsWith("VMidi ") || (juceManager != nullptr && juceManager->isMidiInputDeviceEnabled(identifier));
}

pz::Result DeviceManager::AddMidiInputCallback(const juce::String& identifier, juce::MidiInputCallback* callback)
{
    if (identifier.isEmpty())
        return pz::Result_NotFound;
    if (identifier == "@")
    {
        for (const auto& [index, info] : midiInputs)
            AddMidiInputCallback(info.identifier, callback);
        return pz::Result_Success;
    }
    {
        const std::lock_guard<std::mutex> lock(midiRegistryMutex);
        midiRegistry.emplace(callback, identifier);
    }
    RunOnMessageThreadAndWait([this, &identifier, callback] {
        if (juceManager == nullptr)
            return;
        if (! IsMidiInputEnabled(identifier))
            juceManager->setMidiInputDeviceEnabled(identifier, true);
        juceManager->addMidiInputDeviceCallback(identifier, callback);
    });
    return pz::Result_Success;
}

pz::Result DeviceManager::RemoveMidiInputCallback(const juce::String& identifier, juce::MidiInputCallback* callback)
{
    if (identifier.isEmpty())
        return pz::Result_NotFound;
    if (identifier == "@")
    {
        for (const auto& [index, info] : midiInputs)
            RemoveMidiInputCallback(info.identifier, callback);
        return pz::Result_Success;
    }
    if (juceManager != nullptr)
        juceManager->removeMidiInputDeviceCallback(identifier, callback);
    {
        const std::lock_guard<std::mutex> lock(midiRegistryMutex);
        midiRegistry.erase(callback);
    }
    DisableMidiInputIfUnused(identifier);
    return pz::Result_Success;
}

void DeviceManager::DisableMidiInputIfUnused(const juce::String& identifier)
{
    if (! IsMidiInputEnabled(identifier))
        return;
    {
        const std::lock_guard<std::mutex> lock(midiRegistryMutex);
        for (const auto& [callback, id] : midiRegistry)
            if (id == identifier)
                return;
    }
    RunOnMessageThreadAndWait([this, &identifier] {
        if (juceManager != nullptr)
            juceManager->setMidiInputDeviceEnabled(identifier, false);
    });
}

pz::Result DeviceManager::ApplyDeviceSetup()
{
    if (juceManager == nullptr)
        return pz::Result_Device;
    if (setupChangePending)
    {
        juceManager->setAudioDeviceSetup(cachedSetup, true);
        if (juceManager->getCurrentAudioDevice() == nullptr)
            juceManager->setAudioDeviceSetup(cachedSetup, true);
    }
    else
    {
        juceManager->restartLastAudioDevice();
    }
    setupChangePending = false;
    return juceManager->getCurrentAudioDevice() != nullptr ? pz::Result_Success : pz::Result_Device;
}

void DeviceManager::CloseDevice()
{
    if (juceManager == nullptr)
        return;
    juceManager->closeAudioDevice();
    for (const auto& info : juce::MidiInput::getAvailableDevices())
        if (juceManager->isMidiInputDeviceEnabled(info.identifier))
            juceManager->setMidiInputDeviceEnabled(info.identifier, false);
}

bool DeviceManager::IsDevicePlaying() const
{
    auto* device = juceManager != nullptr ? juceManager->getCurrentAudioDevice() : nullptr;
    return device != nullptr && device->isPlaying();
}

pz::Result DeviceManager::SetChannelCounts(int32_t inputs, int32_t outputs)
{
    CloseDevice();
    cachedSetup.inputChannels = FirstChannels(inputs);
    cachedSetup.outputChannels = FirstChannels(outputs);
    cachedSetup.useDefaultInputChannels = true;
    cachedSetup.useDefaultOutputChannels = true;
    setupChangePending = true;
    ApplyDeviceSetup();
    return pz::Result_Success;
}

void DeviceManager::SetSuspended(bool shouldSuspend)
{
    if (juceManager != nullptr)
    {
        if (shouldSuspend)
            juceManager->closeAudioDevice();
        else if (cachedSetup.inputDeviceName.isNotEmpty() || cachedSetup.outputDeviceName.isNotEmpty())
            juceManager->restartLastAudioDevice();
    }
    suspended.exchange(shouldSuspend);
}

pz::Result DeviceManager::SetSampleRate(double rate)
{
    CloseDevice();
    cachedSetup.sampleRate = rate;
    setupChangePending = true;
    ApplyDeviceSetup();
    return pz::Result_Success;
}

pz::Result DeviceManager::SetBufferSize(int32_t samples)
{
    // The engine must not render while the device changes its block length.
    std::unique_lock<std::recursive_mutex> engineLock;
    if (engine != nullptr)
        engineLock = std::unique_lock<std::recursive_mutex>(engine->GetEngineMutex());
    CloseDevice();
    cachedSetup.bufferSize = samples;
    setupChangePending = true;
    ApplyDeviceSetup();
    return pz::Result_Success;
}

pz::Result DeviceManager::SetActiveChannels(juce::BigInteger channels, bool isInput)
{
    CloseDevice();
    if (isInput)
    {
        cachedSetup.inputChannels = channels;
        cachedSetup.useDefaultInputChannels = false;
    }
    else
    {
        cachedSetup.outputChannels = channels;
        cachedSetup.useDefaultOutputChannels = false;
    }
    setupChangePending = true;
    ApplyDeviceSetup();
    return pz::Result_Success;
}

AudioSetup DeviceManager::GetAudioSetup() const
{
    AudioSetup setup;
    setup.sampleRate = cachedSetup.sampleRate;
    setup.blockSize = cachedSetup.bufferSize;
    setup.inputChannels = cachedSetup.inputChannels;
    setup.outputChannels = cachedSetup.outputChannels;
    return setup;
}

pz::Result DeviceManager::SetAudioSetup(const AudioSetup& setup)
{
    CloseDevice();
    cachedSetup.inputChannels = setup.inputChannels;
    cachedSetup.outputChannels = setup.outputChannels;
    cachedSetup.sampleRate = setup.sampleRate;
    cachedSetup.bufferSize = setup.blockSize;
    cachedSetup.useDefaultInputChannels = true;
    cachedSetup.useDefaultOutputChannels = true;
    setupChangePending = true;
    ApplyDeviceSetup();
    return pz::Result_Success;
}

pz::Result DeviceManager::GetDeviceBuffer(juce::AudioBuffer<float>& buffer, bool isInput)
{
    auto& source = isInput ? inputCopy : outputBuffer;
    buffer.setDataToReferTo(source.getArrayOfWritePointers(), source.getNumChannels(), source.getNumSamples());
    return pz::Result_Success;
}

void DeviceManager::SetDeviceFlag(bool flag)
{
    const bool changed = flag != deviceFlag;
    deviceFlag = flag;
    if (changed)
        CallListeners([flag](Listener& l) { l.OnDeviceFlagChanged(flag); });
}

std::unique_ptr<juce::XmlElement> DeviceManager::ReadDeviceConfig()
{
    juce::String error;
    auto element = DeviceConfig::Read(DeviceConfig::GetFolder(), error);
    if (error.isNotEmpty())
        juce::Logger::writeToLog(error);
    return element;
}

pz::Result DeviceManager::SaveDeviceConfig()
{
    const juce::File folder = DeviceConfig::GetFolder();
    if (folder == juce::File() || ! folder.isDirectory())
        return pz::Result_NotFound;
    auto state = juceManager != nullptr ? juceManager->createStateXml() : nullptr;
    if (state == nullptr)
        return pz::Result_NotFound;
    const pz::Result result = DeviceConfig::Write(folder, *state);
    if (result != pz::Result_Success)
        juce::Logger::writeToLog("The device set-up could not be saved to " + folder.getChildFile(DeviceConfig::FileName).getFullPathName());
    return result;
}

void DeviceManager::NotifyDeviceConfigurationChanged()
{
    CallListeners([](Listener& l) { l.OnDeviceConfigurationChanged(); });
}

pz::Result DeviceManager::AddListener(Listener* listener)
{
    {
        const juce::ScopedWriteLock lock(deviceLock);
        listeners.add(listener);
    }
    if (deviceRunning && listener != nullptr)
        listener->OnAudioDeviceAboutToStart(this);
    return pz::Result_Success;
}

pz::Result DeviceManager::RemoveListener(Listener* listener)
{
    const juce::ScopedWriteLock lock(deviceLock);
    listeners.remove(listener);
    return pz::Result_Success;
}

int DeviceManager::GetInputLatency() const
{
    auto* device = juceManager != nullptr ? juceManager->getCurrentAudioDevice() : nullptr;
    return device != nullptr ? device->getInputLatencyInSamples() : 0;
}

int DeviceManager::GetOutputLatency() const
{
    auto* device = juceManager != nullptr ? juceManager->getCurrentAudioDevice() : nullptr;
    return device != nullptr ? device->getOutputLatencyInSamples() : 0;
}

template <typename Call>
void DeviceManager::CallListeners(Call&& call)
{
    const juce::ScopedReadLock lock(deviceLock);
    listeners.call([&call](Listener& l) { call(l); });
}

void DeviceManager::CopyCurrentSetup()
{
    if (juceManager != nullptr)
        cachedSetup = juceManager->getAudioDeviceSetup();
}

void DeviceManager::EnsureDefaultChannels()
{
    cachedSetup.useDefaultInputChannels = false;
    cachedSetup.useDefaultOutputChannels = false;
    if (cachedSetup.inputChannels.isZero())
        cachedSetup.inputChannels.setRange(0, 2, true);
    if (cachedSetup.outputChannels.isZero())
        cachedSetup.outputChannels.setRange(0, 2, true);
}

void DeviceManager::RebuildUnavailableDevices()
{
    // Only drivers that may fail to load make a device unavailable; this system has none.
    unavailableDevices.clear();
}

bool DeviceManager::IsInDeviceList(const juce::String& name, bool isInput) const
{
    return Contains(isInput ? inputDeviceNames : outputDeviceNames, name);
}

void DeviceManager::OnMessageThread(std::function<void()> work)
{
    if (IsMessageThread())
    {
        work();
        return;
    }
    juce::MessageManager::callAsync([weak = juce::WeakReference<DeviceManager>(this), work = std::move(work)] {
        if (weak != nullptr)
            work();
    });
}

void DeviceManager::audioDeviceIOCallbackWithContext(const float* const* inputChannelData, int numInputChannels,
                                                     float* const* outputChannelData, int numOutputChannels,
                                                     int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    if (numInputChannels != inputCopy.getNumChannels() || numSamples != inputCopy.getNumSamples())
        inputCopy.setSize(numInputChannels, numSamples, false, false, true);

    if (numInputChannels > 0 && numSamples > 0)
        for (int channel = 0; channel < numInputChannels; ++channel)
        {
            if (inputChannelData[channel] != nullptr)
                inputCopy.copyFrom(channel, 0, inputChannelData[channel], numSamples);
            else
                inputCopy.clear(channel, 0, numSamples);
        }

    if (numOutputChannels > 0)
        outputBuffer.setDataToReferTo(const_cast<float**>(outputChannelData), numOutputChannels, numSamples);
    else if (outputBuffer.getNumChannels() > 0 || outputBuffer.getNumSamples() > 0)
        outputBuffer = juce::AudioBuffer<float>();
    outputBuffer.clear();

    // Only adding or removing a listener holds the lock for writing; the block stays silent then.
    if (! deviceLock.tryEnterRead())
    {
        missedBlocks.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (engine != nullptr)
        engine->ProcessDeviceBlock(inputCopy, outputBuffer);
    deviceLock.exitRead();
}

void DeviceManager::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    // Sized before the first block, so the blocks themselves do not allocate.
    inputCopy.setSize(device->getActiveInputChannels().countNumberOfSetBits(), device->getCurrentBufferSizeSamples(),
                      false, true, true);
    OnMessageThread([this, name = device->getName()] { HandleDeviceStarted(name); });
}

void DeviceManager::audioDeviceStopped()
{
    OnMessageThread([this] { HandleDeviceStopped(); });
}

void DeviceManager::HandleDeviceStarted(const juce::String& deviceName)
{
    deviceRunning = true;
    CopyCurrentSetup();
    RebuildUnavailableDevices();
    if (unavailableDevices.count(deviceName) != 0)
        return;
    CallListeners([this](Listener& l) { l.OnAudioDeviceAboutToStart(this); });
}

void DeviceManager::HandleDeviceStopped()
{
    deviceRunning = false;
    CopyCurrentSetup();
    CallListeners([this](Listener& l) { l.OnAudioDeviceStopped(this); });
}

void DeviceManager::RefreshAvailableAudioDevices(bool isInput)
{
    auto& cached = isInput ? inputDeviceNames : outputDeviceNames;
    const std::vector<juce::String> old = cached;
    std::vector<juce::String> fresh;
    GetDeviceNames(fresh, isInput, true);
    if (fresh == old)
        return;
    cached = fresh;

    const bool separate = asioTypeName.isEmpty() || juceManager == nullptr || juceManager->getCurrentAudioDeviceType() != asioTypeName;
    for (const auto& name : old)
        if (! Contains(fresh, name) && (separate || ! isInput))
            CallListeners([&name, isInput](Listener& l) { l.OnAudioDeviceRemoved(name, isInput); });
    for (const auto& name : fresh)
        if (! Contains(old, name))
            CallListeners([&name, isInput](Listener& l) { l.OnAudioDeviceAdded(name, isInput); });
}

void DeviceManager::RefreshAvailableMidiDevices()
{
    MidiInputMap fresh;
    GetMidiInputDevices(fresh);
    const bool same = fresh.size() == midiInputs.size()
                      && std::equal(fresh.begin(), fresh.end(), midiInputs.begin(), [](const auto& a, const auto& b) {
                             return a.second.identifier == b.second.identifier;
                         });
    if (same)
        return;
    const MidiInputMap old = midiInputs;
    midiInputs = fresh;

    const auto contains = [](const MidiInputMap& map, const juce::MidiDeviceInfo& info) {
        return std::any_of(map.begin(), map.end(), [&info](const auto& entry) { return entry.second == info; });
    };
    for (const auto& [index, info] : old)
    {
        if (contains(fresh, info))
            continue;
        std::vector<juce::MidiInputCallback*> callbacks;
        {
            const std::lock_guard<std::mutex> lock(midiRegistryMutex);
            for (const auto& [callback, identifier] : midiRegistry)
                if (identifier == info.identifier)
                    callbacks.push_back(callback);
        }
        for (auto* callback : callbacks)
            RemoveMidiInputCallback(info.identifier, callback);
        CallListeners([&info = info](Listener& l) { l.OnMidiInputRemoved(info); });
    }
    for (const auto& [index, info] : fresh)
        if (! contains(old, info))
            CallListeners([&info = info](Listener& l) { l.OnMidiInputAdded(info); });
}

void DeviceManager::HandleDeviceListChanged()
{
    RebuildUnavailableDevices();
    RefreshAvailableAudioDevices(true);
    RefreshAvailableAudioDevices(false);
    if (cachedSetup.inputDeviceName.isNotEmpty() && ! IsInDeviceList(cachedSetup.inputDeviceName, true))
        SetDevice({}, true);
    if (cachedSetup.outputDeviceName.isNotEmpty() && ! IsInDeviceList(cachedSetup.outputDeviceName, false))
        SetDevice({}, false);
    RefreshAvailableMidiDevices();
}

void DeviceManager::timerCallback()
{
    PollDeviceList();
    RefreshAvailableMidiDevices();
}

void DeviceManager::PollDeviceList()
{
    if (juceManager == nullptr)
        return;
    const juce::String cards = pz::Platform::SoundCards::ReadCardList();
    if (cards == soundCardList)
        return;
    soundCardList = cards;
    ReplaceCurrentDeviceType();
    HandleDeviceListChanged();
}

void DeviceManager::ReplaceCurrentDeviceType()
{
    auto* current = juceManager->getCurrentDeviceTypeObject();
    if (current == nullptr)
        return;
    const juce::String typeName = current->getTypeName();
    auto fresh = static_cast<JuceDeviceManager&>(*juceManager).CreateType(typeName);
    if (fresh == nullptr)
        return;

    // A type scans its devices once; a new one sees the cards as they are now. The device is
    // closed meanwhile and reopened with the same set-up.
    const bool wasOpen = juceManager->getCurrentAudioDevice() != nullptr;
    juceManager->closeAudioDevice();
    if (typeName == listenedTypeName)
        current->removeListener(this);
    juceManager->removeAudioDeviceType(current);
    fresh->scanForDevices();
    auto* added = fresh.get();
    juceManager->addAudioDeviceType(std::move(fresh));
    if (typeName == listenedTypeName)
        added->addListener(this);
    if (wasOpen)
    {
        setupChangePending = true;
        ApplyDeviceSetup();
    }
}
} // namespace pryx
