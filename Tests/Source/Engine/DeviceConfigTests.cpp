// The device set-up file: where it lives, its text form, and what a bad file gives.
#include "Engine/Source/DeviceConfig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace pryx::test
{
namespace
{
class DeviceConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile("devcfg");
        ASSERT_TRUE(folder.createDirectory().wasOk());
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File File() const { return folder.getChildFile("DeviceConfig.xml"); }

    static juce::XmlElement MakeState()
    {
        juce::XmlElement state("DEVICESETUP");
        state.setAttribute("deviceType", "ALSA");
        state.setAttribute("audioOutputDeviceName", "Default ALSA Output (currently PipeWire Media Server)");
        state.setAttribute("audioInputDeviceName", "");
        state.setAttribute("audioDeviceRate", 48000.0);
        state.setAttribute("audioDeviceBufferSize", 256);
        state.setAttribute("audioDeviceOutChans", "11");
        auto* midi = state.createNewChildElement("MIDIINPUT");
        midi->setAttribute("name", "Keys");
        midi->setAttribute("identifier", "20-0");
        return state;
    }

    juce::File folder;
};
} // namespace

TEST_F(DeviceConfigTest, WrittenStateReadsBackInJuceTextForm)
{
    const juce::XmlElement state = MakeState();
    ASSERT_EQ(DeviceConfig::Write(folder, state), pz::Result_Success);

    juce::MemoryBlock bytes;
    ASSERT_TRUE(File().loadFileAsData(bytes));
    const juce::String text = bytes.toString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE(text.contains("\r\n<DEVICESETUP"));
    EXPECT_FALSE(text.replace("\r\n", "").containsChar('\n'));

    juce::String error;
    const auto read = DeviceConfig::Read(folder, error);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(read->isEquivalentTo(&state, false));
    // Written again over an existing file, nothing is left of a temporary copy.
    ASSERT_EQ(DeviceConfig::Write(folder, state), pz::Result_Success);
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
}

TEST_F(DeviceConfigTest, MissingOrUnusableFilesGiveNoSetUp)
{
    const struct
    {
        const char* name;
        const char* content; // null: no file
        bool expectElement;
        bool expectError;
        bool expectSetAside; // a damaged file is kept as "<name>.bad" so that the next save loses nothing
    } cases[] = {
        { "no file", nullptr, false, false, false },
        { "empty file", "", false, true, true },
        { "truncated", "<?xml version=\"1.0\"?>\r\n<DEVICESETUP deviceType=\"ALSA\" audioOutputDev", false, true, true },
        { "not xml", "\x01\x02 binary junk", false, true, true },
        { "invalid UTF-8", "<DEVICESETUP deviceType=\"\xFF\"/>", false, true, true },
        { "other root", "<OTHER a=\"1\"/>", true, true, false },
    };

    const juce::File aside = folder.getChildFile(juce::String(DeviceConfig::FileName) + ".bad");
    for (const auto& c : cases)
    {
        File().deleteFile();
        aside.deleteFile();
        if (c.content != nullptr)
        {
            juce::FileOutputStream out(File());
            ASSERT_TRUE(out.openedOk());
            ASSERT_TRUE(out.write(c.content, std::strlen(c.content)));
        }
        juce::String error;
        const auto read = DeviceConfig::Read(folder, error);
        EXPECT_EQ(read != nullptr, c.expectElement) << c.name;
        EXPECT_EQ(error.isNotEmpty(), c.expectError) << c.name;
        if (c.expectError)
        {
            EXPECT_TRUE(error.contains(File().getFullPathName())) << c.name;
        }
        EXPECT_EQ(aside.existsAsFile(), c.expectSetAside) << c.name;
        if (c.expectSetAside)
        {
            juce::MemoryBlock kept;
            EXPECT_TRUE(aside.loadFileAsData(kept)) << c.name;
            EXPECT_EQ(kept, juce::MemoryBlock(c.content, std::strlen(c.content))) << c.name;
            EXPECT_FALSE(File().exists()) << c.name;
        }
    }
}

TEST_F(DeviceConfigTest, NoFolderMeansNothingIsReadOrWritten)
{
    juce::String error;
    EXPECT_EQ(DeviceConfig::Read(juce::File(), error), nullptr);
    EXPECT_EQ(DeviceConfig::Read(folder.getChildFile("absent"), error), nullptr);
    EXPECT_EQ(DeviceConfig::Write(juce::File(), MakeState()), pz::Result_NotFound);

    // A file where the folder should be is left alone.
    const juce::File blocker = folder.getChildFile("blocker");
    ASSERT_TRUE(blocker.replaceWithText("keep"));
    EXPECT_EQ(DeviceConfig::Write(blocker, MakeState()), pz::Result_NotFound);
    EXPECT_EQ(blocker.loadFileAsString(), "keep");
}

TEST_F(DeviceConfigTest, TheFileLivesInTheUserSettingsFolder)
{
    const juce::File settings = DeviceConfig::GetFolder();
    ASSERT_NE(settings, juce::File());
    EXPECT_TRUE(settings.isDirectory());
    const char* testRoot = std::getenv("PRYX_TEST_ROOT");
    ASSERT_NE(testRoot, nullptr);
    EXPECT_TRUE(settings.isAChildOf(juce::File(testRoot)));
}
} // namespace pryx::test
