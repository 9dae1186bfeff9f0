#pragma once

// A text for the user that a controller sends on the top controller's broadcaster.
#include "Controller/ControllerHints.h"

#include <string>

namespace pryx
{
// Hint of the top controller's broadcaster that carries a ProgressInfo for the user.
inline constexpr auto EControllerHint_UserMessage = static_cast<EControllerHint>(31);

struct ProgressInfo
{
    const void* sender = nullptr;
    std::string text;
    bool flag = false;
};
} // namespace pryx
