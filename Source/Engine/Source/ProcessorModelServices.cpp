#include "Engine/Source/ProcessorModelServices.h"

namespace pryx::ProcessorModelServices
{
namespace
{
std::atomic<bool> soloOverride { false };
std::atomic<bool> muteOverride { false };
std::atomic<int32_t> preRollMode { 0 };
} // namespace

bool IsSoloOverridden() noexcept { return soloOverride.load(std::memory_order_relaxed); }
bool IsMuteOverridden() noexcept { return muteOverride.load(std::memory_order_relaxed); }
void SetSoloOverride(bool on) noexcept { soloOverride.store(on, std::memory_order_relaxed); }
void SetMuteOverride(bool on) noexcept { muteOverride.store(on, std::memory_order_relaxed); }
int32_t GetPreRollMode() noexcept { return preRollMode.load(std::memory_order_relaxed); }
void SetPreRollMode(int32_t mode) noexcept { preRollMode.store(mode, std::memory_order_relaxed); }
} // namespace pryx::ProcessorModelServices
