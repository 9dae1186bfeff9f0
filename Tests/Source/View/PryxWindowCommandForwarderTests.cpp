// A window's command forwarder: commands asked of it reach the main component's commands, and
// with no main component (or one that serves no commands) the chain ends without failing.
#include "View/PryxWindowCommandForwarder.h"

#include "Source/Commands/CommandTestTargets.h"
#include "Source/Controller/Document/DocumentTestSupport.h"
#include "Controller/PryxController.h"
#include "Controller/ViewController.h"
#include "View/MainComponent.h"

#include <gtest/gtest.h>

#include <vector>

namespace pryx::test::window_command_forwarder
{
// Forwards to a main component of the test's choosing.
class ForwarderTo : public View::PryxWindowCommandForwarder
{
public:
    explicit ForwarderTo(juce::Component* main) : mainComponent(main) {}

protected:
    juce::Component* GetMainComponent() const override { return mainComponent; }

private:
    juce::Component* mainComponent;
};

// The lookup the program's windows use, made visible.
class ProgramForwarder : public View::PryxWindowCommandForwarder
{
public:
    juce::Component* MainComponent() const { return GetMainComponent(); }
};

TEST(WindowCommandForwarder, CommandsGivenToTheWindowReachTheMainComponent)
{
    TargetComponent main("main", { 7, 8 });
    ForwarderTo forwarder(&main);
    juce::ApplicationCommandManager commands;
    commands.registerAllCommandsForTarget(&main);
    commands.setFirstCommandTarget(&forwarder);

    juce::Array<juce::CommandID> own;
    forwarder.getAllCommands(own);
    EXPECT_TRUE(own.isEmpty());
    EXPECT_EQ(forwarder.getTargetForCommand(7), &main);
    EXPECT_TRUE(commands.invokeDirectly(8, false));
    EXPECT_EQ(main.performed, std::vector<juce::CommandID>({ 8 }));
    // An id nobody serves goes nowhere.
    EXPECT_EQ(forwarder.getTargetForCommand(9), nullptr);
}

TEST(WindowCommandForwarder, WithoutACommandServingMainComponentTheChainEnds)
{
    juce::Component plainMain("main");
    ForwarderTo toPlain(&plainMain);
    ForwarderTo toNothing(nullptr);
    for (auto* forwarder : { &toPlain, &toNothing })
    {
        EXPECT_EQ(forwarder->getNextCommandTarget(), nullptr);
        EXPECT_EQ(forwarder->getTargetForCommand(7), nullptr);
        juce::ApplicationCommandManager commands;
        commands.setFirstCommandTarget(forwarder);
        EXPECT_FALSE(commands.invokeDirectly(7, false));
    }
}

class ProgramWindowCommandForwarder : public DocumentTest
{
};

TEST_F(ProgramWindowCommandForwarder, FindsTheViewControllersMainComponentWhileTheProgramRuns)
{
    ProgramForwarder forwarder;
    auto* views = top->GetViewController();
    ASSERT_NE(views, nullptr);
    ASSERT_EQ(views->CreateMainWindow(), pz::Result_Success);
    ASSERT_NE(views->GetMainComponent(), nullptr);
    EXPECT_EQ(forwarder.MainComponent(), views->GetMainComponent());

    top.reset();
    model = nullptr;
    EXPECT_EQ(forwarder.MainComponent(), nullptr);
    EXPECT_EQ(forwarder.getNextCommandTarget(), nullptr);
}
} // namespace pryx::test::window_command_forwarder
