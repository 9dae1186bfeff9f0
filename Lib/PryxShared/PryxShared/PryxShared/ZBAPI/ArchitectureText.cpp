#include "PryxShared/ZBAPI/ArchitectureText.h"

#include "PryxShared/Platform/ProcessInfo.h"

namespace pz::ZBAPI
{
std::string GetArchitectureText(int flag)
{
    return flag == 0 ? pz::Platform::ProcessInfo::GetBuildArchitecture() : pz::Platform::ProcessInfo::GetMachineArchitecture();
}
} // namespace pz::ZBAPI
