#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <any>

namespace pryx
{
// Mix-in of buttons that invoke a command when clicked; the payload tells the command what the
// button stands for (empty when nothing).
class PryxCommandInvoker
{
public:
    virtual ~PryxCommandInvoker() = default;
    virtual std::any GetPayload() const { return {}; }

    // The invoker that started a command, when its originating component is one.
    static const PryxCommandInvoker* FromInvocation(const juce::ApplicationCommandTarget::InvocationInfo& info)
    {
        return dynamic_cast<const PryxCommandInvoker*>(info.originatingComponent);
    }
};
} // namespace pryx
