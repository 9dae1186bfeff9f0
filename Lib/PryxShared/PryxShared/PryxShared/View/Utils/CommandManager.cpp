#include "PryxShared/View/Utils/CommandManager.h"

namespace pz::View
{
namespace
{
juce::ApplicationCommandManager* current = nullptr;
}

void SetCommandManager(juce::ApplicationCommandManager* manager) noexcept
{
    current = manager;
}

juce::ApplicationCommandManager* GetCommandManager() noexcept
{
    return current;
}
} // namespace pz::View
