#pragma once

#include "CommandLine/CommandLineOptions.h"
#include "PryxShared/Utils/Result.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>

namespace pz::Platform
{
class SingleInstance;
}

namespace pryx
{
class PryxController;
class PryxCommandManager;

// The application object: the program's identity, the owner of the top controller and the
// command manager, the last link of the command chain, and the receiver of hand-overs from
// later starts of the program.
class PryxApplication : public juce::JUCEApplication, public juce::FocusChangeListener
{
public:
    PryxApplication();
    ~PryxApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    // One instance per user is enforced before the framework starts (pz::Platform::SingleInstance):
    // the framework's own mechanism does not carry the command line on Linux.
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String& commandLineParameters) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void memoryWarningReceived() override {}
    bool backButtonPressed() override { return false; }

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(const InvocationInfo& info) override;

    void globalFocusChanged(juce::Component* focusedComponent) override;

    pz::Result postInitializeApplication();
    void CheckVersionChange();

    void ParseCommandLine(const juce::String& commandLine);
    bool HasOption(const std::string& name) const { return commandLineOptions.HasOption(name); }
    std::string GetOptionValue(const std::string& name) const { return commandLineOptions.GetOptionValue(name); }
    juce::String GetFileToOpen() const { return commandLineOptions.GetFileToOpen(); }
    const juce::String& GetCommandLine() const noexcept { return commandLineOptions.GetCommandLine(); }

    PryxController* GetController() const noexcept { return controller.get(); }
    PryxCommandManager* GetCommandManager() const noexcept { return commandManager.get(); }

    bool IsVersionChanged() const noexcept { return versionChanged; }
    bool IsEngineVersionChanged() const noexcept { return engineVersionChanged; }
    void SetEngineVersionChanged(bool changed) noexcept { engineVersionChanged = changed; }
    bool IsReleaseNotesPending() const noexcept { return releaseNotesPending; }
    void SetReleaseNotesPending(bool pending) noexcept { releaseNotesPending = pending; }

    // The instance lock taken by the process entry; its socket serves hand-overs once initialise runs.
    static void SetSingleInstance(pz::Platform::SingleInstance* instance) noexcept;

    static constexpr juce::CommandID QuitCommandId = juce::StandardApplicationCommandIDs::quit;
    static constexpr juce::CommandID ViewReleaseNotesCommandId = 162;

private:
    juce::ApplicationCommandTarget* GetMainCommandTarget() const;
    void OpenHandedOverFile(const juce::String& path);

    std::unique_ptr<PryxCommandManager> commandManager;
    std::unique_ptr<PryxController> controller;
    CommandLineOptions commandLineOptions;
    bool handOverRunning = false;
    bool quitRequestRunning = false;
    bool versionChanged = false;
    bool versionCheckDone = false;
    bool engineVersionChanged = false;
    bool releaseNotesPending = false;
    bool foreground = false;
    bool foregroundKnown = false;
    bool focusListenerAdded = false;
};

// The one application object; valid between initialise and shutdown.
PryxApplication* GetApplication();
// The application's command manager.
PryxCommandManager* GetCommandManager();
// Button bars bind their buttons to command ids through this plain manager (released at shutdown).
std::shared_ptr<juce::ApplicationCommandManager> GetSharedCommandManager();
} // namespace pryx
