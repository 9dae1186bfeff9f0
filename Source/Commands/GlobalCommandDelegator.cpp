#include "Commands/GlobalCommandDelegator.h"

namespace pryx
{
void GlobalCommandDelegator::RegisterTarget(const CommandTargetRef& target)
{
    auto* live = target.get();
    if (live == nullptr)
        return;

    juce::Array<juce::CommandID> ids;
    live->getAllCommands(ids);
    for (const auto id : ids)
        commandTargets.emplace(id, Entry { live, target });
    targets.emplace(live, target);
}

void GlobalCommandDelegator::UnregisterTarget(const CommandTargetRef& target)
{
    RemoveTarget(target.get());
}

void GlobalCommandDelegator::RemoveTarget(const PryxCommandTargetBase* address)
{
    if (address == nullptr)
        return;
    std::erase_if(commandTargets, [address](const auto& item) { return item.second.address == address; });
    targets.erase(address);
}

CommandTargetRef GlobalCommandDelegator::FindTargetForCommand(juce::CommandID commandID, juce::Component* component) const
{
    const auto [first, last] = commandTargets.equal_range(commandID);
    if (first == last)
        return {};
    if (std::next(first) == last)
        return first->second.target;

    if (component == nullptr)
        return {};

    // Resolve each live target to its component once, then walk up from the focus.
    struct Candidate
    {
        const juce::Component* component;
        const CommandTargetRef* target;
    };
    juce::Array<Candidate> candidates;
    for (auto it = first; it != last; ++it)
        if (auto* live = it->second.target.get())
            if (const auto* asComponent = dynamic_cast<const juce::Component*>(live))
                candidates.add({ asComponent, &it->second.target });

    for (auto* step = component; step != nullptr; step = step->getParentComponent())
        for (const auto& candidate : candidates)
            if (candidate.component == step)
                return *candidate.target;

    return {};
}

void GlobalCommandDelegator::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    for (const auto& [address, target] : targets)
        if (auto* live = target.get())
            live->getAllCommands(commands);
}

void GlobalCommandDelegator::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    const auto target = FindTargetForCommand(commandID, juce::Component::getCurrentlyFocusedComponent());
    if (auto* live = target.get())
        live->getCommandInfo(commandID, result);
    else
        result.setActive(false);
}

bool GlobalCommandDelegator::perform(const InvocationInfo& info)
{
    const auto target = FindTargetForCommand(info.commandID, juce::Component::getCurrentlyFocusedComponent());
    auto* live = target.get();
    if (live == nullptr)
        return false;
    live->perform(info);
    return true;
}
} // namespace pryx
