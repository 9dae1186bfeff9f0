#include "ConfigTestFixture.h"

#include "Config/ProgramLog.h"
#include "core/ErrorReport.h"
#include "core/Notice.h"
#include "effects/metadata/EffectMetadataManager.h"

#include <thread>

namespace pryx::test
{
namespace
{
class ProgramLogTest : public ConfigTest
{
protected:
    void TearDown() override
    {
        ProgramLog::Stop();
        if (auto* logger = juce::Logger::getCurrentLogger())
        {
            juce::Logger::setCurrentLogger(nullptr);
            delete logger;
        }
        ConfigTest::TearDown();
    }

    juce::File LogFile() const { return UserDataFolder().getChildFile("Logs/Ostra.log"); }

    juce::StringArray LogLines() const { return juce::StringArray::fromLines(LogFile().loadFileAsString()); }

    // Runs the action with both standard streams captured; answers what reached them.
    template <typename Action>
    static std::string ConsoleOutputOf(Action action)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        action();
        const std::string err = testing::internal::GetCapturedStderr();
        return testing::internal::GetCapturedStdout() + err;
    }
};

TEST_F(ProgramLogTest, EngineTextsGoToTheLogFileAtTheirLevelsAndNotToTheConsole)
{
    auto config = Started();
    ASSERT_TRUE(ProgramLog::Start(*config, "Ostra under test"));

    const auto console = ConsoleOutputOf([] {
        EffectMetadataManager::create();
        zb::reportAssertionFailure("x > 0", "Calc.cpp", 3, "Calc::run", "x is %d", -1);
        zb::reportWeakAssertionFailure("y", "Calc.cpp", 4, "Calc::run", "y is %d", 0);
    });
    EXPECT_EQ(console, "");

    const auto lines = LogLines();
    EXPECT_TRUE(lines.contains("Ostra under test")) << LogFile().loadFileAsString();
    EXPECT_TRUE(lines.contains(
        "DEBUG: AudioEngine: EffectMetadataManager::create() is deprecated. Please use createWithOption() instead."))
        << LogFile().loadFileAsString();
    EXPECT_TRUE(lines.contains("ERROR: ASSERTION FAILED: x is -1  ")) << LogFile().loadFileAsString();
    EXPECT_TRUE(lines.contains("DEBUG: AudioEngine: ZBWeakAssert FAILED: y is 0  ")) << LogFile().loadFileAsString();
    EXPECT_TRUE(lines.contains("WARNING: ZBWeakAssert FAILED: y is 0  ")) << LogFile().loadFileAsString();
}

TEST_F(ProgramLogTest, WithDebugLoggingOffNoFileIsWrittenAndTheEngineStaysQuiet)
{
    auto config = Started();
    config->SetEnableDebugLogging(false);
    EXPECT_FALSE(ProgramLog::Start(*config, "Ostra under test"));
    EXPECT_EQ(ConsoleOutputOf([] { zb::notice("AudioEngine: dropped\n"); }), "");
    EXPECT_FALSE(LogFile().exists());
}

TEST_F(ProgramLogTest, SwitchingDebugLoggingOffClosesTheLog)
{
    auto config = Started();
    ASSERT_TRUE(ProgramLog::Start(*config, "Ostra under test"));
    zb::notice("AudioEngine: before\n");
    config->SetEnableDebugLogging(false);
    EXPECT_EQ(juce::Logger::getCurrentLogger(), nullptr);
    EXPECT_EQ(ConsoleOutputOf([] { zb::notice("AudioEngine: after\n"); }), "");

    const auto lines = LogLines();
    EXPECT_TRUE(lines.contains("DEBUG: AudioEngine: before"));
    EXPECT_FALSE(lines.contains("DEBUG: AudioEngine: after"));
}

TEST_F(ProgramLogTest, StopHandsTheEngineTextsBackToTheConsole)
{
    auto config = Started();
    ASSERT_TRUE(ProgramLog::Start(*config, "Ostra under test"));
    ProgramLog::Stop();
    EXPECT_EQ(zb::getNoticeHandler(), nullptr);
    EXPECT_EQ(ConsoleOutputOf([] { zb::notice("AudioEngine: on the console\n"); }), "AudioEngine: on the console\n");
    EXPECT_FALSE(LogLines().contains("DEBUG: AudioEngine: on the console"));
}

TEST_F(ProgramLogTest, TextsFromOtherThreadsReachTheFileOnlyThroughTheMessageThread)
{
    auto config = Started();
    ASSERT_TRUE(ProgramLog::Start(*config, "Ostra under test"));

    std::thread audio([] {
        zb::notice("AudioEngine: from the audio thread\n");
        zb::reportAssertionFailure("n <= len", "Buffer.cpp", 9, "Buffer::write", "n: %u", 7u);
    });
    audio.join();
    EXPECT_FALSE(LogLines().contains("DEBUG: AudioEngine: from the audio thread"));

    ProgramLog::WriteWaitingTexts();
    const auto lines = LogLines();
    EXPECT_TRUE(lines.contains("DEBUG: AudioEngine: from the audio thread")) << LogFile().loadFileAsString();
    EXPECT_TRUE(lines.contains("ERROR: ASSERTION FAILED: n: 7  ")) << LogFile().loadFileAsString();
}

TEST_F(ProgramLogTest, AFloodFromAnotherThreadDropsTextsAndSaysHowMany)
{
    auto config = Started();
    ASSERT_TRUE(ProgramLog::Start(*config, "Ostra under test"));

    std::thread audio([] {
        for (int i = 0; i < 100; ++i)
            zb::notice("AudioEngine: text %d\n", i);
    });
    audio.join();
    ProgramLog::WriteWaitingTexts();

    const auto log = LogFile().loadFileAsString();
    EXPECT_TRUE(log.contains("DEBUG: AudioEngine: text 0")) << log;
    EXPECT_FALSE(log.contains("DEBUG: AudioEngine: text 99")) << log;
    EXPECT_TRUE(log.contains("texts written off the message thread were dropped")) << log;
}

TEST_F(ProgramLogTest, ALogFromAnEarlierRunIsKeptAndAppendedTo)
{
    LogFile().getParentDirectory().createDirectory();
    ASSERT_TRUE(LogFile().replaceWithText("a line of the last run\n"));
    auto config = Started();
    ASSERT_TRUE(ProgramLog::Start(*config, "Ostra under test"));
    zb::notice("AudioEngine: this run\n");

    const auto lines = LogLines();
    EXPECT_EQ(lines[0], "a line of the last run");
    EXPECT_TRUE(lines.contains("DEBUG: AudioEngine: this run"));
}
} // namespace
} // namespace pryx::test
