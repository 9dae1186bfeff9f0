#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/ErrorReport.h"

namespace zbtest
{
// Counts engine error reports made while it lives and keeps their text off the test log.
class ReportCounter
{
public:
    ReportCounter()
    {
        start = getEngineErrorListener().getErrorCount();
        testing::internal::CaptureStderr();
    }
    ~ReportCounter()
    {
        if (!finished)
            testing::internal::GetCapturedStderr();
    }
    // Stops capturing; answers the reports made and keeps their text.
    uint64_t finish()
    {
        if (!finished)
        {
            text = testing::internal::GetCapturedStderr();
            finished = true;
            count = getEngineErrorListener().getErrorCount() - start;
        }
        return count;
    }
    const std::string& reportText()
    {
        finish();
        return text;
    }

private:
    uint64_t start = 0;
    uint64_t count = 0;
    bool finished = false;
    std::string text;
};
} // namespace zbtest
