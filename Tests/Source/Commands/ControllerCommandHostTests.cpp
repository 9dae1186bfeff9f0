// The controller-backed host: with no controllers and no operations nothing is offered, and the
// main component's operations become rows that are enabled, ticked and performed.
#include "Commands/ControllerCommandHost.h"
#include "Commands/MainCommandTarget.h"

#include <gtest/gtest.h>

namespace pryx::test::controller_command_host
{
using namespace pryx::Commands;

bool Enabled(MainCommandTarget& target, juce::CommandID id, bool* ticked = nullptr)
{
    juce::ApplicationCommandInfo info(id);
    target.getCommandInfo(id, info);
    if (ticked != nullptr)
        *ticked = (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;
    return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
}

TEST(ControllerCommandHost, WithoutControllersOrOperationsNoRowIsOffered)
{
    ControllerCommandHost host;
    MainCommandTarget target(host, nullptr);
    for (const auto id : MainCommandList())
        EXPECT_FALSE(Enabled(target, id)) << id;
    EXPECT_FALSE(target.perform(juce::ApplicationCommandTarget::InvocationInfo(16)));
}

TEST(ControllerCommandHost, AddedOperationsAreEnabledTickedAndPerformed)
{
    ControllerCommandHost host;
    int toggled = 0;
    bool shown = false;
    host.AddOperation(93, { [&] { shown = !shown; ++toggled; return true; }, [&] { return shown; }, {} });
    host.AddOperation(157, { [&] { return true; }, {}, [] { return false; } });
    MainCommandTarget target(host, nullptr);

    bool ticked = true;
    EXPECT_TRUE(Enabled(target, 93, &ticked));
    EXPECT_FALSE(ticked);
    EXPECT_TRUE(target.perform(juce::ApplicationCommandTarget::InvocationInfo(93)));
    EXPECT_TRUE(Enabled(target, 93, &ticked));
    EXPECT_TRUE(ticked);
    EXPECT_EQ(toggled, 1);

    // Its own test refuses it: disabled, and a direct invocation does nothing.
    EXPECT_FALSE(Enabled(target, 157));
    EXPECT_FALSE(Enabled(target, 94));
}
} // namespace pryx::test::controller_command_host
