#include "PryxShared/Utils/Result.h"

namespace pz::Error
{
std::string GetResultName(Result result)
{
    // The texts are read by log tools; "Inteface" and the shared name of 8 and 11 stay as they always were.
    static const char* const names[] = {
        "Result_Success",       "Result_Error",         "Result_NotImpl",       "Result_Init",
        "Result_Param",         "Result_Memory",        "Result_Device",        "Result_Inteface",
        "Result_Selector",      "Result_NotFound",      "Result_State",         "Result_Selector",
        "Result_NotWriteable",  "Result_OutOfRange",    "Result_Duplicate",     "Result_Configuration",
        "Result_SharedLibrary", "Result_Incomplete",    "Result_Thread",        "Result_Clock",
        "Result_BadRead",       "Result_BadWrite",      "Result_UserRequiresAuth",
    };
    const auto index = static_cast<int64_t>(result);
    if (index < 0 || index >= static_cast<int64_t>(sizeof(names) / sizeof(names[0])))
        return "Result_Unknown";
    return names[index];
}
} // namespace pz::Error
