#include <gtest/gtest.h>

#include <string>

#include "core/ErrorReport.h"

namespace
{
struct FnvCase
{
    const char* text;
    uint64_t hash;
};

TEST(ErrorReport, Fnv1a64MatchesReferenceVectors)
{
    const FnvCase cases[] = {
        { "", 0xcbf29ce484222325ull },
        { "a", 0xaf63dc4c8601ec8cull },
        { "foobar", 0x85944171f73967e8ull },
    };
    for (const auto& c : cases)
        EXPECT_EQ(zb::fnv1a64(c.text), c.hash) << c.text;
}

int checkLine = 0;

int checkedDivide(int a, int b)
{
    checkLine = __LINE__ + 1;
    if (!ZB_ASSERT(b != 0, "Calc::divide", "Cannot divide %d by zero", a))
        return 0;
    return a / b;
}

TEST(ErrorReport, FailedAssertionReportsExactTextAndCarriesOn)
{
    testing::internal::CaptureStderr();
    const uint64_t before = getEngineErrorListener().getErrorCount();
    const int result = checkedDivide(7, 0);
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(result, 0);
    EXPECT_EQ(getEngineErrorListener().getErrorCount(), before + 1);

    const uint64_t id = zb::fnv1a64("Cannot divide %d by zero") ^ zb::fnv1a64("b != 0") ^ zb::fnv1a64("Calc::divide");
    char idText[17];
    std::snprintf(idText, sizeof idText, "%016llx", static_cast<unsigned long long>(id));
    const std::string expected = std::string("ASSERTION FAILED: Cannot divide 7 by zero  \nCONDITION: b != 0 \nFILE: ") +
                                 __FILE__ + " \nLINE: " + std::to_string(checkLine) +
                                 " \nFUNCTION: Calc::divide \nID: " + idText + "\n";
    EXPECT_EQ(err, expected);
    EXPECT_EQ(checkedDivide(8, 2), 4);
}

TEST(ErrorReport, ClosingBlankInFormatIsNeverDoubled)
{
    testing::internal::CaptureStderr();
    zb::reportAssertionFailure("c", "f", 1, "F", "x ");
    const std::string withBlank = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    zb::reportAssertionFailure("c", "f", 1, "F", "x");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), withBlank);
    EXPECT_EQ(zb::assertionId("x ", "c", "F"), zb::assertionId("x", "c", "F"));

    testing::internal::CaptureStderr();
    zb::reportAssertionFailure("c", "f", 1, "F", "resourceName must not be empty ");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("ASSERTION FAILED: resourceName must not be empty  \nCONDITION: c \n", 0), 0u) << err;
}

TEST(ErrorReport, LongTextsAreCut)
{
    const std::string huge(5000, 'm');
    testing::internal::CaptureStderr();
    zb::reportAssertionFailure("c", huge.c_str(), 1, "F", "%s", huge.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.back(), '\n');
    err.pop_back();
    EXPECT_EQ(err.size(), zb::kMaxAssertionReportChars);
    // the message itself holds at most 2023 characters
    EXPECT_EQ(err.find("\nCONDITION"), std::string("ASSERTION FAILED: ").size() + zb::kMaxMessageChars + 1);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    zb::reportWeakAssertionFailure("c", "f", 1, "F", "%s", huge.c_str());
    const std::string warn = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(warn.size(), zb::kMaxWarningReportChars);
    EXPECT_EQ(out, "AudioEngine: " + warn + "\n");
}

TEST(ErrorReport, WeakCheckPrintsAndWarnsWithoutLineEnd)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const uint64_t before = getEngineErrorListener().getWarningCount();
    const bool ok = ZB_WEAK_ASSERT(1 > 2, "Weak::check", "value %.2f", 1.5);
    const std::string warn = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_EQ(getEngineErrorListener().getWarningCount(), before + 1);
    EXPECT_EQ(warn.rfind("ZBWeakAssert FAILED: value 1.50  \nCONDITION: 1 > 2 \nFILE: ", 0), 0u) << warn;
    EXPECT_NE(warn.back(), '\n');
    EXPECT_TRUE(warn.ends_with(" \nFUNCTION: Weak::check")) << warn;
    EXPECT_EQ(out, "AudioEngine: " + warn + "\n");
}

TEST(ErrorReport, ListenerWritesTextLiterallyAndStopsAtNul)
{
    testing::internal::CaptureStderr();
    reportEngineError("100% sure");
    reportEngineError("");
    reportEngineWarning("");
    reportEngineError(std::string("ab\0cd", 5));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "100% sure\n\nab");
}
} // namespace
