#pragma once

#include "Commands/PryxCommandTargetBase.h"

#include <vector>

namespace pryx::test
{
// A command target that is a component, serving a fixed set of ids.
class TargetComponent : public juce::Component, public PryxCommandTargetBase
{
public:
    TargetComponent(juce::String name, std::vector<juce::CommandID> ids, bool performResult = true)
        : juce::Component(name), commandIds(std::move(ids)), result(performResult)
    {
    }

    void getAllCommands(juce::Array<juce::CommandID>& commands) override
    {
        for (auto id : commandIds)
            commands.add(id);
    }

    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo(getName() + " " + juce::String(id), "desc " + juce::String(id), "Test", 0);
        if (id == 1)
            info.addDefaultKeypress('k', juce::ModifierKeys::ctrlModifier);
    }

    bool perform(const InvocationInfo& info) override
    {
        performed.push_back(info.commandID);
        return result;
    }

    std::vector<juce::CommandID> commandIds;
    std::vector<juce::CommandID> performed;
    bool result;
};

// A command target that is not a component.
class PlainTarget : public PryxCommandTargetBase
{
public:
    explicit PlainTarget(std::vector<juce::CommandID> ids) : commandIds(std::move(ids)) {}

    void getAllCommands(juce::Array<juce::CommandID>& commands) override
    {
        for (auto id : commandIds)
            commands.add(id);
    }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo("Plain " + juce::String(id), {}, "Test", 0);
    }
    bool perform(const InvocationInfo& info) override
    {
        performed.push_back(info.commandID);
        return false;
    }

    std::vector<juce::CommandID> commandIds;
    std::vector<juce::CommandID> performed;
};
} // namespace pryx::test
