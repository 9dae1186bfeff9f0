#pragma once

#include <cstdint>
#include <string>

namespace pz
{
// The result code most operations of the program and the shared library return; 0 is success.
enum Result : int32_t
{
    Result_Success = 0,
    Result_Error = 1,
    Result_NotImpl = 2,
    Result_Init = 3,
    Result_Param = 4,
    Result_Memory = 5,
    Result_Device = 6,
    Result_Interface = 7,
    Result_Selector = 8,
    Result_NotFound = 9,
    Result_State = 10,
    Result_Selector2 = 11,
    Result_NotWriteable = 12,
    Result_OutOfRange = 13,
    Result_Duplicate = 14,
    Result_Configuration = 15,
    Result_SharedLibrary = 16,
    Result_Incomplete = 17,
    Result_Thread = 18,
    Result_Clock = 19,
    Result_BadRead = 20,
    Result_BadWrite = 21,
    Result_UserRequiresAuth = 22,
};

namespace Error
{
std::string GetResultName(Result result);
} // namespace Error
} // namespace pz
