// The device manager on the silent "null" device type, and without any device.
#include "Engine/Source/DeviceConfig.h"
#include "Engine/Source/DeviceManager.h"
#include "Engine/Source/EngineController.h"
#include "Engine/Source/NullAudioDevice.h"
#include "Engine/Source/ProcessorGraph.h"

#include <gtest/gtest.h>

#include <functional>

namespace pryx::test
{
namespace
{
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > giveUp)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

struct RecordingListener : IDeviceManager::Listener
{
    void OnAudioDeviceAboutToStart(IDeviceManager* manager) override
    {
        ++started;
        lastManager = manager;
    }
    void OnAudioDeviceStopped(IDeviceManager*) override { ++stopped; }
    void OnDeviceFlagChanged(bool value) override { flags.push_back(value); }
    void OnDeviceConfigurationChanged() override { ++configurationChanges; }

    int started = 0;
    int stopped = 0;
    int configurationChanges = 0;
    std::vector<bool> flags;
    IDeviceManager* lastManager = nullptr;
};

class DeviceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { ConfigFile().deleteFile(); }

    void TearDown() override
    {
        devices.Shutdown();
        DeviceManager::SetNullDeviceTypeEnabled(false);
        ConfigFile().deleteFile();
    }

    static juce::File ConfigFile() { return DeviceConfig::GetFolder().getChildFile(DeviceConfig::FileName); }

    void InitializeOnNullDevice()
    {
        DeviceManager::SetNullDeviceTypeEnabled(true);
        ASSERT_EQ(devices.Initialize(), pz::Result_Success);
        ASSERT_EQ(devices.StartDevice(), pz::Result_Success);
        ASSERT_TRUE(PumpUntil([this] { return devices.IsDeviceRunning(); }));
    }

    NullAudioIODevice* NullDevice()
    {
        return dynamic_cast<NullAudioIODevice*>(devices.GetAudioDeviceManager()->getCurrentAudioDevice());
    }

    DeviceManager& devices = DeviceManager::GetInstance();
};
} // namespace

TEST_F(DeviceManagerTest, WithoutASoundCardStartAnswersDeviceAndNothingFails)
{
    EngineController engine(nullptr);
    ASSERT_EQ(devices.Initialize(), pz::Result_Success);
    std::vector<juce::String> inputs, outputs;
    devices.GetDeviceNames(inputs, true, true);
    devices.GetDeviceNames(outputs, false, true);
    if (! inputs.empty() || ! outputs.empty())
        GTEST_SKIP() << "this machine has audio devices";

    EXPECT_EQ(devices.StartDevice(), pz::Result_Device);
    EXPECT_FALSE(devices.IsDevicePlaying());
    EXPECT_EQ(devices.SetBufferSize(256), pz::Result_Success);
    EXPECT_EQ(devices.ApplyDeviceSetup(), pz::Result_Device);
    juce::String name;
    EXPECT_EQ(devices.GetDefaultDeviceName(name, false), pz::Result_NotFound);
    EXPECT_TRUE(name.isEmpty());
    std::map<int32_t, juce::String> channels;
    EXPECT_EQ(devices.GetChannelNames(true, 0, channels), pz::Result_Success);
    EXPECT_TRUE(channels.empty());
    EXPECT_EQ(engine.GetInputLatency() + engine.GetOutputLatency(), 0);
    EXPECT_FALSE(engine.IsRunning());
    devices.StopDevice();
    EXPECT_EQ(devices.Shutdown(), pz::Result_Success);
}

