#pragma once

// Logs a failed step with its place and returns it from the calling function.
#include "PryxShared/Utils/Result.h"

#define ULVO_RETURN_IF_FAILED(expression, sourcePath, functionName)            \
    do                                                                         \
    {                                                                          \
        const ::pz::Result ulvoResult_ = (expression);                         \
        if (ulvoResult_ != ::pz::Result_Success)                               \
        {                                                                      \
            ::pz::Error::LogResult(ulvoResult_, sourcePath, functionName, __LINE__); \
            return ulvoResult_;                                                \
        }                                                                      \
    } while (false)
