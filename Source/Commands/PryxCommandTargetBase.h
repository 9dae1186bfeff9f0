#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace pryx
{
class PryxCommandTargetBase;
using CommandTargetRef = juce::WeakReference<PryxCommandTargetBase, juce::ReferenceCountedObject>;

// Base of every command target of the program. Targets register with the command manager and are
// reached through the global delegator; the base unregisters the target when it is destroyed.
class PryxCommandTargetBase : public juce::ApplicationCommandTarget
{
public:
    PryxCommandTargetBase() = default;
    ~PryxCommandTargetBase() override;

    // The nearest ancestor component that is a command target, when this target is a component.
    juce::ApplicationCommandTarget* getNextCommandTarget() override;

    void getAllCommands(juce::Array<juce::CommandID>& commands) override = 0;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override = 0;
    bool perform(const InvocationInfo& info) override = 0;

    CommandTargetRef GetWeakReference() { return CommandTargetRef(this); }

private:
    friend class juce::WeakReference<PryxCommandTargetBase, juce::ReferenceCountedObject>;
    juce::WeakReference<PryxCommandTargetBase, juce::ReferenceCountedObject>::Master masterReference;
};
} // namespace pryx
