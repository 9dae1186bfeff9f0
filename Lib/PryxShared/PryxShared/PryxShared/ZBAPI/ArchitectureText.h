#pragma once

#include <string>

namespace pz::ZBAPI
{
// With flag 0 the architecture the process sees ("x64", "x86", "arm64", "arm"); with flag 1 the
// true architecture of the machine ("x64", "x86", "arm", "arm64" or "Unknown").
std::string GetArchitectureText(int flag);
} // namespace pz::ZBAPI
