#pragma once

#include "Commands/PryxCommandTargetBase.h"

#include <map>

namespace pryx
{
// The one routing object that answers for every registered command target. A command id served by
// one target goes to it; an id served by several goes to the target whose component holds the
// focus or is its nearest ancestor.
class GlobalCommandDelegator : public juce::ApplicationCommandTarget
{
public:
    GlobalCommandDelegator() = default;

    void RegisterTarget(const CommandTargetRef& target);
    void UnregisterTarget(const CommandTargetRef& target);
    // A (possibly dead) reference or null; component is where the focus walk starts.
    CommandTargetRef FindTargetForCommand(juce::CommandID commandID, juce::Component* component) const;

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(const InvocationInfo& info) override;

private:
    struct Entry
    {
        // The address outlives the target, so entries of a dead target can still be found and removed.
        const PryxCommandTargetBase* address;
        CommandTargetRef target;
    };

    void RemoveTarget(const PryxCommandTargetBase* address);

    std::multimap<juce::CommandID, Entry> commandTargets; // same-id entries keep registration order
    std::map<const PryxCommandTargetBase*, CommandTargetRef> targets;
};
} // namespace pryx
