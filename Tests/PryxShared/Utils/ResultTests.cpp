#include "PryxShared/Utils/Result.h"

#include <gtest/gtest.h>

TEST(ResultNames, EachCodeHasItsLogName)
{
    struct Case { int32_t code; const char* name; };
    const Case cases[] = {
        { 0, "Result_Success" },       { 1, "Result_Error" },         { 2, "Result_NotImpl" },
        { 7, "Result_Inteface" },      { 8, "Result_Selector" },      { 11, "Result_Selector" },
        { 12, "Result_NotWriteable" }, { 22, "Result_UserRequiresAuth" },
        { 23, "Result_Unknown" },      { -1, "Result_Unknown" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pz::Error::GetResultName(static_cast<pz::Result>(c.code)), c.name) << "code " << c.code;
}
