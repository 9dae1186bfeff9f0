#pragma once

#include "core/ErrorReport.h"

// ZB_ASSERT with the condition text given separately, for checks whose report text must read differently from
// the expression that computes them (the text enters the report's ID).
#define ZB_ASSERT_AS(condition, conditionText, function, ...)                                                  \
    (static_cast<bool>(condition)                                                                              \
         ? true                                                                                                \
         : (::zb::reportAssertionFailure(conditionText, __FILE__, __LINE__, function, __VA_ARGS__), false))
