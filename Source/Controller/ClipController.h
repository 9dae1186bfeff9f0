#pragma once

// Clip queries and edits over the current project. The clip model is not built yet, so the
// controller holds its owner and its command target, which serves no command so far.
#include "Commands/PryxCommandTargetBase.h"

namespace pryx
{
class PryxController;

class ClipController
{
public:
    // The clip commands, reached through the command manager.
    class CommandTarget : public PryxCommandTargetBase
    {
    public:
        explicit CommandTarget(ClipController& controller);

        void getAllCommands(juce::Array<juce::CommandID>& commands) override;
        void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
        bool perform(const InvocationInfo& info) override;

    private:
        ClipController& controller;
    };

    explicit ClipController(PryxController& owner);
    ~ClipController();

    ClipController(const ClipController&) = delete;
    ClipController& operator=(const ClipController&) = delete;

    CommandTarget& GetCommandTarget() { return commandTarget; }

private:
    PryxController& owner;
    CommandTarget commandTarget;
};
} // namespace pryx