TEST_F(DeviceManagerTest, TheNullDeviceDrivesTheEngineHeadlessAndStopsCleanly)
{
    EngineController engine(nullptr);
    InitializeOnNullDevice();

    std::vector<juce::String> outputs;
    ASSERT_EQ(devices.GetDeviceNames(outputs, false, true), pz::Result_Success);
    EXPECT_EQ(outputs, std::vector<juce::String> { NullAudioIODeviceType::DeviceName });
    EXPECT_EQ(devices.GetDeviceName(false), NullAudioIODeviceType::DeviceName);
    ASSERT_NE(NullDevice(), nullptr);

    // Binding a graph while the device runs starts the engine with the device's set-up.
    auto graph = std::make_shared<ProcessorGraph>(engine);
    ASSERT_EQ(engine.Initialize(graph), pz::Result_Success);
    EXPECT_TRUE(engine.IsRunning());
    EXPECT_EQ(engine.GetProcessorGraph(), graph);
    EXPECT_EQ(engine.GetAudioSetup(), devices.GetAudioSetup());
    EXPECT_EQ(engine.GetAudioSetup().outputChannels.toInteger(), 3);
    EXPECT_EQ(engine.Initialize(std::make_shared<ProcessorGraph>(engine)), pz::Result_Init);
    EXPECT_EQ(engine.GetProcessorGraph(), graph);

    // Blocks arrive from the device's own thread and are rendered.
    EXPECT_TRUE(PumpUntil([&] { return NullDevice()->GetBlockCount() > 5 && engine.GetCpuLoad() > 0.0; }));
    EXPECT_EQ(devices.GetMissedBlockCount(), 0);

    devices.StopDevice();
    EXPECT_TRUE(PumpUntil([&] { return ! engine.IsRunning(); }));
    EXPECT_FALSE(devices.IsDeviceRunning());
    EXPECT_FALSE(devices.IsDevicePlaying());

    // Started again, the engine follows.
    EXPECT_EQ(devices.StartDevice(), pz::Result_Success);
    EXPECT_TRUE(PumpUntil([&] { return engine.IsRunning(); }));

    EXPECT_EQ(engine.Shutdown(), pz::Result_Success);
    EXPECT_EQ(engine.GetProcessorGraph(), nullptr);
    EXPECT_EQ(engine.Shutdown(), pz::Result_Init);
    // Unbound, the engine no longer follows the device.
    devices.StopDevice();
    EXPECT_TRUE(PumpUntil([&] { return ! devices.IsDeviceRunning(); }));
    EXPECT_TRUE(engine.IsRunning());
}

TEST_F(DeviceManagerTest, TheDefaultAlsaDeviceDrivesTheEngine)
{
    // A default device that discards what it is given, as the ALSA configuration can make one.
    const juce::File alsaConfig = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".asoundrc");
    ASSERT_TRUE(alsaConfig.replaceWithText("pcm.!default { type null }\n"));
    struct Remove
    {
        juce::File file;
        ~Remove() { file.deleteFile(); }
    } remove { alsaConfig };

    EngineController engine(nullptr);
    ASSERT_EQ(devices.Initialize(), pz::Result_Success);
    if (devices.GetAudioDeviceManager()->getCurrentAudioDeviceType() != "ALSA" || devices.GetDeviceName(false).isEmpty())
        GTEST_SKIP() << "no ALSA default device";
    ASSERT_EQ(devices.StartDevice(), pz::Result_Success);
    auto graph = std::make_shared<ProcessorGraph>(engine);
    ASSERT_EQ(engine.Initialize(graph), pz::Result_Success);
    EXPECT_TRUE(PumpUntil([&] { return engine.IsRunning() && engine.GetCpuLoad() > 0.0; }));
    devices.StopDevice();
    EXPECT_TRUE(PumpUntil([&] { return ! engine.IsRunning(); }));
    engine.Shutdown();
}

TEST_F(DeviceManagerTest, ListenersHearStartsAndStopsAndOneAddedWhileRunningHearsAtOnce)
{
    InitializeOnNullDevice();
    RecordingListener listener;
    devices.AddListener(&listener);
    EXPECT_EQ(listener.started, 1);
    EXPECT_EQ(listener.lastManager, &devices);

    devices.StopDevice();
    EXPECT_TRUE(PumpUntil([&] { return listener.stopped == 1; }));
    devices.StartDevice();
    EXPECT_TRUE(PumpUntil([&] { return listener.started == 2; }));

    devices.SetDeviceFlag(true);
    devices.SetDeviceFlag(true);
    devices.SetDeviceFlag(false);
    EXPECT_EQ(listener.flags, (std::vector<bool> { true, false }));
    devices.NotifyDeviceConfigurationChanged();
    EXPECT_EQ(listener.configurationChanges, 1);

    devices.RemoveListener(&listener);
    devices.StopDevice();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(listener.stopped, 1);
}

