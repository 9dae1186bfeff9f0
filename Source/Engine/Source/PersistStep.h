#pragma once

// One step of an engine object's persistence exchange, shared so every object logs and stops alike.
#include "PryxShared/Utils/Result.h"
#include "UlvoPersistDDX.h"

namespace pryx
{
// Logs a failed step at its place and keeps the first failure in `first` for the caller to
// return; true when the exchange stops there.
inline bool StopAfter(pz::Result result, const char* sourcePath, const char* fn, int line, pz::Result& first)
{
    if (result == pz::Result_Success)
        return false;
    pz::Error::LogResult(result, sourcePath, fn, line);
    if (first == pz::Result_Success)
        first = result;
    return !pz::UlvoPersist::KeepGoingOnError;
}
} // namespace pryx
