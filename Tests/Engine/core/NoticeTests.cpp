// The engine's texts for people all pass one handler; without one they reach the standard streams.
#include "Engine/core/NoticeCapture.h"

#include "core/ErrorReport.h"
#include "core/MIDIEvent.h"
#include "effects/metadata/EffectMetadataManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using zb::NoticeKind;
using zbtest::NoticeCapture;

namespace
{
struct RouteCase
{
    const char* name;
    std::function<void()> provoke;
    // Each expected text is a prefix of the received one; a whole text is given where it matters.
    std::vector<std::pair<NoticeKind, std::string>> expected;
    bool wholeTexts;
};

TEST(NoticeSink, EveryEngineTextReachesTheInstalledHandlerAndNothingTheConsole)
{
    const std::string longWord(3000, 'w');
    const std::vector<RouteCase> cases = {
        { "formatted notice", [] { zb::notice("AudioEngine: %s %d%%\n", "gain", 5); },
          { { NoticeKind::notice, "AudioEngine: gain 5%\n" } }, true },
        { "notice longer than the stack buffer", [&] { zb::notice("AudioEngine: %s\n", longWord.c_str()); },
          { { NoticeKind::notice, "AudioEngine: " + longWord + "\n" } }, true },
        { "failed assertion", [] { zb::reportAssertionFailure("x > 0", "f.cpp", 3, "Calc::run", "x is %d", -1); },
          { { NoticeKind::errorReport, "ASSERTION FAILED: x is -1  \nCONDITION: x > 0 \n" } }, false },
        { "failed weak check: a notice, then the warning",
          [] { zb::reportWeakAssertionFailure("y", "f.cpp", 4, "Calc::run", "y is %d", 0); },
          { { NoticeKind::notice, "AudioEngine: ZBWeakAssert FAILED: y is 0  \nCONDITION: y \n" },
            { NoticeKind::warningReport, "ZBWeakAssert FAILED: y is 0  \nCONDITION: y \n" } }, false },
        { "deprecated creation call", [] { EffectMetadataManager::create(); },
          { { NoticeKind::notice,
              "AudioEngine: EffectMetadataManager::create() is deprecated. Please use createWithOption() instead.\n" } },
          true },
        { "MIDI reader", [] {
              std::istringstream bytes(std::string("\xF7", 1));
              MIDIEvent event;
              event.read(bytes, 0);
          },
          { { NoticeKind::notice, "AudioEngine: Unexpected SYS_EX_END\n" } }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        NoticeCapture capture;
        const uint64_t errors = getEngineErrorListener().getErrorCount();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        c.provoke();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

        const auto received = capture.take();
        ASSERT_EQ(received.size(), c.expected.size());
        for (size_t i = 0; i < received.size(); ++i)
        {
            EXPECT_EQ(received[i].kind, c.expected[i].first) << i;
            if (c.wholeTexts)
                EXPECT_EQ(received[i].text, c.expected[i].second);
            else
                EXPECT_EQ(received[i].text.rfind(c.expected[i].second, 0), 0u) << received[i].text;
        }
        // The listener still counts what it hands on.
        const bool isError = c.expected.back().first == NoticeKind::errorReport;
        EXPECT_EQ(getEngineErrorListener().getErrorCount(), errors + (isError ? 1 : 0));
    }
}

TEST(NoticeSink, ClearingTheHandlerRestoresTheStandardStreams)
{
    const auto before = zb::getNoticeHandler();
    {
        NoticeCapture capture;
        EXPECT_EQ(zb::getNoticeHandler(), &NoticeCapture::record);
        EXPECT_EQ(zb::setNoticeHandler(nullptr), &NoticeCapture::record);

        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        zb::notice("AudioEngine: back on the console\n");
        reportEngineError("an error");
        reportEngineWarning("a warning");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "an error\na warning");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "AudioEngine: back on the console\n");
        EXPECT_TRUE(capture.take().empty());
    }
    EXPECT_EQ(zb::getNoticeHandler(), before);
}
} // namespace