TEST_F(DeviceManagerTest, SetUpChangesReopenTheDevice)
{
    InitializeOnNullDevice();

    EXPECT_EQ(devices.SetBufferSize(256), pz::Result_Success);
    EXPECT_EQ(devices.GetBufferSize(), 256);
    ASSERT_NE(NullDevice(), nullptr);
    EXPECT_EQ(NullDevice()->getCurrentBufferSizeSamples(), 256);

    EXPECT_EQ(devices.SetSampleRate(48000.0), pz::Result_Success);
    EXPECT_EQ(devices.GetSampleRate(), 48000.0);
    EXPECT_EQ(devices.GetAudioSetup().sampleRate, 48000.0);

    std::map<int32_t, juce::String> names;
    devices.GetChannelNames(true, 0, names);
    EXPECT_EQ(names, (std::map<int32_t, juce::String> { { 0, "Output 1" }, { 1, "Output 2" } }));

    juce::BigInteger second;
    second.setBit(1);
    EXPECT_EQ(devices.SetActiveChannels(second, false), pz::Result_Success);
    devices.GetChannelNames(true, 1, names);
    EXPECT_EQ(names, (std::map<int32_t, juce::String> { { 0, "Output 2" } }));
    devices.GetChannelNames(true, 7, names);
    EXPECT_TRUE(names.empty());

    // Closing both sides leaves nothing to start.
    EXPECT_EQ(devices.SetDevice({}, false), pz::Result_Success);
    EXPECT_TRUE(devices.GetDeviceName(false).isEmpty());
    EXPECT_EQ(devices.GetDeviceName(true), NullAudioIODeviceType::DeviceName);
    EXPECT_EQ(devices.SetDevice({}, true), pz::Result_Success);
    EXPECT_EQ(devices.StartDevice(), pz::Result_Device);
    EXPECT_FALSE(devices.IsDevicePlaying());

    // Choosing the device again uses channels 0 and 1 on both sides.
    EXPECT_EQ(devices.SetDevice(NullAudioIODeviceType::DeviceName, false), pz::Result_Success);
    EXPECT_TRUE(devices.IsDevicePlaying());
    EXPECT_EQ(devices.GetAudioSetup().outputChannels.toInteger(), 3);
}

TEST_F(DeviceManagerTest, ADeviceNoLongerListedIsDroppedWhenTheListChanges)
{
    InitializeOnNullDevice();
    EXPECT_EQ(devices.SetDevice("Unplugged Interface", false), pz::Result_Success);
    EXPECT_EQ(devices.GetDeviceName(false), "Unplugged Interface");

    devices.HandleDeviceListChanged();
    EXPECT_TRUE(devices.GetDeviceName(false).isEmpty());
    // The input side is still listed and stays.
    EXPECT_EQ(devices.GetDeviceName(true), NullAudioIODeviceType::DeviceName);
}

TEST_F(DeviceManagerTest, SuspendingClosesTheDeviceAndResumingRestartsIt)
{
    InitializeOnNullDevice();
    devices.SetSuspended(true);
    EXPECT_TRUE(devices.IsSuspended());
    EXPECT_FALSE(devices.IsDevicePlaying());
    devices.SetSuspended(false);
    EXPECT_FALSE(devices.IsSuspended());
    EXPECT_TRUE(devices.IsDevicePlaying());
}

TEST_F(DeviceManagerTest, TheSetUpSurvivesARestartThroughTheFile)
{
    InitializeOnNullDevice();
    devices.SetBufferSize(128);
    ASSERT_EQ(devices.Shutdown(), pz::Result_Success);
    EXPECT_FALSE(devices.IsInitialized());

    const juce::String text = ConfigFile().loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml"));
    EXPECT_TRUE(text.contains("\r\n"));
    auto root = juce::parseXML(text);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->hasTagName("DEVICESETUP"));
    EXPECT_EQ(root->getStringAttribute("deviceType"), NullAudioIODeviceType::TypeName);
    EXPECT_EQ(root->getIntAttribute("audioDeviceBufferSize"), 128);
    // A first run opens the default input too.
    EXPECT_EQ(root->getStringAttribute("audioInputDeviceName"), NullAudioIODeviceType::DeviceName);

    ASSERT_EQ(devices.Initialize(), pz::Result_Success);
    EXPECT_EQ(devices.StartDevice(), pz::Result_Success);
    EXPECT_EQ(devices.GetBufferSize(), 128);
}

