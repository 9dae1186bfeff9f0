#pragma once

// A command target for shared views that serve no commands of their own. The program's windows
// use pryx::View::PryxWindowCommandForwarder, which passes on to the main component; this one
// ends the chain. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

namespace pz::View
{
class WindowCommandForwarder : public juce::ApplicationCommandTarget
{
public:
    ~WindowCommandForwarder() override = default;

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>&) override {}
    void getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo&) override {}
    bool perform(const InvocationInfo&) override { return false; }
};
} // namespace pz::View
