#pragma once

// A command target for the program's windows and pop-ups with no commands of its own: commands
// given while such a window has the focus go on to the main component's commands. Message
// thread only.
#include <juce_gui_basics/juce_gui_basics.h>

namespace pryx::View
{
class PryxWindowCommandForwarder : public juce::ApplicationCommandTarget
{
public:
    ~PryxWindowCommandForwarder() override = default;

    // The main component when it is a command target; null without a view controller or main
    // component, so the chain simply ends there.
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>&) override {}
    void getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo&) override {}
    bool perform(const InvocationInfo&) override { return false; }

protected:
    // The view controller's main component, looked up at every call: it comes and goes with the
    // main window.
    virtual juce::Component* GetMainComponent() const;
};
} // namespace pryx::View