TEST_F(DeviceManagerTest, AnEmptyInputNameInTheFileMeansNoInputDevice)
{
    juce::XmlElement state("DEVICESETUP");
    state.setAttribute("deviceType", NullAudioIODeviceType::TypeName);
    state.setAttribute("audioOutputDeviceName", NullAudioIODeviceType::DeviceName);
    state.setAttribute("audioInputDeviceName", "");
    ASSERT_EQ(DeviceConfig::Write(DeviceConfig::GetFolder(), state), pz::Result_Success);

    InitializeOnNullDevice();
    EXPECT_TRUE(devices.GetDeviceName(true).isEmpty());
    EXPECT_EQ(devices.GetDeviceName(false), NullAudioIODeviceType::DeviceName);
    auto* device = devices.GetAudioDeviceManager()->getCurrentAudioDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->getActiveInputChannels().isZero());
}

TEST_F(DeviceManagerTest, AMalformedSetUpFileFallsBackToTheDefaultDevices)
{
    ASSERT_TRUE(ConfigFile().replaceWithText("<?xml version=\"1.0\"?>\r\n<DEVICESETUP deviceType=\"nu"));
    InitializeOnNullDevice();
    EXPECT_EQ(devices.GetDeviceName(false), NullAudioIODeviceType::DeviceName);
    EXPECT_TRUE(devices.IsDevicePlaying());
}

TEST_F(DeviceManagerTest, DeviceBlocksWithoutARunningEngineAreSilent)
{
    EngineController engine(nullptr);
    DeviceManager::SetNullDeviceTypeEnabled(true);
    ASSERT_EQ(devices.Initialize(), pz::Result_Success);
    // The null device's own thread would run blocks beside the ones driven here.
    devices.GetAudioDeviceManager()->removeAudioCallback(&devices);

    juce::AudioBuffer<float> in(1, 32), out(2, 32);
    in.clear();
    in.setSample(0, 3, 1.0f);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(out.getWritePointer(c), 1.0f, 32);
    devices.audioDeviceIOCallbackWithContext(in.getArrayOfReadPointers(), 1, out.getArrayOfWritePointers(), 2, 32, {});
    EXPECT_EQ(out.getMagnitude(0, 32), 0.0f);

    juce::AudioBuffer<float> view;
    devices.GetDeviceBuffer(view, false);
    EXPECT_EQ(view.getNumChannels(), 2);
    EXPECT_EQ(view.getReadPointer(1), out.getReadPointer(1));
    devices.GetDeviceBuffer(view, true);
    EXPECT_EQ(view.getNumChannels(), 1);
    EXPECT_EQ(view.getNumSamples(), 32);

    // A device without outputs still reaches the engine, with no output channels.
    devices.audioDeviceIOCallbackWithContext(in.getArrayOfReadPointers(), 1, nullptr, 0, 32, {});
    devices.GetDeviceBuffer(view, false);
    EXPECT_EQ(view.getNumChannels(), 0);
    EXPECT_EQ(view.getNumSamples(), 0);
}

TEST_F(DeviceManagerTest, MidiInputChoicesTranslate)
{
    ASSERT_EQ(devices.Initialize(), pz::Result_Success);
    int32_t choice = -1;
    const struct
    {
        const char* identifier;
        int32_t choice;
    } known[] = { { "@", 1 }, { "", 0 }, { "-", 0 } };
    for (const auto& c : known)
    {
        EXPECT_EQ(devices.GetMidiInputIndex(c.identifier, choice), pz::Result_Success) << c.identifier;
        EXPECT_EQ(choice, c.choice) << c.identifier;
    }
    choice = -1;
    EXPECT_EQ(devices.GetMidiInputIndex("no such input", choice), pz::Result_NotFound);
    EXPECT_EQ(choice, -1);

    juce::String identifier = "x";
    EXPECT_EQ(devices.GetMidiInputIdentifier(0, identifier), pz::Result_Success);
    EXPECT_TRUE(identifier.isEmpty());
    EXPECT_EQ(devices.GetMidiInputIdentifier(1, identifier), pz::Result_Success);
    EXPECT_EQ(identifier, "@");
    EXPECT_EQ(devices.GetMidiInputIdentifier(100000, identifier), pz::Result_NotFound);

    EXPECT_EQ(devices.AddMidiInputCallback({}, nullptr), pz::Result_NotFound);
    EXPECT_EQ(devices.RemoveMidiInputCallback({}, nullptr), pz::Result_NotFound);
}
} // namespace pryx::test
