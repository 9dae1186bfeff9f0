#include "PryxApplication.h"

#include <gtest/gtest.h>

namespace pryx
{
namespace
{
// The application object before initialise: no top controller, no main command target.
TEST(PryxApplication, WithoutMainTargetServesOnlyTheQuitCommand)
{
    PryxApplication app;
    EXPECT_EQ(GetApplication(), &app);

    juce::Array<juce::CommandID> ids;
    app.getAllCommands(ids);
    EXPECT_EQ(ids, juce::Array<juce::CommandID>({ juce::StandardApplicationCommandIDs::quit }));
    EXPECT_EQ(app.getNextCommandTarget(), nullptr);

    juce::ApplicationCommandInfo info(juce::StandardApplicationCommandIDs::quit);
    app.getCommandInfo(juce::StandardApplicationCommandIDs::quit, info);
    EXPECT_TRUE(info.defaultKeypresses.contains(juce::KeyPress('q', juce::ModifierKeys::commandModifier, 0)));

    EXPECT_FALSE(app.perform(juce::ApplicationCommandTarget::InvocationInfo(17)));
}

TEST(PryxApplication, HandOverBeforeStartUpKeepsTheLatestCommandLine)
{
    PryxApplication app;
    app.ParseCommandLine(R"("/home/u/first.qop")");

    app.anotherInstanceStarted(R"(-open "/home/u/second-1.qop")");
    EXPECT_EQ(app.GetOptionValue("open"), "/home/u/second-1.qop");
    app.anotherInstanceStarted(R"(-open "/home/u/third.qop")");
    EXPECT_EQ(app.GetFileToOpen(), "/home/u/third.qop");
    EXPECT_EQ(app.GetCommandLine(), R"(-open "/home/u/third.qop")");
}
} // namespace
} // namespace pryx
